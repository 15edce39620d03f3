#!/usr/bin/env bash
# Builds and runs the whole test suite: once normally and once under AddressSanitizer and
# UndefinedBehaviorSanitizer (QV_SANITIZE=0 skips the second run).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/dependencias.sh
# xmlsec1: a standard verifier of the XML signatures the emulator emits. zbar-tools and poppler-utils
# read receipts back: their codes (zbarimg) and the text and pages of their PDF (pdftotext, pdftoppm).
# lintian, desktop-file-validate (desktop-file-utils) and appstreamcli (appstream) check the Debian packages.
qv_dependencias xmlsec1 zbar-tools poppler-utils lintian desktop-file-utils appstream
export QT_QPA_PLATFORM=offscreen
qv_compila build
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ "${QV_SANITIZE:-1}" != 0 ]; then
    qv_compila build-asan -DQV_SANITIZE=ON -DQV_BENCH=OFF
    # Qt and fontconfig keep caches for the life of the process; leaks are not what this run looks for.
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    (cd build-asan && ctest --output-on-failure -j"$(nproc)")
fi
