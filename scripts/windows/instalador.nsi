; The QuiloraVoda installer (windows.sh runs makensis with these definitions):
;   VERSAO   the program's version            ALVO       i686 or x86_64
;   DIST     the staged program folder        SAIDA      the installer to write
;   ICONE    the program's icon
; The program files go under Program Files; what the console writes goes, since that folder is not the
; user's to write, to %LOCALAPPDATA%\QuiloraVoda (the console chooses it by itself), which the uninstaller
; leaves in place. The emulated driver and the Integrador emulator are an optional component, off by default.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUTO "QuiloraVoda"
!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUTO}"

Name "${PRODUTO} ${VERSAO}"
OutFile "${SAIDA}"
!if ${ALVO} == x86_64
InstallDir "$PROGRAMFILES64\${PRODUTO}"
!else
InstallDir "$PROGRAMFILES\${PRODUTO}"
!endif
InstallDirRegKey HKLM "Software\${PRODUTO}" "Pasta"
BrandingText "${PRODUTO} ${VERSAO} (${ALVO})"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\QuiloraVoda.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
!if ${ALVO} == x86_64
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Esta versão do ${PRODUTO} é para o Windows de 64 bits."
    Abort
  ${EndIf}
  SetRegView 64
!endif
FunctionEnd

Function un.onInit
!if ${ALVO} == x86_64
  SetRegView 64
!endif
FunctionEnd

Section "${PRODUTO} (console e quilora-cli)" SecPrograma
  SectionIn RO
  SetShellVarContext all ; the Start-menu entry for every user of the machine
  SetOutPath "$INSTDIR"
  File /r /x mfe.dll /x integrador-emulador.exe /x mfe-emulador-LEIAME.md "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\Desinstalar.exe"
  CreateDirectory "$SMPROGRAMS\${PRODUTO}"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}\${PRODUTO}.lnk" "$INSTDIR\QuiloraVoda.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUTO}\Desinstalar ${PRODUTO}.lnk" "$INSTDIR\Desinstalar.exe"
  WriteRegStr HKLM "Software\${PRODUTO}" "Pasta" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayName" "${PRODUTO} ${VERSAO} (${ALVO})"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "Publisher" "${PRODUTO}"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\QuiloraVoda.exe"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\Desinstalar.exe"'
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKLM "${CHAVE_DESINSTALAR}" "NoRepair" 1
SectionEnd

; Off by default: on a machine with the real driver, its mfe.dll goes beside the console instead.
Section /o "Driver emulado (mfe.dll) e emulador do Integrador" SecEmulador
  SetOutPath "$INSTDIR"
  File "${DIST}\mfe.dll"
  File "${DIST}\integrador-emulador.exe"
  File "${DIST}\mfe-emulador-LEIAME.md"
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUTO}\${PRODUTO}.lnk"
  Delete "$SMPROGRAMS\${PRODUTO}\Desinstalar ${PRODUTO}.lnk"
  RMDir "$SMPROGRAMS\${PRODUTO}"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "${CHAVE_DESINSTALAR}"
  DeleteRegKey HKLM "Software\${PRODUTO}"
SectionEnd
