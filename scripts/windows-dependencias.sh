#!/usr/bin/env bash
# Cross-builds for Windows, with mingw-w64, the libraries QuiloraVoda links, from Debian's source packages
# of the same versions the Linux build installs (qt6-base, libxml2, openssl, zint, sqlite3, googletest):
#
#   scripts/windows-dependencias.sh [i686|x86_64]        (default i686)
#
# Everything is installed into the target's cache, $QV_WIN_CACHE (default ~/.cache/quiloravoda-win/<target>),
# which must keep its path once built: the installed Qt records it. Each library leaves a stamp in
# <cache>/.carimbos recording its version and how it was built; a library whose stamp matches is skipped, so
# running the script again costs seconds. Sources and build trees live in $QV_WIN_TRABALHO (default
# ~/.cache/quiloravoda-win/trabalho). The toolchain for the project's own cross-build is
# scripts/windows/mingw-<target>.cmake. Patches applied to the sources are in scripts/windows/patches/<library>.
# QV_WIN_JOBS sets the parallel jobs (default: the number of cores). Notes: scripts/windows/README.md.
set -euo pipefail

alvo=${1:-i686}
case "$alvo" in
i686 | x86_64) ;;
*)
    echo "uso: $0 [i686|x86_64]" >&2
    exit 2
    ;;
esac
triplo=$alvo-w64-mingw32
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
windows=$repo/scripts/windows
base=$HOME/.cache/quiloravoda-win
cache=${QV_WIN_CACHE:-$base/$alvo}
trabalho=${QV_WIN_TRABALHO:-$base/trabalho}
fontes=$trabalho/fontes
obra=$trabalho/obra-$alvo
jobs=${QV_WIN_JOBS:-$(nproc)}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# ---- Build machine -----------------------------------------------------------------------------------------

# A deb-src entry for every deb822 source that serves bookworm, with the same URIs, suites, components and
# Signed-By (one-line sources.list entries get their deb-src twin the same way). Nothing when one exists.
fontes_debian() {
    if grep -rqsE '^(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        return 1
    fi
    local entradas
    entradas=$(
        shopt -s nullglob
        for f in /etc/apt/sources.list.d/*.sources; do
            awk 'BEGIN { RS = "" }
                {
                    n = split($0, linha, "\n"); deb = 0; bookworm = 0
                    for (i = 1; i <= n; i++) {
                        if (linha[i] ~ /^Types:/ && (linha[i] " ") ~ /[[:space:]]deb[[:space:]]/) deb = 1
                        if (linha[i] ~ /^Suites:.*bookworm/) bookworm = 1
                    }
                    if (!deb || !bookworm) next
                    for (i = 1; i <= n; i++) print (linha[i] ~ /^Types:/ ? "Types: deb-src" : linha[i])
                    print ""
                }' "$f"
        done
        [ -f /etc/apt/sources.list ] && sed -n 's/^deb[[:space:]]\(.*bookworm.*\)/deb-src \1/p' /etc/apt/sources.list
    )
    if [ -z "$entradas" ]; then
        echo "Nenhuma fonte do bookworm em /etc/apt: adicione uma entrada deb-src." >&2
        exit 1
    fi
    if grep -q '^Types:' <<<"$entradas"; then
        $sudo tee /etc/apt/sources.list.d/quiloravoda-deb-src.sources <<<"$entradas" >/dev/null
    else
        $sudo tee /etc/apt/sources.list.d/quiloravoda-deb-src.list <<<"$entradas" >/dev/null
    fi
    echo "Fontes deb-src do bookworm adicionadas."
}

instala_ferramentas() {
    # The target's compilers only; wine64 boots the prefix either way.
    local mingw=${alvo/_/-}
    local pacotes=("g++-mingw-w64-$mingw-posix" "gcc-mingw-w64-$mingw-posix" "binutils-mingw-w64-$mingw"
                   wine wine64 nsis qt6-base-dev-tools ninja-build cmake make pkg-config dpkg-dev tcl
                   fonts-dejavu-core zip)
    local atualiza=0
    if [ "$alvo" = i686 ]; then
        pacotes+=(wine32:i386)
        if ! dpkg --print-foreign-architectures | grep -qx i386; then
            $sudo dpkg --add-architecture i386
            atualiza=1
        fi
    fi
    fontes_debian && atualiza=1
    local faltam=()
    for p in "${pacotes[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
    done
    if ((atualiza || ${#faltam[@]})); then
        $sudo apt-get update -qq
    fi
    if ((${#faltam[@]})); then
        echo "Instalando: ${faltam[*]}"
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${faltam[@]}" >/dev/null
    fi
}

# ---- Sources -----------------------------------------------------------------------------------------------

# Fetches and unpacks (with Debian's patches applied) the source of the version of binary package $1 that apt
# installs, then applies the repository's patches for library $2. When the archive does not serve that source
# (a mirror may hold a security update's binaries without its .dsc), the newest source version it does serve
# is taken instead, with a notice. Sets $versao and $fonte.
obtem_fonte() {
    local binario=$1 nome=$2 dsc pacote desejada v
    dsc=$(cd /tmp && apt-get source --print-uris -qq "$binario" | awk '$2 ~ /\.dsc$/ { print $2 }')
    if [ -z "$dsc" ]; then
        echo "apt-get source $binario não achou a fonte (falta a entrada deb-src?)" >&2
        exit 1
    fi
    pacote=${dsc%%_*}
    desejada=${dsc#*_}
    desejada=${desejada%.dsc}
    mkdir -p "$fontes"
    for v in "$desejada" $(apt-cache showsrc "$pacote" | sed -n 's/^Version: //p' | sort -rVu |
        grep -vxF "$desejada"); do
        versao=${v#*:}
        fonte=$fontes/${pacote}_$versao
        [ -f "$fonte/.qv-pronta" ] && break
        if (cd "$fontes" && apt-get source -qq --download-only "$pacote=$v" 2>&1 >/dev/null |
            grep -v -e unsandboxed -e '^E: Failed to fetch' >&2; [ -f "${pacote}_$versao.dsc" ]); then
            rm -rf "$fonte"
            (cd "$fontes" && dpkg-source --no-check -x "${pacote}_$versao.dsc" "$fonte" >/dev/null)
            local p
            for p in "$windows/patches/$nome"/*.patch; do
                [ -e "$p" ] || continue
                patch -d "$fonte" -p1 -s <"$p"
            done
            touch "$fonte/.qv-pronta"
            break
        fi
    done
    if [ ! -f "$fonte/.qv-pronta" ]; then
        echo "Nenhuma versão da fonte de $pacote pôde ser obtida." >&2
        exit 1
    fi
    [ "$versao" = "${desejada#*:}" ] || echo "$nome: a fonte $desejada não está no arquivo; usando $versao."
}

# ---- Building ----------------------------------------------------------------------------------------------

# The toolchain the cache's libraries are built with, kept inside the cache with the cache's path written in
# (Qt records where its toolchain file is; this one never moves).
prepara_cache() {
    mkdir -p "$cache/.carimbos"
    {
        echo "# Written by scripts/windows-dependencias.sh: the toolchain the libraries of this cache were built with."
        echo "set(QV_WIN_CACHE \"$cache\")"
        grep -v '^include\|^#' "$windows/mingw-$alvo.cmake"
        grep -v '^#' "$windows/mingw-comum.cmake"
    } >"$cache/toolchain.cmake.novo"
    if cmp -s "$cache/toolchain.cmake.novo" "$cache/toolchain.cmake"; then
        rm "$cache/toolchain.cmake.novo"
    else
        mv "$cache/toolchain.cmake.novo" "$cache/toolchain.cmake"
    fi
}

# Autotools build: source folder, configure arguments...
autotools() {
    local src=$1
    shift
    rm -rf "$obra/$nome"
    mkdir -p "$obra/$nome"
    (cd "$obra/$nome" && "$src/configure" --host="$triplo" --prefix="$cache" \
        CC="$triplo-gcc-posix" CXX="$triplo-g++-posix" "$@" >configure.log)
}

# CMake build and install: source folder, cache arguments... A build tree left by a failed run is taken up
# where it stopped (a finished one is deleted).
cmake_instala() {
    local src=$1
    shift
    cmake -S "$src" -B "$obra/$nome" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cache/toolchain.cmake" \
        -DCMAKE_INSTALL_PREFIX="$cache" -DCMAKE_BUILD_TYPE=Release "$@" >"$obra/$nome.configure.log"
    cmake --build "$obra/$nome" -j"$jobs" >"$obra/$nome.build.log"
    cmake --install "$obra/$nome" >/dev/null
}

# SQLite for Qt's SQLite driver (Debian's Qt source has no copy of its own): the amalgamation, made with
# tclsh on the build machine, compiled into a static library, with the column metadata the driver calls.
constroi_sqlite() {
    # configure tells Windows from its executables' suffix; Debian's Makefile builds its generators
    # (lemon...) for the build machine when told it cross-builds, whose executables have none.
    config_TARGET_EXEEXT=.exe autotools "$fonte" --disable-shared --enable-static --disable-tcl \
        --disable-readline --disable-load-extension --enable-threadsafe \
        CFLAGS="-O2 -DSQLITE_ENABLE_COLUMN_METADATA"
    make -C "$obra/$nome" -j"$jobs" CROSS_BUILDING=yes BEXE= lib_install >/dev/null
    mkdir -p "$cache/include" "$cache/lib/pkgconfig"
    install -m 0644 "$obra/$nome/sqlite3.h" "$fonte/src/sqlite3ext.h" "$cache/include"
    install -m 0644 "$obra/$nome/sqlite3.pc" "$cache/lib/pkgconfig"
}

# libxml2: shared, no Python, ICU, lzma, zlib, iconv (mingw has none: UTF-8, UTF-16 and the ISO-8859 code
# pages are built in) or network code. Its CMake build, since Debian's patches touch the autotools files.
constroi_libxml2() {
    cmake_instala "$fonte" -DBUILD_SHARED_LIBS=ON -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_ICU=OFF \
        -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_HTTP=OFF \
        -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_LEGACY=OFF -DLIBXML2_WITH_DOCB=OFF \
        -DLIBXML2_WITH_CATALOG=OFF -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF
}

# OpenSSL: libcrypto only (the emulator's keys, certificates and digests), static, without the parts nobody
# here uses. No assembler: Debian's pic.patch makes the 32-bit x86 code ELF-only (GOT relocations), and
# plain C is quick enough for an emulator.
constroi_openssl() {
    local sistema=mingw
    [ "$alvo" = x86_64 ] && sistema=mingw64
    rm -rf "$obra/$nome"
    mkdir -p "$obra/$nome"
    (cd "$obra/$nome" && "$fonte/Configure" "$sistema" --cross-compile-prefix="$triplo-" \
        --prefix="$cache" --libdir=lib CC=gcc-posix no-asm no-shared no-tests no-engine no-dso \
        no-module no-legacy no-async no-ui-console no-comp no-srp no-ssl3 no-dtls no-tls \
        no-camellia no-idea no-seed no-mdc2 no-rc2 no-rc4 no-rc5 no-md4 no-whirlpool no-bf no-cast \
        no-aria no-sm2 no-sm3 no-sm4 no-siphash no-ocb no-scrypt no-cms no-ts no-ct no-ocsp \
        no-gost >configure.log)
    # libcrypto alone: install_dev, and the rule of libcrypto.pc, would build libssl too.
    make -C "$obra/$nome" -j"$jobs" build_generated >/dev/null
    make -C "$obra/$nome" -j"$jobs" libcrypto.a >/dev/null
    make -C "$obra/$nome" -o libssl.a libcrypto.pc >/dev/null
    mkdir -p "$cache/include/openssl" "$cache/lib/pkgconfig"
    install -m 0644 "$fonte"/include/openssl/*.h "$obra/$nome"/include/openssl/*.h "$cache/include/openssl"
    install -m 0644 "$obra/$nome/libcrypto.a" "$cache/lib"
    install -m 0644 "$obra/$nome/libcrypto.pc" "$cache/lib/pkgconfig"
}

# zint: the library only, shared, without PNG or the Qt front end.
constroi_zint() {
    cmake_instala "$fonte" -DZINT_SHARED=ON -DZINT_STATIC=OFF -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF \
        -DZINT_QT6=OFF -DZINT_FRONTEND=OFF -DZINT_TEST=OFF -DZINT_UNINSTALL=OFF
}

# GoogleTest (the test suites), static like on Debian.
constroi_googletest() {
    cmake_instala "$fonte" -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

# Qt: qtbase, shared, release, with only what the console uses: Core, Gui, Widgets, PrintSupport, Sql with
# the SQLite driver, Test, the windows and offscreen platforms. Debian's source has no wintab.h (tablet
# events) and no SQLite of its own; without Direct2D the windows platform plugin does not link.
constroi_qt() {
    cmake_instala "$fonte" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DQT_BUILD_MANUAL_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
        -DINPUT_opengl=no -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_icu=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_windeployqt=OFF \
        -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF \
        -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF \
        -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
        -DSQLite3_INCLUDE_DIR="$cache/include" -DSQLite3_LIBRARY="$cache/lib/libsqlite3.a"
}

# Builds library $1 from the source of binary package $2 unless its stamp says the cache already holds
# this version built this way; $3... are the libraries whose stamps it depends on.
biblioteca() {
    nome=$1
    local binario=$2
    shift 2
    local inicio=$SECONDS cpu carimbo="$cache/.carimbos/$nome" esperado d
    cpu_filhos
    cpu=$cpu_agora
    obtem_fonte "$binario" "$nome"
    esperado=$(
        echo "versao $versao"
        echo "alvo $triplo"
        echo "receita $( (declare -f "constroi_$nome" autotools cmake_instala; cat "$cache/toolchain.cmake" \
            "$windows/patches/$nome"/*.patch 2>/dev/null; for d in "$@"; do cat "$cache/.carimbos/$d"; done) |
            sha256sum | cut -c1-16)"
    )
    if [ -f "$carimbo" ] && [ "$(cat "$carimbo")" = "$esperado" ]; then
        echo "$nome $versao: já no cache"
        return
    fi
    echo "$nome $versao: construindo..."
    rm -f "$carimbo"
    "constroi_$nome"
    echo "$esperado" >"$carimbo"
    rm -rf "${obra:?}/$nome"
    informa_tempo "$nome $versao: pronta" "$inicio" "$cpu"
}

# Sets $cpu_agora to the seconds of processor time (user + system) the script's finished children have used
# so far (the builtin times, run in this shell: a subshell has no children of its own).
cpu_filhos() {
    times >"$obra.tempos"
    cpu_agora=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                               printf "%d", t }' "$obra.tempos")
}

# Prints "$1 em M min SS s (processador: M min)" for the time since $SECONDS was $2 and the processor time
# since cpu_filhos was $3 (on a shared machine the elapsed time says little; the processor time divided by
# the number of cores is what an idle machine takes).
informa_tempo() {
    cpu_filhos
    local decorrido=$((SECONDS - $2)) cpu=$((cpu_agora - $3))
    printf '%s em %d min %02d s (processador: %d min %02d s)\n' "$1" $((decorrido / 60)) $((decorrido % 60)) \
        $((cpu / 60)) $((cpu % 60))
}

inicio_total=$SECONDS
mkdir -p "$trabalho"
cpu_filhos
cpu_total=$cpu_agora
instala_ferramentas
prepara_cache
echo "Dependências Windows ($alvo) em $cache"
biblioteca sqlite libsqlite3-dev
biblioteca libxml2 libxml2-dev
biblioteca openssl libssl-dev
biblioteca zint libzint-dev
biblioteca googletest libgtest-dev
biblioteca qt qt6-base-dev sqlite
informa_tempo "Dependências Windows ($alvo) prontas" "$inicio_total" "$cpu_total"
echo "Cache: $cache, $(du -sh "$cache" | cut -f1)"
