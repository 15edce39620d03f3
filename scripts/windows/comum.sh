# Helpers for building and running QuiloraVoda's Windows programs here; sourced by the Windows scripts.

# Sets, for target $1 (i686 or x86_64), the mingw-w64 triple, the dependency cache (as
# scripts/windows-dependencias.sh fills it) and the Wine launcher that runs the target's programs.
qv_win_alvo() {
    QV_WIN_ALVO=$1
    case "$QV_WIN_ALVO" in
    i686) QV_WINE=/usr/lib/wine/wine ;;
    x86_64) QV_WINE=/usr/lib/wine/wine64 ;;
    *)
        echo "alvo desconhecido: $QV_WIN_ALVO (i686 ou x86_64)" >&2
        return 2
        ;;
    esac
    QV_WIN_TRIPLO=$QV_WIN_ALVO-w64-mingw32
    QV_WIN_CACHE_ALVO=${QV_WIN_CACHE:-$HOME/.cache/quiloravoda-win/$QV_WIN_ALVO}
}

# Copies into program folder $1 the DLLs a program built against the cache needs to start: the mingw
# runtime, libxml2, zint, the Qt modules named after it (Core Gui Widgets ...) and the Qt plugins for
# them, laid out beside the executable (platforms/, styles/, sqldrivers/, imageformats/), where Qt looks
# for plugins first. Qt 6 has Windows printing inside Qt6PrintSupport.dll: no print-support plugin.
qv_win_dlls() {
    local pasta=$1 m dll
    shift
    mkdir -p "$pasta"
    for dll in libstdc++-6.dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
        local achado
        achado=$("$QV_WIN_TRIPLO-g++-posix" -print-file-name="$dll")
        [ -f "$achado" ] && cp -u "$achado" "$pasta/"
    done
    cp -u "$QV_WIN_CACHE_ALVO/bin/libxml2.dll" "$QV_WIN_CACHE_ALVO/bin/libzint.dll" "$pasta/"
    for m in "$@"; do
        cp -u "$QV_WIN_CACHE_ALVO/bin/Qt6$m.dll" "$pasta/"
    done
    local plugins=$QV_WIN_CACHE_ALVO/plugins
    mkdir -p "$pasta/platforms" "$pasta/styles" "$pasta/imageformats"
    cp -u "$plugins/platforms/qwindows.dll" "$plugins/platforms/qoffscreen.dll" "$pasta/platforms/"
    cp -u "$plugins"/styles/*.dll "$pasta/styles/"
    cp -u "$plugins/imageformats/qico.dll" "$pasta/imageformats/"
    if [[ " $* " == *" Sql "* ]]; then
        mkdir -p "$pasta/sqldrivers"
        cp -u "$plugins/sqldrivers/qsqlite.dll" "$pasta/sqldrivers/"
    fi
}

# Prepares Wine for the target's programs: a prefix of our own ($WINEPREFIX, default
# ~/.cache/quiloravoda-win/wine), quiet, without the Mono and Gecko installers or menu entries, with the
# wine server started persistent and the prefix booted before any program runs (otherwise the server and
# the services that wineboot starts outlive the first program and keep a caller's output pipe open: ctest
# then never ends). The windows platform needs the X display to exist before the server starts.
qv_wine_prepara() {
    export WINEPREFIX=${WINEPREFIX:-$HOME/.cache/quiloravoda-win/wine}
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wineserver -p || true # already running: fine
    /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
}

# Stops the prefix's wine server (and the programs still running in it).
qv_wine_encerra() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
}
