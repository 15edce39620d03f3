#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest: wine-teste.sh <launcher> <program> [arguments...].
# The program's output goes through a file, not straight to ctest's pipe: a Wine service that a program
# starts on demand inherits its handles and outlives it, and would hold ctest's pipe open (ctest then waits
# for the time-out although the test ended).
set -u
lancador=$1
shift
saida=$(mktemp "${TMPDIR:-/tmp}/wine-teste.XXXXXX")
"$lancador" "$@" </dev/null >"$saida" 2>&1
codigo=$?
cat "$saida"
rm -f "$saida"
exit $codigo
