// The XML layer on any bytes: the first byte picks the mode (as the console reads reply files, or as
// UTF-8); then every element is reached by both kinds of path, its text and attributes are read, and the
// document is serialised both ways.
#include "xmlutil/XmlDoc.h"

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void percorre(const xmlutil::Documento &d, xmlNode *no, std::vector<std::string> &caminho, int &orcamento) {
    if (--orcamento < 0)
        return;
    caminho.push_back(xmlutil::nomeDe(no));
    try {
        (void)d.textoPorCaminho(caminho);
    } catch (const xmlutil::ErroXml &) {
    }
    try {
        (void)d.texto(no);
    } catch (const xmlutil::ErroXml &) {
    }
    std::string absoluto;
    for (const auto &n : caminho)
        absoluto += "/" + n;
    (void)d.primeiro("/" + absoluto);
    for (xmlAttr *a = no->properties; a; a = a->next)
        (void)d.atributo(no, reinterpret_cast<const char *>(a->name));
    for (xmlNode *f : xmlutil::filhosElementos(no))
        percorre(d, f, caminho, orcamento);
    caminho.pop_back();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    if (tamanho == 0)
        return 0;
    const auto modo = dados[0] & 1 ? xmlutil::Modo::BytesOriginais : xmlutil::Modo::Utf8;
    const std::string_view texto(reinterpret_cast<const char *>(dados) + 1, tamanho - 1);
    xmlutil::ResultadoParse r;
    auto d = xmlutil::Documento::deTexto(texto, &r, modo);
    if (!d.valido())
        return 0;
    std::vector<std::string> caminho;
    int orcamento = 2000;
    percorre(d, d.raiz(), caminho, orcamento);
    (void)d.primeiro("//Integrador/Resposta/retorno");
    (void)d.primeiro("");
    (void)d.serializa();
    (void)d.serializa(true);
    return 0;
}
