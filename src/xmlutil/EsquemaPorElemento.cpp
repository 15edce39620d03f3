// A document checked element by element: each element against the declaration that applies where it
// stands, on a copy of the document, each element validated at most once.
#include "xmlutil/EsquemaInterno.h"

namespace xmlutil {

// Builds the subject of a reason: "Atributo 'a' de 'x' (linha n)" when an attribute is named,
// otherwise "Elemento 'x' (linha n)". n is the line libxml2 records for o.
std::string ValidacaoPorElemento::Estado::assunto(xmlNode *o, const std::string &atributo) const {
    const std::string linha = " (linha " + std::to_string(xmlGetLineNo(o)) + ")";
    if (!atributo.empty())
        return "Atributo '" + atributo + "' de '" + S(o->name) + "'" + linha;
    return "Elemento '" + S(o->name) + "'" + linha;
}

// Walks the original tree and its copy in step. For each original element it stores an Info
// holding the element's copy, its declaration and its Situacao. pai is the parent's stored Info,
// or null for the root.
void ValidacaoPorElemento::Estado::visita(xmlNode *o, xmlNode *c, const Info *pai) {
    Info i;
    i.copia = c;
    // The root counts as declared only when its namespace equals the target namespace and its name
    // is a global declaration.
    if (!pai) {
        auto [ns, local] = std::pair(o->ns ? S(o->ns->href) : std::string(), S(o->name));
        auto g = esquema.globais.find(local);
        if (ns == esquema.tns && g != esquema.globais.end()) {
            i.decl = &esquema.declaracao(g->second);
            i.situacao = Situacao::Declarado;
        } else
            i.situacao = Situacao::RaizNaoDeclarada;
    } else if (pai->situacao == Situacao::NaoDeclarado) {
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
            // Freeing the copy's subtree leaves every descendant with a null copy, so cc below
            // starts as null for them.
            if (c) {
                xmlUnlinkNode(c);
                xmlFreeNode(c);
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
    // Each attribute that is not declared and not in the xsi or xml namespace is recorded and
    // removed from the copy. The element's own validation then does not fail on it, and the reason
    // comes from nemNem instead.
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
    // Links each node of the copy back to its original.
    if (c)
        c->_private = o;
    // The Info is stored before the children are visited, because each child receives its address
    // as its parent's Info.
    Info &guardado = info[o] = std::move(i);
    // Children in step: the copy has the same children until one is removed above (whole subtrees).
    xmlNode *cc = c ? c->children : nullptr;
    for (xmlNode *oc = o->children; oc; oc = oc->next) {
        // The next copy sibling is taken before the visit, since the visit can unlink and free cc.
        xmlNode *proxima = cc ? cc->next : nullptr;
        if (oc->type == XML_ELEMENT_NODE)
            visita(oc, cc, &guardado);
        cc = proxima;
    }
}

// Validates the element's copy on its own with libxml2 and keeps the errors collected during the
// call. An element whose copy was removed counts as valid.
void ValidacaoPorElemento::Estado::roda(xmlNode *o, Info &i) {
    i.validado = true;
    xmlNode *c = i.copia;
    if (!c) {
        i.valido = true;
        return;
    }
    const xmlChar *nome = c->name;
    xmlNs *ns = c->ns;
    // A locally declared element is renamed for the call to the name its declaration validates
    // under, in the target namespace (or no namespace). The original name and namespace are
    // restored right after.
    if (i.decl->local) {
        c->name = X(i.decl->nomeValidacao.c_str());
        c->ns = !esquema.tns.empty() ? nsAlvo : nullptr;
    }
    // coletados receives the errors libxml2 reports during this one call, and raizDaVez names the
    // original element they belong to.
    coletados.clear();
    raizDaVez = o;
    const int r = xmlSchemaValidateOneElement(ctx, c);
    c->name = nome;
    c->ns = ns;
    i.erros = std::move(coletados);
    coletados.clear();
    // A nonzero result with no error reported still records one error, so the element is not
    // counted as valid. A negative result is an internal failure of the validator.
    if (r != 0 && i.erros.empty()) {
        ErroBruto b;
        b.no = o;
        b.codigo = r;
        b.mensagem = r < 0 ? "falha interna do validador" : "inválido";
        i.erros.push_back(b);
    }
    i.valido = i.erros.empty();
}

// Works out an element's reason once and caches it in its Info (pronto). An element with no Info
// gets vazio.
const std::string &ValidacaoPorElemento::Estado::motivo(xmlNode *o) {
    auto it = info.find(o);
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
        // Elements under an undeclared root get an empty reason; the root's own reason covers
        // them.
        break;
    case Situacao::RaizNaoDeclarada:
        i.motivo = "O elemento raiz '" + S(o->name) + "' (linha " + std::to_string(xmlGetLineNo(o)) +
                   ") não é declarado no esquema " + esquema.nome + ".";
        break;
    case Situacao::Desconhecido: {
        // The first error, inside this subtree, of the nearest ancestor that was validated.
        for (xmlNode *a = o->parent; a && a->type == XML_ELEMENT_NODE; a = a->parent) {
            auto ia = info.find(a);
            if (ia == info.end() || !ia->second.validado)
                continue;
            // An error belongs to o when o is the error's node or one of that node's element
            // ancestors. Only the nearest validated ancestor is searched, hence the break.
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
        // The parent's reason is worked out first, recursing upward. A declared parent that
        // validated without errors makes this element valid with no call of its own, so each
        // element is validated at most once.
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
        // The first error gives the reason. With no errors, undeclared attributes found by visita
        // still give nemNem.
        if (!i.erros.empty())
            i.motivo = traduz(i.erros.front());
        else if (i.atributosNaoDeclarados)
            i.motivo = nemNem;
        break;
    }
    }
    return i.motivo;
}

// Copies the document, then prunes and maps the copy through visita. It builds the shared "not
// declared" reason and creates the validation context whose structured errors go to
// Estado::coleta. A null document or one without a root leaves info empty, so every motivo is
// empty.
ValidacaoPorElemento::ValidacaoPorElemento(const Esquema &esquema, xmlDoc *doc)
    : e_(std::make_unique<Estado>(*esquema.d_)) {
    if (!doc || !xmlDocGetRootElement(doc))
        return;
    e_->raizOriginal = xmlDocGetRootElement(doc);
    e_->copia = xmlCopyDoc(doc, 1);
    if (!e_->copia)
        throw ErroXml("Memória insuficiente para validar o documento.");
    xmlNode *raizCopia = xmlDocGetRootElement(e_->copia);
    // The namespace declared on the copy's root is the one roda puts renamed local elements into.
    if (!e_->esquema.tns.empty())
        e_->nsAlvo = xmlNewNs(raizCopia, X(e_->esquema.tns.c_str()), X("_qv_alvo"));
    e_->visita(e_->raizOriginal, raizCopia, nullptr);
    // Example: three undeclared nodes give the text followed by ": 'x' (linha 4) e mais 2 nós.".
    if (e_->naoDeclarados > 0)
        e_->nemNem = std::string(NemValidoNemInvalido) +
                     " porque o esquema não o declara: " + e_->primeiroNaoDeclarado +
                     (e_->naoDeclarados > 1 ? " e mais " + std::to_string(e_->naoDeclarados - 1) + " nós."
                                            : std::string("."));
    e_->ctx = xmlSchemaNewValidCtxt(e_->esquema.schema);
    if (!e_->ctx)
        throw ErroXml("Memória insuficiente para validar o documento.");
    xmlSchemaSetValidStructuredErrors(e_->ctx, &Estado::coleta, e_.get());
}

ValidacaoPorElemento::~ValidacaoPorElemento() = default;

const std::string &ValidacaoPorElemento::motivo(xmlNode *elemento) {
    return e_->motivo(elemento);
}

} // namespace xmlutil
