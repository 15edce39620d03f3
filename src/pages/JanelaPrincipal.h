// What an operation page may ask of the main window it lives in. The window implements it; a page never
// looks for the window's controls by name.
#pragma once

#include "logic/LayoutCFe.h"

#include <QString>

class QFileDialog;

class JanelaPrincipal {
public:
    // Access mode: true when "Integrador" (item 1 of RadioAcesso) is selected; any other state is DLL
    // access.
    virtual bool acessoIntegrador() const = 0;
    // rgLayout: item 1 selects layout 0.07, any other state 0.06.
    virtual LayoutCFe layoutCFe() const = 0;
    // The executable's folder, with its trailing separator: the schemas are looked for there.
    virtual QString pastaPrograma() const = 0;
    // The folder of what the console writes, with its trailing separator: Retornos, Temp and Para_Cancelar.
    virtual QString pastaDados() const = 0;
    // The folder that holds the Integrador's Input and Output.
    virtual QString pastaIntegrador() const = 0;
    // The shared file-open dialog "Selecione o XML"; pages show it through Dialogos::escolheArquivo.
    virtual QFileDialog *OpenDialog1() const = 0;
    // The application-wide wait cursor and back.
    virtual void CursorWait() = 0;
    virtual void CursorDefault() = 0;

protected:
    ~JanelaPrincipal() = default;
};
