/*
 * Loads an XSD schema with libxml2 and checks documents element by element, giving messages in
 * Portuguese. Loading reads the main file and copies the contents of each xs:include into it. It
 * checks the chain of every import, include, redefine and override against a rule that keeps
 * references in the schema's folder. It indexes the top-level declarations, appends a global twin
 * for each local element declaration, and only then runs xmlSchemaParse on the modified document.
 * Validation copies the document and walks original and copy in step to classify each element
 * against its declaration, removing undeclared subtrees and attributes from the copy. Elements are
 * then validated lazily on request; errors are mapped back to original nodes through _private and
 * reworded by traduz.
 */
#include "xmlutil/Esquema.h"

#include "xmlutil/Validacao.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <functional>
#include <set>
#include <unordered_set>

namespace fs = std::filesystem;

namespace xmlutil {

namespace {

// Only a pointer cast between libxml2's unsigned character type and char; nothing is copied.
const xmlChar *X(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}
// A null libxml2 string becomes an empty std::string.
std::string S(const xmlChar *s) {
    return s ? reinterpret_cast<const char *>(s) : std::string();
}

constexpr const char *NsXsd = "http://www.w3.org/2001/XMLSchema";
constexpr const char *NsXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr const char *NsXml = "http://www.w3.org/XML/1998/namespace";

// Prefix of the global twins given to local declarations, so that a local element can be validated on
// its own. Not a name any schema of ours uses.
constexpr const char *PrefixoGemeo = "_qv_local_";

// True only for an element node in the XSD namespace, and, when 'local' is given, only with that
// local name.
bool ehXsd(const xmlNode *n, const char *local = nullptr) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, X(NsXsd)) &&
           (!local || xmlStrEqual(n->name, X(local)));
}

// xmlGetNoNsProp returns an allocated copy or null; the copy is freed after it is turned into a
// string, and a missing attribute gives "".
std::string atributo(xmlNode *n, const char *nome) {
    xmlChar *v = xmlGetNoNsProp(n, X(nome));
    std::string r = S(v);
    xmlFree(v);
    return r;
}

// Unlike atributo, this tells a missing attribute from one whose value is empty.
bool temAtributo(xmlNode *n, const char *nome) {
    return xmlHasNsProp(n, X(nome), nullptr) != nullptr;
}

// Key of a name in a namespace ("" when none).
std::string chave(const std::string &ns, const std::string &local) {
    // Control characters cannot appear in XML names, so the separator keeps ("a", "bc") and ("ab",
    // "c") as distinct keys.
    return ns + '\x1f' + local;
}

std::string chaveDe(xmlNode *instancia) {
    return chave(instancia->ns ? S(instancia->ns->href) : std::string(), S(instancia->name));
}

std::string chaveDe(xmlAttr *a) {
    return chave(a->ns ? S(a->ns->href) : std::string(), S(a->name));
}

// Only errors and fatal errors are kept (warnings are dropped), joined with "; ".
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
    // Builds the refusal thrown below; every message names the referring schema and the reference
    // as written.
    auto recusa = [&](const std::string &porque) {
        return ErroXml("O esquema " + quem + " refere-se a \"" + local + "\", " + porque +
                       ": só são aceitos arquivos de esquema na mesma pasta.");
    };
    // A colon rejects both addresses with a scheme and drive-letter paths, and a backslash rejects
    // Windows separators; for example "tipos/comum.xsd" passes this test, while "C:\x.xsd" and
    // "/x.xsd" do not.
    if (local.empty() || local.find(':') != std::string::npos || local.front() == '/' ||
        local.find('\\') != std::string::npos)
        throw recusa("que não é um arquivo local");
    fs::path p(local);
    // Each path component is checked, so ".." is caught anywhere, as in "a/../../b.xsd".
    for (const auto &parte : p)
        if (parte == "..")
            throw recusa("fora da pasta do esquema");
    fs::path r = pasta / p;
    std::error_code ec;
    // The error_code overload reports failure by returning false instead of throwing; a folder at
    // that path is refused as well.
    if (!fs::is_regular_file(r, ec))
        throw ErroXml("O esquema " + quem + " refere-se a \"" + local + "\", que não foi encontrado.");
    return r;
}

Documento leArquivoDeEsquema(const fs::path &caminho) {
    ResultadoParse r;
    Documento d = Documento::deArquivo(caminho.string(), &r);
    const std::string nome = caminho.filename().string();
    // A DOCTYPE refusal is checked before general validity so that it gets its own message.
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

// One element declaration of the schema and what it allows.
struct Declaracao {
    xmlNode *no = nullptr;     // the xs:element
    std::string nomeValidacao; // the global name that validates it on its own
    bool local = false;        // validated through its global twin
    bool qualificado = false;  // the twin lives in the target namespace, the instance element too
    // Aberto is the default, so a declaration whose type this code cannot resolve stays open, and
    // nothing under it is pruned.
    enum class Conteudo { Simples, Complexo, Aberto } conteudo = Conteudo::Aberto;
    bool curinga = false;                              // xs:any among the children
    std::unordered_map<std::string, xmlNode *> filhos; // name → xs:element of the child's declaration
    std::unordered_set<std::string> obrigatorios;      // children that must always be present
    std::unordered_set<std::string> atributos;
    bool qualquerAtributo = false;
};

struct Esquema::Dados {
    std::string nome; // file name, for messages
    Documento documento;
    xmlSchema *schema = nullptr;
    std::string tns;
    bool elementosQualificados = false, atributosQualificados = false;
    bool semPoda = false; // substitution groups: a child's name does not tell whether its parent allows it
    std::unordered_map<std::string, xmlNode *> globais, complexos, simples, grupos, gruposAtributos;
    std::unordered_map<xmlNode *, xmlNode *> gemeoDe; // local xs:element → its twin's name holder
    // The cache is filled lazily by the const method declaracao. unique_ptr keeps each Declaracao
    // at a fixed address when the map rehashes, which matters because Info keeps pointers to them.
    mutable std::unordered_map<xmlNode *, std::unique_ptr<Declaracao>> declaracoes;

    ~Dados() {
        // Only the compiled schema is freed here; the Documento member holds the source tree.
        if (schema)
            xmlSchemaFree(schema);
    }

    void carrega(const fs::path &caminho);
    void incorporaInclusoes(xmlNode *raiz, const fs::path &pasta, std::set<fs::path> &vistos, int nivel);
    void verificaImportacoes(xmlNode *raiz, const fs::path &pasta, std::set<fs::path> &vistos, int nivel);
    void indexa();
    void criaGemeos();

    // Resolves a QName written in the schema against the namespaces in scope at 'contexto'.
    std::pair<std::string, std::string> resolve(xmlNode *contexto, const std::string &qname) const {
        // Example: with "xs" bound to NsXsd, "xs:string" gives {NsXsd, "string"}. A name without a
        // prefix takes the default namespace in scope at 'contexto', or "" when there is none.
        auto p = qname.find(':');
        std::string prefixo = p == std::string::npos ? std::string() : qname.substr(0, p);
        std::string local = p == std::string::npos ? qname : qname.substr(p + 1);
        xmlNs *ns = xmlSearchNs(contexto->doc, contexto, prefixo.empty() ? nullptr : X(prefixo.c_str()));
        return {ns ? S(ns->href) : std::string(), local};
    }
    xmlNode *procura(const std::unordered_map<std::string, xmlNode *> &m, xmlNode *contexto,
                     const std::string &qname) const {
        auto [ns, local] = resolve(contexto, qname);
        // Only target-namespace names are indexed, so a name in any other namespace gives null.
        if (ns != tns)
            return nullptr;
        auto i = m.find(local);
        return i == m.end() ? nullptr : i->second;
    }

    const Declaracao &declaracao(xmlNode *xsElemento) const;
    void coletaTipoComplexo(xmlNode *ct, Declaracao &d, int nivel) const;
    void coletaParticulas(xmlNode *grupo, Declaracao &d, bool obrigatorio, int nivel) const;
    void coletaAtributos(xmlNode *n, Declaracao &d, int nivel) const;
    void adicionaFilho(xmlNode *xsElemento, Declaracao &d, bool obrigatorio) const;
};

void Esquema::Dados::carrega(const fs::path &caminho) {
    nome = caminho.filename().string();
    std::error_code ec;
    // Existence is tested first so that a missing file gets a clearer message than a parse failure
    // would give.
    if (!fs::is_regular_file(caminho, ec))
        throw ErroXml("O arquivo de esquema " + caminho.string() + " não foi encontrado.");
    documento = leArquivoDeEsquema(caminho);
    // A bare file name has no parent folder, so references are resolved against ".".
    const fs::path pasta = caminho.parent_path().empty() ? fs::path(".") : caminho.parent_path();
    // The main file is seeded as seen, so an include that leads back to it is not inlined again.
    std::set<fs::path> vistos{fs::weakly_canonical(caminho, ec)};
    incorporaInclusoes(documento.raiz(), pasta, vistos, 0);
    // Imports start from the set of already inlined files, so those files are not read a second
    // time.
    std::set<fs::path> importados = vistos;
    verificaImportacoes(documento.raiz(), pasta, importados, 0);
    // Imports are read by libxml2 relative to the document's address.
    xmlDoc *doc = documento.doc();
    // The document owns its URL, so the old one is freed and replaced by a fresh copy of the
    // absolute path.
    if (doc->URL)
        xmlFree(const_cast<xmlChar *>(doc->URL));
    doc->URL = xmlStrdup(X(fs::absolute(caminho, ec).string().c_str()));
    // Indexing runs before the twins exist, so the twins never enter globais; they are reached
    // only through gemeoDe.
    indexa();
    criaGemeos();

    std::string erros;
    // The parser works on the modified in-memory tree, so the inlined includes and the twins are
    // part of the compiled schema.
    xmlSchemaParserCtxt *p = xmlSchemaNewDocParserCtxt(doc);
    if (!p)
        throw ErroXml("Memória insuficiente para ler o esquema " + nome + ".");
    xmlSchemaSetParserStructuredErrors(p, coletaMensagens, &erros);
    schema = xmlSchemaParse(p);
    xmlSchemaFreeParserCtxt(p);
    // A null schema means parsing failed; the collected messages, if any, explain why.
    if (!schema)
        throw ErroXml("O esquema " + nome + " é inválido: " + (erros.empty() ? "erro desconhecido" : erros));
}

// xs:include brings declarations of the same namespace: they are copied into the schema itself, so that
// one document holds every declaration.
void Esquema::Dados::incorporaInclusoes(xmlNode *raiz, const fs::path &pasta, std::set<fs::path> &vistos,
                                        int nivel) {
    // Chains of includes nested more than 16 deep are refused.
    if (nivel > 16)
        throw ErroXml("O esquema " + nome + " inclui arquivos em profundidade demais.");
    for (xmlNode *c : filhosElementos(raiz)) {
        if (!ehXsd(c, "include"))
            continue;
        fs::path alvo = referenciaSegura(pasta, atributo(c, "schemaLocation"), nome);
        std::error_code ec;
        fs::path canon = fs::weakly_canonical(alvo, ec);
        // Each file is inlined once, which also stops include cycles; the include element is
        // removed either way.
        if (vistos.insert(canon).second) {
            Documento inc = leArquivoDeEsquema(alvo);
            // Nested includes are resolved first, relative to the included file's own folder, so
            // the copies below already carry their content.
            incorporaInclusoes(inc.raiz(), alvo.parent_path(), vistos, nivel + 1);
            for (xmlNode *def : filhosElementos(inc.raiz())) {
                if (ehXsd(def, "include"))
                    continue;
                // A deep copy into the main document; the included document is released when 'inc'
                // leaves scope.
                xmlNode *copia = xmlDocCopyNode(def, documento.doc(), 1);
                // The prefixes declared on the included schema's root stay in scope for the copy.
                for (xmlNs *ns = inc.raiz()->nsDef; ns; ns = ns->next)
                    if (!xmlSearchNs(documento.doc(), copia, ns->prefix) ||
                        !xmlStrEqual(xmlSearchNs(documento.doc(), copia, ns->prefix)->href, ns->href))
                        xmlNewNs(copia, ns->href, ns->prefix);
                // Inserting before the include keeps the definitions at the include's place among
                // the root's children.
                xmlAddPrevSibling(c, copia);
                xmlReconciliateNs(documento.doc(), copia);
            }
        }
        // Every xs:include is removed, whether its file was new or already seen.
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
        // An import without schemaLocation names only a namespace, so there is no file to check.
        if (ehXsd(c, "import") && !temAtributo(c, "schemaLocation"))
            continue;
        fs::path alvo = referenciaSegura(pasta, atributo(c, "schemaLocation"), nome);
        std::error_code ec;
        // Files already seen are skipped, which also ends cycles.
        if (!vistos.insert(fs::weakly_canonical(alvo, ec)).second)
            continue;
        Documento outro = leArquivoDeEsquema(alvo);
        verificaImportacoes(outro.raiz(), alvo.parent_path(), vistos, nivel + 1);
    }
}

void Esquema::Dados::indexa() {
    xmlNode *raiz = documento.raiz();
    // A missing targetNamespace gives "", which is also the namespace of unqualified instance
    // names.
    tns = atributo(raiz, "targetNamespace");
    elementosQualificados = atributo(raiz, "elementFormDefault") == "qualified";
    atributosQualificados = atributo(raiz, "attributeFormDefault") == "qualified";
    for (xmlNode *c : filhosElementos(raiz)) {
        // Top-level children without a name, such as xs:import, give "" and fall into no map; a
        // later definition with the same name replaces an earlier one.
        const std::string n = atributo(c, "name");
        if (ehXsd(c, "element"))
            globais[n] = c;
        else if (ehXsd(c, "complexType"))
            complexos[n] = c;
        else if (ehXsd(c, "simpleType"))
            simples[n] = c;
        else if (ehXsd(c, "group"))
            grupos[n] = c;
        else if (ehXsd(c, "attributeGroup"))
            gruposAtributos[n] = c;
        // One global element with a substitution group turns pruning off for the whole schema.
        if (ehXsd(c, "element") && temAtributo(c, "substitutionGroup"))
            semPoda = true;
    }
}

// Every local element declaration gets a global twin with the same type, so that an element standing
// where the local declaration applies can be validated on its own.
void Esquema::Dados::criaGemeos() {
    xmlNode *raiz = documento.raiz();
    std::vector<xmlNode *> locais;
    // The walk skips redefine, override and annotation subtrees. Elements directly under the root
    // are global, and an element without a name (one with ref) is not a declaration.
    std::function<void(xmlNode *)> busca = [&](xmlNode *n) {
        for (xmlNode *c : filhosElementos(n)) {
            if (ehXsd(c, "redefine") || ehXsd(c, "override") || ehXsd(c, "annotation"))
                continue;
            if (ehXsd(c, "element") && n != raiz && temAtributo(c, "name"))
                locais.push_back(c);
            busca(c);
        }
    };
    busca(raiz);
    int n = 0;
    for (xmlNode *local : locais) {
        // The twin is made in the root's namespace, which is the XSD namespace when the root is
        // xs:schema.
        xmlNode *gemeo = xmlNewDocNode(documento.doc(), raiz->ns, X("element"), nullptr);
        // Twins are numbered in document order: the first local declaration gets PrefixoGemeo
        // followed by "1", the second by "2".
        const std::string nomeGemeo = PrefixoGemeo + std::to_string(++n);
        xmlNewProp(gemeo, X("name"), X(nomeGemeo.c_str()));
        // Only attributes a global xs:element may carry are copied; minOccurs, maxOccurs, form and
        // name are left out.
        for (const char *a : {"type", "nillable", "default", "fixed", "block"})
            if (temAtributo(local, a))
                xmlNewProp(gemeo, X(a), X(atributo(local, a).c_str()));
        // Prefixes declared between the root and the local declaration stay in scope.
        for (xmlNode *p = local->parent; p && p != raiz; p = p->parent)
            for (xmlNs *ns = p->nsDef; ns; ns = ns->next)
                if (!xmlSearchNs(documento.doc(), gemeo, ns->prefix))
                    xmlNewNs(gemeo, ns->href, ns->prefix);
        for (xmlNs *ns = local->nsDef; ns; ns = ns->next)
            xmlNewNs(gemeo, ns->href, ns->prefix);
        // The inline type, if there is one, is copied in full so the twin has the same content
        // model.
        for (xmlNode *c : filhosElementos(local)) {
            // Identity constraints have schema-wide names; they are checked where the element stands.
            if (ehXsd(c, "unique") || ehXsd(c, "key") || ehXsd(c, "keyref"))
                continue;
            xmlAddChild(gemeo, xmlDocCopyNode(c, documento.doc(), 1));
        }
        // id values must be unique within the schema document, so they are removed from the twin
        // and from every copied descendant.
        std::function<void(xmlNode *)> semIds = [&](xmlNode *x) {
            xmlUnsetNsProp(x, nullptr, X("id"));
            for (xmlNode *c : filhosElementos(x))
                semIds(c);
        };
        semIds(gemeo);
        // The twin is appended last under the root, and xmlReconciliateNs reattaches the copied
        // nodes' namespace references to declarations in scope.
        xmlAddChild(raiz, gemeo);
        xmlReconciliateNs(documento.doc(), gemeo);
        gemeoDe[local] = gemeo;
    }
}

// With ref, the key is the referenced QName, and the target is the global declaration only when it
// is in the target namespace. Otherwise the key's namespace follows form or elementFormDefault:
// with namespace T and elementFormDefault "qualified", name="a" gives chave(T, "a"), while
// form="unqualified" gives chave("", "a").
void Esquema::Dados::adicionaFilho(xmlNode *e, Declaracao &d, bool obrigatorio) const {
    std::string k;
    xmlNode *alvo = e;
    if (temAtributo(e, "ref")) {
        auto [ns, local] = resolve(e, atributo(e, "ref"));
        k = chave(ns, local);
        alvo = ns == tns && globais.count(local) ? globais.at(local) : nullptr;
    } else {
        const std::string form = atributo(e, "form");
        bool qual = form.empty() ? elementosQualificados : form == "qualified";
        k = chave(qual ? tns : std::string(), atributo(e, "name"));
    }
    if (alvo)
        d.filhos[k] = alvo;
    else
        d.curinga = true; // a declaration of another namespace: its element is not checked here
    // A child is required only when its context is required and its own minOccurs is not written
    // as "0".
    if (obrigatorio && atributo(e, "minOccurs") != "0")
        d.obrigatorios.insert(k);
}

// Collects the child declarations of a content model. Members of a choice, or of a group with
// minOccurs "0", are never required; for example, in a sequence holding a choice of a or b,
// neither a nor b is added to obrigatorios.
void Esquema::Dados::coletaParticulas(xmlNode *grupo, Declaracao &d, bool obrigatorio, int nivel) const {
    // The depth limit guards against groups that refer to themselves.
    if (nivel > 64)
        return;
    const bool escolha = ehXsd(grupo, "choice");
    const bool minimoZero = atributo(grupo, "minOccurs") == "0";
    const bool obrig = obrigatorio && !escolha && !minimoZero;
    for (xmlNode *c : filhosElementos(grupo)) {
        if (ehXsd(c, "element"))
            adicionaFilho(c, d, obrig);
        else if (ehXsd(c, "sequence") || ehXsd(c, "choice") || ehXsd(c, "all"))
            coletaParticulas(c, d, obrig, nivel + 1);
        else if (ehXsd(c, "group")) {
            // Group references resolve only within the target namespace; a group that cannot be
            // found makes the parent accept any child.
            xmlNode *def = procura(grupos, c, atributo(c, "ref"));
            if (!def) {
                d.curinga = true;
                continue;
            }
            const bool obrigGrupo = obrig && atributo(c, "minOccurs") != "0";
            // Only the model group under the xs:group definition holds particles; other children,
            // such as annotation, are skipped.
            for (xmlNode *m : filhosElementos(def))
                if (ehXsd(m, "sequence") || ehXsd(m, "choice") || ehXsd(m, "all"))
                    coletaParticulas(m, d, obrigGrupo, nivel + 1);
        } else if (ehXsd(c, "any"))
            d.curinga = true;
    }
}

void Esquema::Dados::coletaAtributos(xmlNode *n, Declaracao &d, int nivel) const {
    if (nivel > 64)
        return;
    for (xmlNode *c : filhosElementos(n)) {
        if (ehXsd(c, "attribute")) {
            // A prohibited attribute is left out of the declared set, so its presence counts as
            // undeclared.
            if (atributo(c, "use") == "prohibited")
                continue;
            if (temAtributo(c, "ref")) {
                auto [ns, local] = resolve(c, atributo(c, "ref"));
                d.atributos.insert(chave(ns, local));
            } else {
                const std::string form = atributo(c, "form");
                bool qual = form.empty() ? atributosQualificados : form == "qualified";
                // A local attribute is qualified by its form, or else by attributeFormDefault, in
                // the same way as local elements.
                d.atributos.insert(chave(qual ? tns : std::string(), atributo(c, "name")));
            }
        } else if (ehXsd(c, "attributeGroup")) {
            // An attribute group that cannot be resolved lets any attribute through.
            if (xmlNode *def = procura(gruposAtributos, c, atributo(c, "ref")))
                coletaAtributos(def, d, nivel + 1);
            else
                d.qualquerAtributo = true;
        } else if (ehXsd(c, "anyAttribute"))
            d.qualquerAtributo = true;
    }
}

void Esquema::Dados::coletaTipoComplexo(xmlNode *ct, Declaracao &d, int nivel) const {
    // Beyond 32 levels of derivation the type is treated as open instead of followed further.
    if (nivel > 32) {
        d.conteudo = Declaracao::Conteudo::Aberto;
        return;
    }
    d.conteudo = Declaracao::Conteudo::Complexo;
    // Attributes and particles written directly in the complexType are collected first;
    // derivations below add to them.
    coletaAtributos(ct, d, 0);
    coletaParticulas(ct, d, true, 0);
    for (xmlNode *c : filhosElementos(ct)) {
        if (!ehXsd(c, "simpleContent") && !ehXsd(c, "complexContent"))
            continue;
        const bool conteudoSimples = ehXsd(c, "simpleContent");
        for (xmlNode *der : filhosElementos(c)) {
            if (!ehXsd(der, "extension") && !ehXsd(der, "restriction"))
                continue;
            auto [ns, base] = resolve(der, atributo(der, "base"));
            // Only complex bases in the target namespace are followed; any other base is either a
            // built-in type or one this code cannot see into.
            xmlNode *tipoBase = ns == tns && complexos.count(base) ? complexos.at(base) : nullptr;
            if (tipoBase) {
                // Attributes are inherited either way; content only by extension.
                Declaracao b;
                // The base is collected into its own Declaracao, so that what it contributes can
                // be filtered by the kind of derivation.
                coletaTipoComplexo(tipoBase, b, nivel + 1);
                d.atributos.insert(b.atributos.begin(), b.atributos.end());
                d.qualquerAtributo |= b.qualquerAtributo;
                if (ehXsd(der, "extension") && !conteudoSimples) {
                    d.filhos.insert(b.filhos.begin(), b.filhos.end());
                    d.obrigatorios.insert(b.obrigatorios.begin(), b.obrigatorios.end());
                    d.curinga |= b.curinga;
                    if (b.conteudo == Declaracao::Conteudo::Aberto)
                        d.conteudo = Declaracao::Conteudo::Aberto;
                }
            } else if (!conteudoSimples && !(ns == NsXsd && base == "anyType" && ehXsd(der, "restriction"))) {
                d.conteudo = Declaracao::Conteudo::Aberto; // a base this program cannot see into
            }
            coletaAtributos(der, d, 0);
            if (!conteudoSimples)
                coletaParticulas(der, d, true, 0);
        }
        // simpleContent makes the content Simples unless an earlier step already opened it.
        if (conteudoSimples && d.conteudo != Declaracao::Conteudo::Aberto)
            d.conteudo = Declaracao::Conteudo::Simples;
    }
}

const Declaracao &Esquema::Dados::declaracao(xmlNode *e) const {
    auto i = declaracoes.find(e);
    if (i != declaracoes.end())
        return *i->second;
    auto d = std::make_unique<Declaracao>();
    d->no = e;
    auto g = gemeoDe.find(e);
    d->local = g != gemeoDe.end();
    // A local declaration is validated under its twin's generated name, a global one under its own
    // name.
    d->nomeValidacao = d->local ? atributo(g->second, "name") : atributo(e, "name");
    if (d->local) {
        const std::string form = atributo(e, "form");
        d->qualificado = form.empty() ? elementosQualificados : form == "qualified";
    }
    // Among XSD built-ins, only anyType is open; every other built-in is simple. A type in another
    // namespace leaves the content Aberto.
    if (temAtributo(e, "type")) {
        auto [ns, local] = resolve(e, atributo(e, "type"));
        if (ns == NsXsd)
            d->conteudo = local == "anyType" ? Declaracao::Conteudo::Aberto : Declaracao::Conteudo::Simples;
        else if (ns == tns && complexos.count(local))
            coletaTipoComplexo(complexos.at(local), *d, 0);
        else if (ns == tns && simples.count(local))
            d->conteudo = Declaracao::Conteudo::Simples;
    } else {
        // With no type attribute, the inline type decides; with neither, the content stays Aberto.
        for (xmlNode *c : filhosElementos(e)) {
            if (ehXsd(c, "complexType"))
                coletaTipoComplexo(c, *d, 0);
            else if (ehXsd(c, "simpleType"))
                d->conteudo = Declaracao::Conteudo::Simples;
        }
    }
    // The entry is stored in the cache, and the reference returned stays valid for the life of
    // Dados.
    return *declaracoes.emplace(e, std::move(d)).first->second;
}

Esquema::Esquema(const std::string &caminho) : d_(std::make_unique<Dados>()) {
    // inicializa runs before any libxml2 parsing in carrega.
    inicializa();
    d_->carrega(fs::path(caminho));
}

Esquema::~Esquema() = default;

std::string Esquema::valida(const Documento &doc) const {
    std::vector<std::string> lista;
    // A document that failed to parse yields an empty report; otherwise every message ValidarNos
    // collects is joined with newlines.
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
    // A null element, or one outside any document, gives "".
    if (!elemento || !elemento->doc)
        return {};
    // Each call copies and classifies the whole document again, so asking about many elements is
    // cheaper through one ValidacaoPorElemento.
    ValidacaoPorElemento v(*this, elemento->doc);
    return v.motivo(elemento);
}

// ---------------------------------------------------------------------------------------------------------
// Element by element

namespace {

struct ErroBruto {
    // The error's node is mapped back to the caller's document, so lines and values come from the
    // original.
    xmlNode *no = nullptr; // element of the original document
    int codigo = 0;
    std::string mensagem;
    std::string str1, str2;
};

enum class Situacao {
    Declarado,           // validated against its declaration
    NaoDeclarado,        // the schema does not declare it where it stands (or it is under such a node)
    Desconhecido,        // under a declaration whose content the schema leaves open
    RaizNaoDeclarada,    // the root, without a global declaration
    SobRaizNaoDeclarada, // under such a root
};

struct Info {
    // Null when the element was pruned from the copy, or when it sits under a pruned element.
    xmlNode *copia = nullptr;
    const Declaracao *decl = nullptr;
    Situacao situacao = Situacao::Declarado;
    bool atributosNaoDeclarados = false;
    // validado: libxml2 ran on it, or it was taken as valid through its parent; pronto: motivo is
    // already computed.
    bool validado = false, valido = false, pronto = false;
    std::vector<ErroBruto> erros;
    std::string motivo;
};

std::string mostraValor(std::string v) {
    for (char &c : v)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    // Control bytes become spaces. A value over 80 bytes is cut to 77 bytes, or fewer so as not to
    // split a UTF-8 character, and "..." is added; for example, a 100-byte ASCII value becomes 80
    // characters.
    if (v.size() > 80) {
        size_t corte = 77;
        while (corte > 0 && (static_cast<unsigned char>(v[corte]) & 0xC0) == 0x80)
            --corte;
        v = v.substr(0, corte) + "...";
    }
    return v;
}

std::string entreAspas(const std::string &s, size_t de, size_t *fim = nullptr) {
    // Returns the text between the first pair of single quotes from 'de' on, and sets fim just
    // past the closing quote; on "Element 'x': y" it gives "x" with fim 10. Without a pair it
    // gives "".
    size_t a = s.find('\'', de);
    if (a == std::string::npos)
        return {};
    size_t b = s.find('\'', a + 1);
    if (b == std::string::npos)
        return {};
    if (fim)
        *fim = b + 1;
    return s.substr(a + 1, b - a - 1);
}

// The names inside "( a, b, c )" of libxml2's "Expected is ..." text.
std::vector<std::string> esperados(const std::string &m) {
    std::vector<std::string> r;
    size_t a = m.find("Expected is");
    if (a == std::string::npos)
        return r;
    a = m.find('(', a);
    // The closing parenthesis is searched for after the opening one.
    size_t b = m.find(')', a == std::string::npos ? a : a + 1);
    if (a == std::string::npos || b == std::string::npos)
        return r;
    std::string lista = m.substr(a + 1, b - a - 1);
    size_t p = 0;
    while (p < lista.size()) {
        size_t v = lista.find(',', p);
        std::string n = lista.substr(p, v == std::string::npos ? std::string::npos : v - p);
        while (!n.empty() && n.front() == ' ')
            n.erase(0, 1);
        while (!n.empty() && n.back() == ' ')
            n.pop_back();
        // Names of another namespace come as "{ns}name".
        if (!n.empty() && n.front() == '{' && n.find('}') != std::string::npos)
            n = n.substr(n.find('}') + 1);
        // Example: "Expected is ( a, {ns}b, ##other{ns}* )" gives ["a", "b"]; the namespace in
        // braces is dropped, and wildcard entries containing "##" are skipped.
        if (!n.empty() && n != "##other" && n.find("##") == std::string::npos)
            r.push_back(n);
        if (v == std::string::npos)
            break;
        p = v + 1;
    }
    return r;
}

std::string lista(const std::vector<std::string> &nomes) {
    std::string r;
    for (size_t i = 0; i < nomes.size(); ++i)
        r += (i == 0 ? "" : i + 1 == nomes.size() ? " ou " : ", ") + ("'" + nomes[i] + "'");
    return r;
}

bool tipoNumerico(const std::string &t) {
    static const std::set<std::string> numericos = {"decimal",
                                                    "integer",
                                                    "int",
                                                    "long",
                                                    "short",
                                                    "byte",
                                                    "unsignedInt",
                                                    "unsignedLong",
                                                    "unsignedShort",
                                                    "unsignedByte",
                                                    "positiveInteger",
                                                    "negativeInteger",
                                                    "nonNegativeInteger",
                                                    "nonPositiveInteger",
                                                    "float",
                                                    "double"};
    // Any prefix is dropped, so "xs:int" and "int" both count as numeric.
    std::string local = t.substr(t.find(':') == std::string::npos ? 0 : t.find(':') + 1);
    return numericos.count(local) > 0;
}

} // namespace

struct ValidacaoPorElemento::Estado {
    const Esquema::Dados &esquema;
    // A private deep copy owned by Estado and freed in the destructor; pruning and renaming touch
    // only it.
    xmlDoc *copia = nullptr;
    xmlNode *raizOriginal = nullptr;
    xmlNs *nsAlvo = nullptr; // on the copy's root: the target namespace given to unqualified locals
    xmlSchemaValidCtxt *ctx = nullptr;
    std::unordered_map<xmlNode *, Info> info;
    std::vector<ErroBruto> coletados;
    // The original element being validated; errors whose node cannot be mapped are charged to it.
    xmlNode *raizDaVez = nullptr;
    std::string nemNem; // the one reason of every undeclared node of this document
    std::string primeiroNaoDeclarado;
    // Counts every undeclared element and attribute, but only the first gets a description.
    int naoDeclarados = 0;
    const std::string vazio;

    explicit Estado(const Esquema::Dados &e) : esquema(e) {}
    ~Estado() {
        if (ctx)
            xmlSchemaFreeValidCtxt(ctx);
        if (copia)
            xmlFreeDoc(copia);
    }

    void visita(xmlNode *o, xmlNode *c, const Info *pai);
    void marcaNaoDeclarado(const std::string &descricao) {
        if (naoDeclarados++ == 0)
            primeiroNaoDeclarado = descricao;
    }
    void roda(xmlNode *o, Info &i);
    const std::string &motivo(xmlNode *o);
    std::string traduz(const ErroBruto &e) const;
    std::string assunto(xmlNode *o, const std::string &atributo) const;

    static void coleta(void *ctx, xmlError *e) {
        auto *est = static_cast<Estado *>(ctx);
        if (!e || e->level < XML_ERR_ERROR)
            return;
        ErroBruto b;
        // Errors on attributes and on text are charged to the element that holds them; _private on
        // the copy points back to the original.
        xmlNode *n = static_cast<xmlNode *>(e->node);
        if (n && n->type == XML_ATTRIBUTE_NODE)
            n = n->parent;
        while (n && n->type != XML_ELEMENT_NODE)
            n = n->parent;
        b.no = n && n->_private ? static_cast<xmlNode *>(n->_private) : est->raizDaVez;
        b.codigo = e->code;
        // libxml2 can report with a null message, so an empty text is used instead.
        b.mensagem = aparaMensagem(e->message ? e->message : "");
        b.str1 = e->str1 ? e->str1 : "";
        b.str2 = e->str2 ? e->str2 : "";
        est->coletados.push_back(std::move(b));
    }
};

std::string ValidacaoPorElemento::Estado::assunto(xmlNode *o, const std::string &atributo) const {
    const std::string linha = " (linha " + std::to_string(xmlGetLineNo(o)) + ")";
    if (!atributo.empty())
        return "Atributo '" + atributo + "' de '" + S(o->name) + "'" + linha;
    return "Elemento '" + S(o->name) + "'" + linha;
}

void ValidacaoPorElemento::Estado::visita(xmlNode *o, xmlNode *c, const Info *pai) {
    Info i;
    i.copia = c;
    // The root is declared only when a global declaration matches both its local name and the
    // target namespace.
    if (!pai) {
        auto [ns, local] = std::pair(o->ns ? S(o->ns->href) : std::string(), S(o->name));
        auto g = esquema.globais.find(local);
        if (ns == esquema.tns && g != esquema.globais.end()) {
            i.decl = &esquema.declaracao(g->second);
            i.situacao = Situacao::Declarado;
        } else
            i.situacao = Situacao::RaizNaoDeclarada;
    } else if (pai->situacao == Situacao::NaoDeclarado) {
        // Everything under an undeclared element is undeclared too, and has no copy, since the
        // copy's subtree was freed.
        i.situacao = Situacao::NaoDeclarado;
    } else if (pai->situacao == Situacao::RaizNaoDeclarada ||
               pai->situacao == Situacao::SobRaizNaoDeclarada) {
        i.situacao = Situacao::SobRaizNaoDeclarada;
    } else if (pai->situacao == Situacao::Desconhecido || !pai->decl) {
        i.situacao = Situacao::Desconhecido;
    } else {
        const Declaracao &dp = *pai->decl;
        auto f = dp.filhos.find(chaveDe(o));
        if (f != dp.filhos.end()) {
            i.decl = &esquema.declaracao(f->second);
        } else if (dp.conteudo == Declaracao::Conteudo::Complexo && !dp.curinga && !esquema.semPoda) {
            i.situacao = Situacao::NaoDeclarado;
            marcaNaoDeclarado("'" + S(o->name) + "' (linha " + std::to_string(xmlGetLineNo(o)) + ")");
            if (c) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
                // Clearing c leaves the child walk below with no copies, so every descendant is
                // also classified without one.
                c = i.copia = nullptr;
            }
        } else {
            // Open content: a child with a global declaration is checked by it; anything else is left
            // to the parent's own validation.
            auto g = esquema.globais.find(S(o->name));
            const std::string ns = o->ns ? S(o->ns->href) : std::string();
            if (ns == esquema.tns && g != esquema.globais.end())
                i.decl = &esquema.declaracao(g->second);
            else
                i.situacao = Situacao::Desconhecido;
        }
    }
    // Attributes are checked only against a declaration that is closed to them. Attributes in the
    // xsi and xml namespaces always pass, and each undeclared one is also removed from the copy.
    if (i.situacao == Situacao::Declarado && i.decl && !i.decl->qualquerAtributo &&
        i.decl->conteudo != Declaracao::Conteudo::Aberto) {
        for (xmlAttr *a = o->properties; a; a = a->next) {
            const std::string ns = a->ns ? S(a->ns->href) : std::string();
            if (ns == NsXsi || ns == NsXml || i.decl->atributos.count(chaveDe(a)))
                continue;
            i.atributosNaoDeclarados = true;
            marcaNaoDeclarado("o atributo '" + S(a->name) + "' de '" + S(o->name) + "' (linha " +
                              std::to_string(xmlGetLineNo(o)) + ")");
            if (c)
                if (xmlAttr *ca = xmlHasNsProp(c, a->name, a->ns ? a->ns->href : nullptr))
                    xmlRemoveProp(ca);
        }
    }
    if (c)
        c->_private = o;
    // References into an unordered_map stay valid across inserts, so the children can keep a
    // pointer to this Info while the recursion adds more.
    Info &guardado = info[o] = std::move(i);
    // Children in step: the copy has the same children until one is removed above (whole subtrees).
    xmlNode *cc = c ? c->children : nullptr;
    for (xmlNode *oc = o->children; oc; oc = oc->next) {
        // The next copy sibling is taken before recursing, because the call may unlink and free
        // cc.
        xmlNode *proxima = cc ? cc->next : nullptr;
        if (oc->type == XML_ELEMENT_NODE)
            visita(oc, cc, &guardado);
        cc = proxima;
    }
}

void ValidacaoPorElemento::Estado::roda(xmlNode *o, Info &i) {
    i.validado = true;
    xmlNode *c = i.copia;
    if (!c) {
        // With no copy there is nothing to run, so the element counts as valid.
        i.valido = true;
        return;
    }
    const xmlChar *nome = c->name;
    xmlNs *ns = c->ns;
    // A local element is briefly given its twin's name, and the target namespace through nsAlvo,
    // so that libxml2 finds a global declaration for it; both are restored right after the call.
    if (i.decl->local) {
        c->name = X(i.decl->nomeValidacao.c_str());
        c->ns = !esquema.tns.empty() ? nsAlvo : nullptr;
    }
    // The shared buffer is cleared before and after each run, so errors of one element never reach
    // another.
    coletados.clear();
    raizDaVez = o;
    const int r = xmlSchemaValidateOneElement(ctx, c);
    c->name = nome;
    c->ns = ns;
    i.erros = std::move(coletados);
    coletados.clear();
    // A nonzero result with no reported message still makes the element invalid; a negative result
    // is an internal failure.
    if (r != 0 && i.erros.empty()) {
        ErroBruto b;
        b.no = o;
        b.codigo = r;
        b.mensagem = r < 0 ? "falha interna do validador" : "inválido";
        i.erros.push_back(b);
    }
    i.valido = i.erros.empty();
}

const std::string &ValidacaoPorElemento::Estado::motivo(xmlNode *o) {
    auto it = info.find(o);
    // An element that was never visited (outside this document, or not an element) gets the shared
    // empty string.
    if (it == info.end())
        return vazio;
    Info &i = it->second;
    if (i.pronto)
        return i.motivo;
    i.pronto = true;
    switch (i.situacao) {
    case Situacao::NaoDeclarado:
        i.motivo = nemNem;
        break;
    case Situacao::SobRaizNaoDeclarada:
        break;
    case Situacao::RaizNaoDeclarada:
        i.motivo = "O elemento raiz '" + S(o->name) + "' (linha " + std::to_string(xmlGetLineNo(o)) +
                   ") não é declarado no esquema " + esquema.nome + ".";
        break;
    // Only the first validated ancestor found is searched: its first error that lies on this
    // element or under it is translated, and if there is none, the reason stays empty.
    case Situacao::Desconhecido: {
        // The first error, inside this subtree, of the nearest ancestor that was validated.
        for (xmlNode *a = o->parent; a && a->type == XML_ELEMENT_NODE; a = a->parent) {
            auto ia = info.find(a);
            if (ia == info.end() || !ia->second.validado)
                continue;
            for (const ErroBruto &e : ia->second.erros)
                for (xmlNode *n = e.no; n && n->type == XML_ELEMENT_NODE; n = n->parent)
                    if (n == o) {
                        i.motivo = traduz(e);
                        return i.motivo;
                    }
            break;
        }
        break;
    }
    case Situacao::Declarado: {
        // The parent's reason is worked out first, recursively up to the root. A declared parent
        // that validated cleanly spares this element its own libxml2 run.
        xmlNode *pai = o->parent && o->parent->type == XML_ELEMENT_NODE ? o->parent : nullptr;
        bool paiValido = false;
        if (pai) {
            auto ip = info.find(pai);
            if (ip != info.end() && ip->second.situacao == Situacao::Declarado) {
                motivo(pai);
                paiValido = ip->second.validado && ip->second.valido;
            }
        }
        if (paiValido) {
            // Valid where it stands, so valid on its own.
            i.validado = i.valido = true;
        } else
            roda(o, i);
        if (!i.erros.empty())
            i.motivo = traduz(i.erros.front());
        else if (i.atributosNaoDeclarados)
            i.motivo = nemNem;
        break;
    }
    }
    return i.motivo;
}

std::string ValidacaoPorElemento::Estado::traduz(const ErroBruto &e) const {
    xmlNode *o = e.no ? e.no : raizOriginal;
    const std::string &m = e.mensagem;
    // libxml2 writes "Element 'x': ..." or "Element 'x', attribute 'a': ...".
    std::string atrib;
    std::string corpo = m;
    // Example: "Element 'a', attribute 'b': x" sets atrib to "b" and corpo to "x"; a message
    // without the prefix stays whole.
    if (m.rfind("Element '", 0) == 0) {
        size_t fim = 0;
        entreAspas(m, 0, &fim);
        // Thirteen characters is exactly the length of ", attribute '".
        if (m.compare(fim, 13, ", attribute '") == 0)
            atrib = entreAspas(m, fim, &fim);
        if (m.compare(fim, 2, ": ") == 0)
            corpo = m.substr(fim + 2);
    }
    const std::string quem = assunto(o, atrib);
    // Reads the value from the original node; length errors need it because str1 holds the length,
    // not the value.
    auto valorDoNo = [&]() {
        if (!atrib.empty()) {
            xmlChar *v = xmlGetProp(o, X(atrib.c_str()));
            std::string r = S(v);
            xmlFree(v);
            return r;
        }
        xmlChar *v = xmlNodeGetContent(o);
        std::string r = S(v);
        xmlFree(v);
        return r;
    };
    // For most codes below, str1 is the value that was refused and str2 the limit or facet.
    const std::string valor = "'" + mostraValor(e.str1) + "'";
    switch (e.codigo) {
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return quem + ": o valor " + valor + " não atende ao formato exigido (" + e.str2 + ").";
    case XML_SCHEMAV_CVC_ENUMERATION_VALID: {
        std::string conjunto;
        // The permitted set is taken from between the braces of libxml2's message, with the quotes
        // removed.
        size_t a = m.find('{'), b = m.rfind('}');
        if (a != std::string::npos && b != std::string::npos && b > a)
            for (char ch : m.substr(a + 1, b - a - 1))
                if (ch != '\'')
                    conjunto += ch;
        return quem + ": o valor " + valor + " não é um dos valores permitidos (" + conjunto + ").";
    }
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID: {
        // str1 is the value's length, so "1" takes the singular form.
        const std::string tamanho = e.str1 == "1" ? "1 caractere" : e.str1 + " caracteres";
        const std::string limite = e.codigo == XML_SCHEMAV_CVC_LENGTH_VALID      ? "deve ter exatamente "
                                   : e.codigo == XML_SCHEMAV_CVC_MINLENGTH_VALID ? "o mínimo é "
                                                                                 : "o máximo é ";
        return quem + ": o valor '" + mostraValor(valorDoNo()) + "' tem " + tamanho + "; " + limite + e.str2 +
               ".";
    }
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
        return quem + ": o valor " + valor + " é menor que o mínimo permitido (" + e.str2 + ").";
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
        return quem + ": o valor " + valor + " é maior que o máximo permitido (" + e.str2 + ").";
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
        return quem + ": o valor " + valor + " deve ser maior que " + e.str2 + ".";
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return quem + ": o valor " + valor + " deve ser menor que " + e.str2 + ".";
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
        return quem + ": o valor " + valor + " tem mais dígitos que os " + e.str2 + " permitidos.";
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return quem + ": o valor " + valor + " tem mais casas decimais que as " + e.str2 + " permitidas.";
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3: {
        // The value and the type are read from the message text, because this code does not use
        // str1 for them.
        size_t fim = 0;
        const std::string v = entreAspas(corpo, 0, &fim);
        size_t t = corpo.find("type '");
        const std::string tipo = t == std::string::npos ? std::string() : entreAspas(corpo, t);
        if (tipoNumerico(tipo))
            return quem + ": o valor '" + mostraValor(v) + "' não é um número válido (" + tipo + ").";
        return quem + ": o valor '" + mostraValor(v) + "' não é válido para o tipo '" + tipo + "'.";
    }
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        // The subject is the element, since the attribute it names is absent.
        return assunto(o, {}) + ": falta o atributo obrigatório '" + e.str1 + "'.";
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return quem + " não é permitido.";
    case XML_SCHEMAV_CVC_IDC:
        if (corpo.rfind("Duplicate key-sequence", 0) == 0) {
            std::string v;
            size_t a = corpo.find('['), b = corpo.find(']');
            if (a != std::string::npos && b != std::string::npos)
                v = corpo.substr(a + 1, b - a - 1);
            size_t r = corpo.find("identity-constraint");
            const std::string restricao = r == std::string::npos ? std::string() : entreAspas(corpo, r);
            return quem + ": valor " + v + " repetido; deve ser único (" + restricao + ").";
        }
        // Any other identity-constraint message falls through to the raw text.
        break;
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4: {
        // Those of 'nomes' that the declaration of element 'e' requires, in either namespace.
        auto obrigatoriosEntre = [&](xmlNode *e, const std::vector<std::string> &nomes) {
            std::vector<std::string> r;
            const Info *i = e && info.count(e) ? &info.at(e) : nullptr;
            if (i && i->decl)
                for (const auto &n : nomes)
                    if (i->decl->obrigatorios.count(chave(std::string(), n)) ||
                        i->decl->obrigatorios.count(chave(esquema.tns, n)))
                        r.push_back(n);
            return r;
        };
        if (corpo.rfind("Missing child element", 0) == 0) {
            auto nomes = esperados(corpo);
            const std::vector<std::string> obrig = obrigatoriosEntre(o, nomes);
            // Example: expected (a, b), where only a is required, gives "falta o elemento 'a'";
            // two names with none required give the list.
            if (obrig.size() == 1 || nomes.size() == 1)
                return quem + ": falta o elemento '" + (obrig.size() == 1 ? obrig[0] : nomes[0]) + "'.";
            return quem + ": falta um dos elementos " + lista(nomes) + ".";
        }
        if (corpo.rfind("This element is not expected", 0) == 0) {
            xmlNode *pai = o->parent && o->parent->type == XML_ELEMENT_NODE ? o->parent : nullptr;
            const std::string nomePai = pai ? S(pai->name) : std::string();
            auto nomes = esperados(corpo);
            // The same element once more than its parent allows.
            xmlNode *ant = o->prev;
            while (ant && ant->type != XML_ELEMENT_NODE)
                ant = ant->prev;
            // The same name and namespace as the previous element sibling means one occurrence too
            // many.
            if (ant && xmlStrEqual(ant->name, o->name) && chaveDe(ant) == chaveDe(o))
                return quem + ": '" + nomePai + "' não admite mais ocorrências de '" + S(o->name) + "'" +
                       (nomes.empty() ? std::string(".") : "; esperado " + lista(nomes) + ".");
            if (nomes.empty())
                return quem + " não é esperado neste ponto de '" + nomePai +
                       "' (fora de ordem ou em excesso).";
            // Something required is missing before it, unless what is expected comes later on.
            const std::vector<std::string> obrig = obrigatoriosEntre(pai, nomes);
            bool adiante = false;
            // If an expected name appears among the later siblings, the problem is order, not a
            // missing element.
            for (xmlNode *s = o->next; s; s = s->next)
                for (const auto &n : nomes)
                    if (s->type == XML_ELEMENT_NODE && S(s->name) == n)
                        adiante = true;
            if (!adiante && !obrig.empty())
                return assunto(pai ? pai : o, {}) + ": falta o elemento " + lista(obrig) + " antes de '" +
                       S(o->name) + "' (linha " + std::to_string(xmlGetLineNo(o)) + ").";
            return quem + " fora de ordem em '" + nomePai + "'; esperado neste ponto " + lista(nomes) + ".";
        }
        if (corpo.find("Character content other than whitespace is not allowed") != std::string::npos)
            return quem + ": não pode conter texto, só elementos.";
        if (corpo.find("Element content is not allowed") != std::string::npos)
            return quem + ": não pode conter elementos, só texto.";
        if (corpo.find("content type is empty") != std::string::npos)
            return quem + ": deve ser vazio.";
        break;
    }
    default:
        break;
    }
    // Codes not reworded above give libxml2's own message with the original line.
    return "Linha " + std::to_string(xmlGetLineNo(o)) + ": " + m;
}

ValidacaoPorElemento::ValidacaoPorElemento(const Esquema &esquema, xmlDoc *doc)
    : e_(std::make_unique<Estado>(*esquema.d_)) {
    // An empty document leaves Estado empty, so motivo returns the empty reason for every node.
    if (!doc || !xmlDocGetRootElement(doc))
        return;
    e_->raizOriginal = xmlDocGetRootElement(doc);
    // Validation runs on a copy, so pruning and renaming never change the caller's document.
    e_->copia = xmlCopyDoc(doc, 1);
    if (!e_->copia)
        throw ErroXml("Memória insuficiente para validar o documento.");
    xmlNode *raizCopia = xmlDocGetRootElement(e_->copia);
    // The copy's root gets a prefix for the target namespace, which roda lends to local elements
    // while they pass as their twins.
    if (!e_->esquema.tns.empty())
        e_->nsAlvo = xmlNewNs(raizCopia, X(e_->esquema.tns.c_str()), X("_qv_alvo"));
    e_->visita(e_->raizOriginal, raizCopia, nullptr);
    // Built once for the document; for example, three undeclared nodes give the first one's
    // description followed by " e mais 2 nós.".
    if (e_->naoDeclarados > 0)
        e_->nemNem = std::string(NemValidoNemInvalido) +
                     " porque o esquema não o declara: " + e_->primeiroNaoDeclarado +
                     (e_->naoDeclarados > 1 ? " e mais " + std::to_string(e_->naoDeclarados - 1) + " nós."
                                            : std::string("."));
    // One validation context serves every roda call made through this object.
    e_->ctx = xmlSchemaNewValidCtxt(e_->esquema.schema);
    if (!e_->ctx)
        throw ErroXml("Memória insuficiente para validar o documento.");
    // Errors go to coleta with this Estado, which charges each one to the element being validated.
    xmlSchemaSetValidStructuredErrors(e_->ctx, &Estado::coleta, e_.get());
}

ValidacaoPorElemento::~ValidacaoPorElemento() = default;

const std::string &ValidacaoPorElemento::motivo(xmlNode *elemento) {
    return e_->motivo(elemento);
}

} // namespace xmlutil
