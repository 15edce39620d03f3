#!/usr/bin/env bash
# The Windows programs, cross-built here with mingw-w64:
#
#   ./windows.sh [i686|x86_64|todos] [--testes]        (default i686)
#
# For each target: the dependencies when missing (scripts/windows-dependencias.sh), the cross-build in
# build-win/<target>, the program folder build-win/<target>/dist (QuiloraVoda.exe, quilora-cli.exe, the
# emulated mfe.dll, integrador-emulador.exe, the DLLs and Qt plugins they need, HELP, Schemas, exemplos), then
# build-win/QuiloraVoda-<version>-<target>.zip and the installer build-win/QuiloraVoda-<version>-<target>-setup.exe.
# --testes runs the suites under Wine through ctest (x86_64: the unit suite). Notes: scripts/windows/README.md.
set -euo pipefail
cd "$(dirname "$0")"
raiz=$PWD
source scripts/windows/comum.sh

alvos=()
testes=0
for a in "$@"; do
    case "$a" in
    i686 | x86_64) alvos+=("$a") ;;
    todos) alvos+=(i686 x86_64) ;;
    --testes) testes=1 ;;
    *)
        echo "uso: $0 [i686|x86_64|todos] [--testes]" >&2
        exit 2
        ;;
    esac
done
[ ${#alvos[@]} -eq 0 ] && alvos=(i686)
jobs=${QV_WIN_JOBS:-$(nproc)}
versao=$(sed -n 's/^project(QuiloraVoda VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# Prints "$1 em M min SS s (processador: M min SS s)" since $SECONDS was $2 and the children's processor
# time was $3 (cpu_filhos); on a shared machine the processor time halved is what an idle 2-core one takes.
# (times runs in this shell: a command substitution's subshell has no children of its own.)
cpu_filhos() {
    times >build-win/.tempos
    cpu_agora=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                               printf "%d", t }' build-win/.tempos)
}
informa_tempo() {
    cpu_filhos
    local decorrido=$((SECONDS - $2)) cpu=$((cpu_agora - $3))
    printf '%s em %d min %02d s (processador: %d min %02d s)\n' "$1" $((decorrido / 60)) $((decorrido % 60)) \
        $((cpu / 60)) $((cpu % 60))
}

# The program folder: what the build put in dist/ (executables, mfe.dll, HELP, Schemas, exemplos) and the
# DLLs and plugins the programs load.
prepara_pasta() {
    local dist=$1
    qv_win_dlls "$dist" $(modulos_qt "$dist"/*.exe "$dist"/*.dll)
    rm -f "$dist"/platforms/qoffscreen.dll
    # Without symbols: the mingw runtime from Debian carries them (libstdc++-6.dll is 21 MB with, 2 without).
    find "$dist" -name '*.dll' -o -name '*.exe' | xargs "$QV_WIN_TRIPLO-strip" --strip-unneeded
    cp -u /usr/share/doc/fonts-dejavu-core/copyright "$dist/DejaVu-LICENCA.txt"
    cp -u emulator/README.md "$dist/mfe-emulador-LEIAME.md"
}

# The Qt modules the given programs link (Core Gui Widgets ...).
modulos_qt() {
    "$QV_WIN_TRIPLO-objdump" -p "$@" | sed -n 's/.*DLL Name: Qt6\([A-Za-z]*\)\.dll/\1/p' | sort -u
}

# The zip of the program folder, its files under QuiloraVoda-<version>-<target>/.
empacota_zip() {
    local dist=$1 nome=$2
    local tmp=build-win/.zip-$QV_WIN_ALVO
    rm -rf "$tmp" "build-win/$nome.zip"
    mkdir -p "$tmp"
    cp -a "$dist" "$tmp/$nome"
    (cd "$tmp" && zip -qr9 "$raiz/build-win/$nome.zip" "$nome")
    rm -rf "$tmp"
}

instalador() {
    local dist=$1 nome=$2
    makensis -V2 -INPUTCHARSET UTF8 -DVERSAO="$versao" -DALVO="$QV_WIN_ALVO" \
        -DDIST="$(realpath "$dist")" -DSAIDA="$raiz/build-win/$nome-setup.exe" \
        -DICONE="$raiz/data/images/quilora.ico" scripts/windows/instalador.nsi
}

# The suites under Wine: the offscreen platform with Debian's DejaVu fonts, the tests' programs beside their
# DLLs, the wine server started before ctest (see comum.sh).
roda_testes() {
    local obra=$1 rotulos=$2
    qv_win_dlls "$obra/bin" $(modulos_qt "$obra"/bin/*.exe)
    export WINEQT_QPA_PLATFORM=offscreen
    export WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'
    qv_wine_prepara
    local r=0
    # Under Wine a test program now and then never exits, or Wine's loader dies after the test passed (about
    # one run of the suite in three): a test that fails that way gets two more tries, and 90 s each is seven
    # times the longest test.
    (cd "$obra" && ctest --output-on-failure --timeout 90 --repeat until-pass:3 -j"$jobs" \
        ${rotulos:+-L "$rotulos"}) || r=$?
    qv_wine_encerra
    return $r
}

mkdir -p build-win
inicio_total=$SECONDS
cpu_filhos
cpu_total=$cpu_agora
for alvo in "${alvos[@]}"; do
    inicio=$SECONDS
    cpu_filhos
    cpu=$cpu_agora
    scripts/windows-dependencias.sh "$alvo"
    qv_win_alvo "$alvo"
    obra=build-win/$alvo
    # The tests only with --testes; their list is read when ctest runs (under Wine), not at build time.
    testes_cmake=OFF
    [ "$testes" = 1 ] && testes_cmake=ON
    cmake -S . -B "$obra" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$raiz/scripts/windows/mingw-$alvo.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DQV_BENCH=OFF -DQV_TESTS=$testes_cmake \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$raiz/scripts/windows/wine-teste.sh;$QV_WINE" \
        -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
    cmake --build "$obra" -j"$jobs"
    informa_tempo "Compilação Windows ($alvo)" "$inicio" "$cpu"
    nome=QuiloraVoda-$versao-$alvo
    prepara_pasta "$obra/dist"
    empacota_zip "$obra/dist" "$nome"
    instalador "$obra/dist" "$nome"
    echo "Pasta do programa: $obra/dist; build-win/$nome.zip; build-win/$nome-setup.exe"
    if [ "$testes" = 1 ]; then
        inicio=$SECONDS
        cpu_filhos
        cpu=$cpu_agora
        rotulos=""
        [ "$alvo" = x86_64 ] && rotulos='^testes_(unidade|emulador)$' # the unit suites (see README)
        roda_testes "$obra" "$rotulos"
        informa_tempo "Testes Windows ($alvo) sob Wine" "$inicio" "$cpu"
    fi
done
informa_tempo "windows.sh ${alvos[*]}" "$inicio_total" "$cpu_total"
