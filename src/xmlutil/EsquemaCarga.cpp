// Schemas loaded safely: a schema may bring in only schema files beside it, never an address or a file
// elsewhere, and never a DOCTYPE; its parts are gathered into one document that libxml2 then compiles.
#include "xmlutil/EsquemaInterno.h"
#include "xmlutil/Validacao.h"

#include <libxml/xmlerror.h>

#include <algorithm>

namespace fs = std::filesystem;

namespace xmlutil {

namespace {

void coletaMensagens(void *ctx, xmlError *e) {
    auto *s = static_cast<std::string *>(ctx);
    if (!e || !e->message || e->level < XML_ERR_ERROR)
        return;
    if (!s->empty())
        *s += "; ";
    *s += aparaMensagem(e->message);
}

// A schema file named by another, made safe: only a plain relative name beside the schema (or in a folder
// under it). Anything else (an address, an absolute path, "..") could make a schema reach the network or
// read other files.
fs::path referenciaSegura(const fs::path &pasta, const std::string &local, const std::string &quem) {
    auto recusa = [&](const std::string &porque) {
        return ErroXml("O esquema " + quem + " refere-se a \"" + local + "\", " + porque +
                       ": só são aceitos arquivos de esquema na mesma pasta.");
    };
    if (local.empty() || local.find(':') != std::string::npos || local.front() == '/' ||
        local.find('\\') != std::string::npos)
        throw recusa("que não é um arquivo local");
    fs::path p(local);
    for (const auto &parte : p)
        if (parte == "..")
            throw recusa("fora da pasta do esquema");
    fs::path r = pasta / p;
    std::error_code ec;
    if (!fs::is_regular_file(r, ec))
        throw ErroXml("O esquema " + quem + " refere-se a \"" + local + "\", que não foi encontrado.");
    return r;
}

Documento leArquivoDeEsquema(const fs::path &caminho) {
    ResultadoParse r;
    Documento d = Documento::deArquivo(caminho, &r);
    const std::string nome = textoDoCaminho(caminho.filename());
    if (r.codigo == RecusaTipoDeDocumento)
        throw ErroXml("O esquema " + nome + " traz uma declaração DOCTYPE, que não é aceita.");
    if (!d.valido())
        throw ErroXml("O esquema " + nome + " não é um XML bem formado: " + r.motivo +
                      (r.linha > 0 ? " (linha " + std::to_string(r.linha) + ")" : std::string()));
    if (!ehXsd(d.raiz(), "schema"))
        throw ErroXml("O arquivo " + nome + " não é um esquema XSD.");
    return d;
}

} // namespace

void Esquema::Dados::carrega(const fs::path &caminho) {
    nome = textoDoCaminho(caminho.filename());
    std::error_code ec;
    if (!fs::is_regular_file(caminho, ec))
        throw ErroXml("O arquivo de esquema " + textoDoCaminho(caminho) + " não foi encontrado.");
    documento = leArquivoDeEsquema(caminho);
    const fs::path pasta = caminho.parent_path().empty() ? fs::path(".") : caminho.parent_path();
    std::set<fs::path> vistos{fs::weakly_canonical(caminho, ec)};
    incorporaInclusoes(documento.raiz(), pasta, vistos, 0);
    std::set<fs::path> importados = vistos;
    verificaImportacoes(documento.raiz(), pasta, importados, 0);
    // Imports are read by libxml2 relative to the document's address.
    xmlDoc *doc = documento.doc();
    if (doc->URL)
        xmlFree(const_cast<xmlChar *>(doc->URL));
    std::string url = textoDoCaminho(fs::absolute(caminho, ec));
    std::replace(url.begin(), url.end(), '\\', '/');
    doc->URL = xmlStrdup(X(url.c_str()));
    indexa();
    criaGemeos();

    std::string erros;
    xmlSchemaParserCtxt *p = xmlSchemaNewDocParserCtxt(doc);
    if (!p)
        throw ErroXml("Memória insuficiente para ler o esquema " + nome + ".");
    xmlSchemaSetParserStructuredErrors(p, coletaMensagens, &erros);
    schema = xmlSchemaParse(p);
    xmlSchemaFreeParserCtxt(p);
    if (!schema)
        throw ErroXml("O esquema " + nome + " é inválido: " + (erros.empty() ? "erro desconhecido" : erros));
}

// xs:include brings declarations of the same namespace: they are copied into the schema itself, so that
// one document holds every declaration.
void Esquema::Dados::incorporaInclusoes(xmlNode *raiz, const fs::path &pasta, std::set<fs::path> &vistos,
                                        int nivel) {
    if (nivel > 16)
        throw ErroXml("O esquema " + nome + " inclui arquivos em profundidade demais.");
    for (xmlNode *c : filhosElementos(raiz)) {
        if (!ehXsd(c, "include"))
            continue;
        fs::path alvo = referenciaSegura(pasta, atributo(c, "schemaLocation"), nome);
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(alvo, ec);
        if (vistos.insert(canon).second) {
            Documento inc = leArquivoDeEsquema(alvo);
            incorporaInclusoes(inc.raiz(), alvo.parent_path(), vistos, nivel + 1);
            for (xmlNode *def : filhosElementos(inc.raiz())) {
                if (ehXsd(def, "include"))
                    continue;
                xmlNode *copia = xmlDocCopyNode(def, documento.doc(), 1);
                // The prefixes declared on the included schema's root stay in scope for the copy.
                for (xmlNs *ns = inc.raiz()->nsDef; ns; ns = ns->next)
                    if (!xmlSearchNs(documento.doc(), copia, ns->prefix) ||
                        !xmlStrEqual(xmlSearchNs(documento.doc(), copia, ns->prefix)->href, ns->href))
                        xmlNewNs(copia, ns->href, ns->prefix);
                xmlAddPrevSibling(c, copia);
                xmlReconciliateNs(documento.doc(), copia);
            }
        }
        xmlUnlinkNode(c);
        xmlFreeNode(c);
    }
}

// Imported schemas (other namespaces) are left to libxml2, which reads them itself; each one is checked
// first, with everything it refers to.
void Esquema::Dados::verificaImportacoes(xmlNode *raiz, const fs::path &pasta, std::set<fs::path> &vistos,
                                         int nivel) {
    if (nivel > 16)
        throw ErroXml("O esquema " + nome + " importa arquivos em profundidade demais.");
    for (xmlNode *c : filhosElementos(raiz)) {
        if (!ehXsd(c, "import") && !ehXsd(c, "include") && !ehXsd(c, "redefine") && !ehXsd(c, "override"))
            continue;
        if (ehXsd(c, "import") && !temAtributo(c, "schemaLocation"))
            continue;
        fs::path alvo = referenciaSegura(pasta, atributo(c, "schemaLocation"), nome);
        std::error_code ec;
        if (!vistos.insert(fs::weakly_canonical(alvo, ec)).second)
            continue;
        Documento outro = leArquivoDeEsquema(alvo);
        verificaImportacoes(outro.raiz(), alvo.parent_path(), vistos, nivel + 1);
    }
}

Esquema::Esquema(const std::filesystem::path &caminho) : d_(std::make_unique<Dados>()) {
    inicializa();
    d_->carrega(caminho);
}

Esquema::~Esquema() = default;

std::string Esquema::valida(const Documento &doc) const {
    std::vector<std::string> lista;
    if (doc.valido()) {
        ValidacaoPorElemento v(*this, doc.doc());
        ValidarNos(reinterpret_cast<xmlNode *>(doc.doc()), v, lista);
    }
    std::string r;
    for (const auto &l : lista)
        r += (r.empty() ? "" : "\n") + l;
    return r;
}

std::string Esquema::validaElemento(xmlNode *elemento) const {
    if (!elemento || !elemento->doc)
        return {};
    ValidacaoPorElemento v(*this, elemento->doc);
    return v.motivo(elemento);
}

} // namespace xmlutil
