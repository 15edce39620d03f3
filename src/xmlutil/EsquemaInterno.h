// What the schema files share among themselves: the declaration index of a loaded schema and the state of
// an element-by-element check. Not part of the XML layer's interface.
#pragma once

#include "xmlutil/Esquema.h"

#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace xmlutil {

namespace esquema {

inline const xmlChar *X(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}
inline std::string S(const xmlChar *s) {
    return s ? reinterpret_cast<const char *>(s) : std::string();
}

inline constexpr const char *NsXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char *NsXsi = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char *NsXml = "http://www.w3.org/XML/1998/namespace";

// Prefix of the global twins given to local declarations, so that a local element can be validated on
// its own. Not a name any schema of ours uses.
inline constexpr const char *PrefixoGemeo = "_qv_local_";

inline bool ehXsd(const xmlNode *n, const char *local = nullptr) {
    return n && n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, X(NsXsd)) &&
           (!local || xmlStrEqual(n->name, X(local)));
}

inline std::string atributo(xmlNode *n, const char *nome) {
    xmlChar *v = xmlGetNoNsProp(n, X(nome));
    std::string r = S(v);
    xmlFree(v);
    return r;
}

inline bool temAtributo(xmlNode *n, const char *nome) {
    return xmlHasNsProp(n, X(nome), nullptr) != nullptr;
}

// Key of a name in a namespace ("" when none).
inline std::string chave(const std::string &ns, const std::string &local) {
    return ns + '\x1f' + local;
}

inline std::string chaveDe(xmlNode *instancia) {
    return chave(instancia->ns ? S(instancia->ns->href) : std::string(), S(instancia->name));
}

inline std::string chaveDe(xmlAttr *a) {
    return chave(a->ns ? S(a->ns->href) : std::string(), S(a->name));
}

} // namespace esquema

using namespace esquema;

// One element declaration of the schema and what it allows.
struct Declaracao {
    xmlNode *no = nullptr;     // the xs:element
    std::string nomeValidacao; // the global name that validates it on its own
    bool local = false;        // validated through its global twin
    bool qualificado = false;  // the twin lives in the target namespace, the instance element too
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
    mutable std::unordered_map<xmlNode *, std::unique_ptr<Declaracao>> declaracoes;

    ~Dados() {
        if (schema)
            xmlSchemaFree(schema);
    }

    void carrega(const std::filesystem::path &caminho);
    void incorporaInclusoes(xmlNode *raiz, const std::filesystem::path &pasta,
                            std::set<std::filesystem::path> &vistos, int nivel);
    void verificaImportacoes(xmlNode *raiz, const std::filesystem::path &pasta,
                             std::set<std::filesystem::path> &vistos, int nivel);
    void indexa();
    void criaGemeos();

    // Resolves a QName written in the schema against the namespaces in scope at 'contexto'.
    std::pair<std::string, std::string> resolve(xmlNode *contexto, const std::string &qname) const {
        auto p = qname.find(':');
        std::string prefixo = p == std::string::npos ? std::string() : qname.substr(0, p);
        std::string local = p == std::string::npos ? qname : qname.substr(p + 1);
        xmlNs *ns = xmlSearchNs(contexto->doc, contexto, prefixo.empty() ? nullptr : X(prefixo.c_str()));
        return {ns ? S(ns->href) : std::string(), local};
    }
    xmlNode *procura(const std::unordered_map<std::string, xmlNode *> &m, xmlNode *contexto,
                     const std::string &qname) const {
        auto [ns, local] = resolve(contexto, qname);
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

struct ErroBruto {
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
    xmlNode *copia = nullptr;
    const Declaracao *decl = nullptr;
    Situacao situacao = Situacao::Declarado;
    bool atributosNaoDeclarados = false;
    bool validado = false, valido = false, pronto = false;
    std::vector<ErroBruto> erros;
    std::string motivo;
};

struct ValidacaoPorElemento::Estado {
    const Esquema::Dados &esquema;
    xmlDoc *copia = nullptr;
    xmlNode *raizOriginal = nullptr;
    xmlNs *nsAlvo = nullptr; // on the copy's root: the target namespace given to unqualified locals
    xmlSchemaValidCtxt *ctx = nullptr;
    std::unordered_map<xmlNode *, Info> info;
    std::vector<ErroBruto> coletados;
    xmlNode *raizDaVez = nullptr;
    std::string nemNem; // the one reason of every undeclared node of this document
    std::string primeiroNaoDeclarado;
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
    // The reason in Portuguese (EsquemaMotivos.cpp).
    std::string traduz(const ErroBruto &e) const;
    std::string assunto(xmlNode *o, const std::string &atributo) const;

    static void coleta(void *ctx, xmlError *e) {
        auto *est = static_cast<Estado *>(ctx);
        if (!e || e->level < XML_ERR_ERROR)
            return;
        ErroBruto b;
        xmlNode *n = static_cast<xmlNode *>(e->node);
        if (n && n->type == XML_ATTRIBUTE_NODE)
            n = n->parent;
        while (n && n->type != XML_ELEMENT_NODE)
            n = n->parent;
        b.no = n && n->_private ? static_cast<xmlNode *>(n->_private) : est->raizDaVez;
        b.codigo = e->code;
        b.mensagem = aparaMensagem(e->message ? e->message : "");
        b.str1 = e->str1 ? e->str1 : "";
        b.str2 = e->str2 ? e->str2 : "";
        est->coletados.push_back(std::move(b));
    }
};

} // namespace xmlutil
