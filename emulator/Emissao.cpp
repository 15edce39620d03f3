#include "Emissao.h"

#include "Codigos.h"
#include "XmlDoc.h"

#include <libxml/xmlsave.h>

#include <cstdint>

namespace emulador {

std::string bytesDe(const std::string &semente, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : semente)
        h = (h ^ c) * 1099511628211ull;
    std::string r(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        h ^= h << 13;
        h ^= h >> 7;
        h ^= h << 17;
        r[i] = static_cast<char>(h & 0xFF);
    }
    return r;
}

void exige(bool cond, const std::string &msg) {
    if (!cond)
        throw Erro{"1999", msg};
}

std::string assinaturaDigital(const std::string &semente) {
    return base64(bytesDe(semente, 256));
}

void preencheIde(xmlNode *ide, const std::string &uf, const std::string &cNF, const std::string &serie,
                 const std::string &nCFe, const std::string &dEmi, const std::string &hEmi,
                 const std::string &chave) {
    xmlNode *cnpj = filho(ide, "CNPJ");
    novoAntes(cnpj, "cUF", uf);
    novoAntes(cnpj, "cNF", cNF);
    novoAntes(cnpj, "mod", "59");
    novoAntes(cnpj, "nserieSAT", serie);
    novoAntes(cnpj, "nCFe", nCFe);
    novoAntes(cnpj, "dEmi", dEmi);
    novoAntes(cnpj, "hEmi", hEmi);
    novoAntes(cnpj, "cDV", std::string(1, chave.back()));
}

void adicionaAssinatura(xmlNode *raiz, const std::string &id, const std::string &semente) {
    xmlNode *sig = xmlNewChild(raiz, nullptr, X("Signature"), nullptr);
    xmlSetNs(sig, xmlNewNs(sig, X("http://www.w3.org/2000/09/xmldsig#"), nullptr));
    xmlNode *si = novoFilho(sig, "SignedInfo");
    xmlSetProp(novoFilho(si, "CanonicalizationMethod"), X("Algorithm"),
               X("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    xmlSetProp(novoFilho(si, "SignatureMethod"), X("Algorithm"),
               X("http://www.w3.org/2001/04/xmldsig-more#rsa-sha256"));
    xmlNode *ref = novoFilho(si, "Reference");
    xmlSetProp(ref, X("URI"), X(("#" + id).c_str()));
    xmlNode *tr = novoFilho(ref, "Transforms");
    xmlSetProp(novoFilho(tr, "Transform"), X("Algorithm"),
               X("http://www.w3.org/2000/09/xmldsig#enveloped-signature"));
    xmlSetProp(novoFilho(tr, "Transform"), X("Algorithm"),
               X("http://www.w3.org/TR/2001/REC-xml-c14n-20010315"));
    xmlSetProp(novoFilho(ref, "DigestMethod"), X("Algorithm"), X("http://www.w3.org/2001/04/xmlenc#sha256"));
    novoFilho(ref, "DigestValue", base64(bytesDe(semente + "d", 32)));
    novoFilho(sig, "SignatureValue", assinaturaDigital(semente + "s"));
    novoFilho(novoFilho(novoFilho(sig, "KeyInfo"), "X509Data"), "X509Certificate",
              base64(bytesDe("certificado", 600)));
}

std::string serializaEmitido(xmlDoc *doc) {
    xmlBufferPtr buf = xmlBufferCreate();
    xmlSaveCtxtPtr s = buf ? xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL) : nullptr;
    if (!s) {
        xmlBufferFree(buf);
        throw xmlutil::ErroXml("Falha ao serializar o CF-e emitido.");
    }
    xmlSaveTree(s, xmlDocGetRootElement(doc));
    xmlSaveClose(s);
    std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    r.append(reinterpret_cast<const char *>(xmlBufferContent(buf)),
             static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

} // namespace emulador
