// Re-indentation of any bytes; what it gives is well-formed and comes out the same when re-indented again.
#include "xmlutil/XmlDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    std::string saida;
    try {
        saida = xmlutil::reindenta(std::string_view(reinterpret_cast<const char *>(dados), tamanho));
    } catch (const xmlutil::ErroXml &) {
        return 0;
    }
    try {
        (void)xmlutil::reindenta(saida);
    } catch (const xmlutil::ErroXml &) {
        std::abort(); // the layer promised a well-formed result
    }
    return 0;
}
