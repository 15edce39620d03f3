# Installs, on Debian 12, the packages the build and the tests need that are missing. Sourced by run.sh
# and test.sh.
qv_dependencias() {
    # libssl-dev: the emulator's cryptography (only the emulator links it). libzint-dev: the receipt's
    # barcode and QR code; fonts-dejavu-core: the receipt's font, compiled into the program. librsvg2-bin
    # draws the icon's PNG sizes; dpkg-dev computes the packages' dependencies (the package target).
    # libqt6sql6-sqlite: the SQLite driver of Qt SQL, for the call history.
    local pacotes=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev libxml2-dev
                   libgtest-dev libgmock-dev libbenchmark-dev libssl-dev libzint-dev fonts-dejavu-core
                   librsvg2-bin dpkg-dev libqt6sql6-sqlite "$@")
    local faltam=()
    for p in "${pacotes[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
    done
    if ((${#faltam[@]})); then
        echo "Instalando: ${faltam[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${faltam[@]}" >/dev/null
    fi
}

# Configures the build folder the first time (CC and CXX choose the compilers then) and builds it: every
# target, or only QV_ALVO when that is set.
qv_compila() { # build dir, extra cmake args...
    local dir="$1"
    shift
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    fi
    cmake --build "$dir" -j"$(nproc)" ${QV_ALVO:+--target "$QV_ALVO"}
}
