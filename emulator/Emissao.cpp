/*
 * Adds the device's own parts to an emitted document and produces the bytes it returns.
 * preencheIde and completaEmitente insert elements around an existing CNPJ node, adicionaObsFisco
 * appends fiscal notes, and assinaDocumento builds an enveloped XML-DSig Signature next to infCFe.
 * Canonical forms come from one libxml2 C14N pass that streams either into a SHA-256 context or
 * into a string, so the digest of infCFe and the signed text of SignedInfo share one
 * canonicalization. infCFe must be final before assinaDocumento, since any later change to it no
 * longer matches DigestValue; serializaEmitido then writes the finished tree.
 */
#include "emulator/Emissao.h"

#include "emulator/Codigos.h"
#include "xmlutil/XmlDoc.h"

#include <libxml/c14n.h>
#include <libxml/xmlsave.h>
#include <openssl/evp.h>

#include <memory>

namespace emulador {

namespace {

const char *const NsDsig = "http://www.w3.org/2000/09/xmldsig#";
// Names inclusive C14N 1.0 without comments, the mode canoniza runs (XML_C14N_1_0, comments off);
// the two must agree or verifiers compute a different digest.
const char *const C14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// Canonical XML 1.0 (inclusive, without comments) of an element and its subtree, the way a same-document
// reference selects it: its in-scope namespaces come along.
int naSubarvore(void *topo, xmlNodePtr no, xmlNodePtr pai) {
    // Attributes and namespace declarations are judged by the element that owns them, every other
    // node by itself; a node is kept when walking up its parents reaches 'topo'.
    xmlNode *n = pai && (!no || no->type == XML_NAMESPACE_DECL || no->type == XML_ATTRIBUTE_NODE) ? pai : no;
    for (; n; n = n->parent)
        if (n == topo)
            return 1;
    return 0;
}

// Feeds the canonical form to 'escreve' as it is produced.
template <typename F> void canoniza(xmlNode *topo, F &escreve) {
    // Hands each chunk to 'escreve' and returns the full count, telling libxml2 the whole chunk
    // was taken.
    auto saida = [](void *ctx, const char *b, int n) {
        (*static_cast<F *>(ctx))(b, static_cast<size_t>(n));
        return n;
    };
    xmlOutputBufferPtr buf = xmlOutputBufferCreateIO(saida, nullptr, &escreve, nullptr);
    // With no node set, the visibility callback alone picks the subtree; the document itself is
    // never serialized whole.
    const int r = buf ? xmlC14NExecute(topo->doc, naSubarvore, topo, XML_C14N_1_0, nullptr, 0, buf) : -1;
    // Closing flushes the last buffered bytes into 'escreve' and frees the buffer, so it comes
    // before the error check.
    if (buf)
        xmlOutputBufferClose(buf);
    if (r < 0)
        throw xmlutil::ErroXml("Falha na canonicalização do CF-e.");
}

std::string resumoCanonico(xmlNode *topo) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw ErroCripto("resumo SHA-256");
    auto escreve = [&](const char *b, size_t n) { EVP_DigestUpdate(ctx.get(), b, n); };
    canoniza(topo, escreve);
    unsigned char h[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx.get(), h, &n) != 1)
        throw ErroCripto("resumo SHA-256");
    // The raw digest bytes (32 for SHA-256), not hex; callers Base64 them.
    return std::string(reinterpret_cast<char *>(h), n);
}

std::string textoCanonico(xmlNode *topo) {
    std::string r;
    auto escreve = [&](const char *b, size_t n) { r.append(b, n); };
    canoniza(topo, escreve);
    return r;
}

xmlNode *comAlgoritmo(xmlNode *pai, const char *nome, const char *algoritmo) {
    xmlNode *n = novoFilho(pai, nome);
    xmlSetProp(n, X("Algorithm"), X(algoritmo));
    return n;
}

} // namespace

void exige(bool cond, const std::string &msg) {
    if (!cond)
        throw Erro{"1999", msg};
}

void preencheIde(xmlNode *ide, const Identificacao &id) {
    xmlNode *cnpj = filho(ide, "CNPJ");
    novoAntes(cnpj, "cUF", id.cUF);
    novoAntes(cnpj, "cNF", id.cNF);
    novoAntes(cnpj, "mod", "59");
    novoAntes(cnpj, "nserieSAT", id.nserieSAT);
    novoAntes(cnpj, "nCFe", id.nCFe);
    novoAntes(cnpj, "dEmi", id.dEmi);
    novoAntes(cnpj, "hEmi", id.hEmi);
    // The check digit is the key's last character, so 'chave' must not be empty.
    novoAntes(cnpj, "cDV", std::string(1, id.chave.back()));
    // Each insertion goes just before CNPJ, so the elements end in the order written here,
    // followed by CNPJ.
    novoAntes(cnpj, "tpAmb", id.tpAmb);
}

void completaEmitente(xmlNode *emit, int codigoUf) {
    const Uf *uf = ufPorCodigo(codigoUf);
    // Chaining novoDepois keeps xNome, xFant and enderEmit in that order right after CNPJ.
    xmlNode *n = novoDepois(filho(emit, "CNPJ"), "xNome", "CONTRIBUINTE EMULADO LTDA");
    n = novoDepois(n, "xFant", "LOJA EMULADA");
    xmlNode *end = novoDepois(n, "enderEmit", "");
    novoFilho(end, "xLgr", "RUA DO MODULO FISCAL");
    novoFilho(end, "nro", "100");
    novoFilho(end, "xBairro", "CENTRO");
    // An unknown state code leaves xMun and CEP empty.
    novoFilho(end, "xMun", uf ? uf->capital : "");
    novoFilho(end, "CEP", uf ? uf->cep : "");
}

std::string documentoDestinatario(xmlNode *dest) {
    const std::string cnpj = textoFilho(dest, "CNPJ");
    // An empty CNPJ element counts as absent, so the CPF is used.
    return cnpj.empty() ? textoFilho(dest, "CPF") : cnpj;
}

void adicionaObsFisco(xmlNode *inf, const std::string &texto) {
    xmlNode *adic = filho(inf, "infAdic");
    // Repeated calls reuse one infAdic and each adds a further obsFisco.
    if (!adic)
        adic = novoFilho(inf, "infAdic");
    xmlNode *obs = novoFilho(adic, "obsFisco");
    xmlSetProp(obs, X("xCampo"), X("xCampo1"));
    novoFilho(obs, "xTexto", texto);
}

std::string assinaturaQRCode(const Chave &k, const std::string &chave, const std::string &dataHora,
                             const std::string &vCFe, const std::string &cpfCnpj) {
    return base64(k.assina(chave + "|" + dataHora + "|" + vCFe + "|" + cpfCnpj));
}

void assinaDocumento(xmlNode *inf, const Credenciais &c) {
    // The digest is taken before Signature exists; since Signature goes after infCFe as its
    // sibling, it never falls inside the signed subtree.
    const std::string resumo = resumoCanonico(inf);
    xmlNode *sig = xmlNewChild(inf->parent, nullptr, X("Signature"), nullptr);
    // Signature carries the dsig namespace as default, so SignedInfo, canonicalized in place
    // below, inherits it in its canonical form.
    xmlSetNs(sig, xmlNewNs(sig, X(NsDsig), nullptr));
    xmlNode *si = novoFilho(sig, "SignedInfo");
    comAlgoritmo(si, "CanonicalizationMethod", C14n);
    comAlgoritmo(si, "SignatureMethod", "http://www.w3.org/2001/04/xmldsig-more#rsa-sha256");
    xmlNode *ref = novoFilho(si, "Reference");
    xmlSetProp(ref, X("URI"), X(("#" + atributoDe(inf, "Id")).c_str()));
    xmlNode *tr = novoFilho(ref, "Transforms");
    comAlgoritmo(tr, "Transform", "http://www.w3.org/2000/09/xmldsig#enveloped-signature");
    comAlgoritmo(tr, "Transform", C14n);
    comAlgoritmo(ref, "DigestMethod", "http://www.w3.org/2001/04/xmlenc#sha256");
    novoFilho(ref, "DigestValue", base64(resumo));
    // SignedInfo must be complete before this line: its canonical text is what gets signed, so any
    // element added to it afterwards breaks the signature.
    novoFilho(sig, "SignatureValue", base64(c.chave.assina(textoCanonico(si))));
    novoFilho(novoFilho(novoFilho(sig, "KeyInfo"), "X509Data"), "X509Certificate",
              base64(c.certificado.der()));
}

std::string serializaEmitido(xmlDoc *doc) {
    xmlBufferPtr buf = xmlBufferCreate();
    // The declaration is left out here and written by hand below, so the result always says UTF-8.
    xmlSaveCtxtPtr s = buf ? xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL) : nullptr;
    if (!s) {
        xmlBufferFree(buf);
        throw xmlutil::ErroXml("Falha ao serializar o CF-e emitido.");
    }
    // Only the root element is saved; nodes outside it at document level are not returned.
    xmlSaveTree(s, xmlDocGetRootElement(doc));
    // Closing flushes the output into 'buf' before its content is read.
    xmlSaveClose(s);
    std::string r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    r.append(reinterpret_cast<const char *>(xmlBufferContent(buf)),
             static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
    return r;
}

} // namespace emulador
