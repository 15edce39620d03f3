#!/usr/bin/env bash
# Smoke test of the Windows libraries in a target's cache: builds this folder's program with the project's
# toolchain file, stages its program folder (DLLs and Qt plugins) and runs it under Wine.
#
#   scripts/windows/prova/prova.sh [i686|x86_64]        (default i686)
set -euo pipefail
aqui=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$aqui/../comum.sh"
qv_win_alvo "${1:-i686}"
obra=${QV_WIN_PROVA:-${TMPDIR:-/tmp}/quiloravoda-prova-$QV_WIN_ALVO}

cmake -S "$aqui" -B "$obra" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$aqui/../mingw-$QV_WIN_ALVO.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$obra" >/dev/null
qv_win_dlls "$obra" Core Gui Widgets Sql PrintSupport
qv_wine_prepara
cd "$obra"
# The offscreen platform draws with the fonts of QT_QPA_FONTDIR, a Windows path. Wine keeps the Linux
# QT_* variables (and PATH, TEMP...) from Windows programs; WINEQT_X reaches them as QT_X.
WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu' "$QV_WINE" prova.exe -platform offscreen
