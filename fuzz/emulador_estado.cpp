// The emulated device's state file read back; whatever it takes, it writes back and reads the same.
#include "emulator/Armazem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    emulador::Estado e;
    if (!emulador::Armazem::desserializa(std::string(reinterpret_cast<const char *>(dados), tamanho), e))
        return 0;
    const std::string gravado = emulador::Armazem::serializa(e);
    emulador::Estado lido;
    if (!emulador::Armazem::desserializa(gravado, lido) || emulador::Armazem::serializa(lido) != gravado)
        std::abort();
    return 0;
}
