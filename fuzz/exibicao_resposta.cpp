// The chain that shows a reply file on a page: escapes removed, re-indented, decoded for display.
#include "Texto.h"
#include "UIntegrador.h"
#include "XmlDoc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    xmlutil::inicializa();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    const QByteArray xml(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    (void)Texto::paraExibicao(UIntegrador::RespostaXmlParaExibicao(xml));
    return 0;
}
