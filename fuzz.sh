#!/usr/bin/env bash
# Fuzzes every target of fuzz/ with libFuzzer (clang, AddressSanitizer, UndefinedBehaviorSanitizer) for
# the given number of seconds each, 60 by default: ./fuzz.sh [seconds]. Fails when any target finds a
# crash, an undefined behaviour, a leak, an input slower than 10 s or one that takes more than 2 GB; the
# input that did it is left in build-fuzz/achados/ (add it to fuzz/corpus/TARGET once fixed). What the
# fuzzer learns is kept in build-fuzz/corpus/ for the next run.
set -euo pipefail
cd "$(dirname "$0")"
segundos="${1:-60}"
source scripts/dependencias.sh
qv_dependencias clang libclang-rt-14-dev
CC=clang CXX=clang++ QV_ALVO=fuzz qv_compila build-fuzz -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/achados build-fuzz/registros
falhas=()
for alvo in build-fuzz/fuzz/fuzz_*; do
    nome="${alvo##*/fuzz_}"
    trabalho="build-fuzz/corpus/$nome"
    mkdir -p "$trabalho"
    corpora=("$trabalho")
    [ -d "fuzz/corpus/$nome" ] && corpora+=("fuzz/corpus/$nome")
    registro="build-fuzz/registros/$nome.log"
    if "$alvo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/achados/$nome-" "${corpora[@]}" >"$registro" 2>&1; then
        echo "$nome: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$registro" | grep -o '[0-9]*$') execuções, nada encontrado"
    else
        falhas+=("$nome")
        echo "$nome: ACHADO (registro em $registro)"
        grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$registro" | head -n 8 || true
    fi
done
if ((${#falhas[@]})); then
    echo "Achados em: ${falhas[*]}"
    exit 1
fi
echo "Nenhum achado em ${segundos} s por alvo."
