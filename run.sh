#!/usr/bin/env bash
# Builds the console and opens it on the emulated device.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/dependencias.sh
qv_dependencias xvfb xauth
qv_compila build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Sem tela gráfica: rode o console com 'xvfb-run -a ./run.sh' (pacote xvfb) ou numa sessão gráfica." >&2
    exit 1
fi
DIST=build/dist
# The Integrador emulator answers on the console's Integrador folder while the console is open.
if [ -x "$DIST/integrador-emulador" ]; then
    "$DIST/integrador-emulador" >"$DIST/integrador-emulador.log" 2>&1 &
    EMULADOR=$!
    trap 'kill "$EMULADOR" 2>/dev/null || true; wait "$EMULADOR" 2>/dev/null || true' EXIT
fi
"$DIST/QuiloraVoda"
