// A reply file of the Integrador's Output, read as the collection reads it, for request 12345.
#include "access/UIntegrador.h"
#include "xmlutil/XmlDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    xmlutil::inicializa();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    try {
        const UIntegrador::ArquivoResposta a = UIntegrador::leArquivoResposta(bytes, 12345);
        // Nothing a file holds comes out larger than the file: no entity is expanded.
        if (a.erro.size() > bytes.size() * 2 || a.retorno.size() > bytes.size() * 2)
            std::abort();
    } catch (const UIntegrador::ErroIntegrador &) {
    }
    return 0;
}
