// The declaration index of a loaded schema: its global components by name, a global twin for every local
// element declaration, and for each declaration the children and attributes it allows.
#include "xmlutil/EsquemaInterno.h"

#include <functional>

namespace xmlutil {

// Reads the root's target namespace and form defaults, then files each direct child declaration
// under its name attribute; a second declaration with the same name replaces the first, and one
// without a name is filed under "". Only top-level components are indexed, and this runs before
// criaGemeos, so the twins never enter globais.
void Esquema::Dados::indexa() {
    xmlNode *raiz = documento.raiz();
    tns = atributo(raiz, "targetNamespace");
    // An absent elementFormDefault compares unequal to "qualified", so local names default to
    // unqualified; attributes likewise.
    elementosQualificados = atributo(raiz, "elementFormDefault") == "qualified";
    atributosQualificados = atributo(raiz, "attributeFormDefault") == "qualified";
    for (xmlNode *c : filhosElementos(raiz)) {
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
        // One global element heading a substitution group is enough to set semPoda for the whole
        // schema.
        if (ehXsd(c, "element") && temAtributo(c, "substitutionGroup"))
            semPoda = true;
    }
}

// Every local element declaration gets a global twin with the same type, so that an element standing
// where the local declaration applies can be validated on its own.
void Esquema::Dados::criaGemeos() {
    // The walk skips redefine, override and annotation subtrees and takes only named xs:element
    // below the root, so element references get no twin; nested locals inside a local declaration
    // are found too, in document order.
    xmlNode *raiz = documento.raiz();
    std::vector<xmlNode *> locais;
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
        xmlNode *gemeo = xmlNewDocNode(documento.doc(), raiz->ns, X("element"), nullptr);
        // Twins are numbered in walk order: the first local found becomes _qv_local_1, the second
        // _qv_local_2.
        const std::string nomeGemeo = PrefixoGemeo + std::to_string(++n);
        xmlNewProp(gemeo, X("name"), X(nomeGemeo.c_str()));
        // Only attributes a global declaration may carry are copied; minOccurs, maxOccurs and form
        // stay on the local.
        for (const char *a : {"type", "nillable", "default", "fixed", "block"})
            if (temAtributo(local, a))
                xmlNewProp(gemeo, X(a), X(atributo(local, a).c_str()));
        // Prefixes declared between the root and the local declaration stay in scope.
        for (xmlNode *p = local->parent; p && p != raiz; p = p->parent)
            for (xmlNs *ns = p->nsDef; ns; ns = ns->next)
                if (!xmlSearchNs(documento.doc(), gemeo, ns->prefix))
                    xmlNewNs(gemeo, ns->href, ns->prefix);
        // The local's own namespace declarations are copied onto the twin as they stand.
        for (xmlNs *ns = local->nsDef; ns; ns = ns->next)
            xmlNewNs(gemeo, ns->href, ns->prefix);
        // The remaining children, such as an inline complexType or simpleType, are deep-copied so
        // the twin has the same content.
        for (xmlNode *c : filhosElementos(local)) {
            // Identity constraints have schema-wide names; they are checked where the element stands.
            if (ehXsd(c, "unique") || ehXsd(c, "key") || ehXsd(c, "keyref"))
                continue;
            xmlAddChild(gemeo, xmlDocCopyNode(c, documento.doc(), 1));
        }
        // Every id attribute is removed from the twin and all its descendants, so that the copies
        // do not repeat the ids of the local declaration and its inner components.
        std::function<void(xmlNode *)> semIds = [&](xmlNode *x) {
            xmlUnsetNsProp(x, nullptr, X("id"));
            for (xmlNode *c : filhosElementos(x))
                semIds(c);
        };
        semIds(gemeo);
        // The twin is attached at the end of the root before namespaces are reconciled, so
        // prefixes resolve against its new place.
        xmlAddChild(raiz, gemeo);
        xmlReconciliateNs(documento.doc(), gemeo);
        gemeoDe[local] = gemeo;
    }
}

// Computes the child's key (namespace, name) and records which global declaration validates it;
// the same key met twice keeps the later target.
void Esquema::Dados::adicionaFilho(xmlNode *e, Declaracao &d, bool obrigatorio) const {
    std::string k;
    xmlNode *alvo = e;
    if (temAtributo(e, "ref")) {
        auto [ns, local] = resolve(e, atributo(e, "ref"));
        k = chave(ns, local);
        // A reference counts as a known child only when it names a global of the target namespace;
        // for example, ref="other:x" resolved to another namespace leaves alvo null.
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
    // A child is required only when every enclosing particle is required and its own minOccurs is
    // not "0"; maxOccurs plays no part.
    if (obrigatorio && atributo(e, "minOccurs") != "0")
        d.obrigatorios.insert(k);
}

// Past 64 levels of nesting it stops collecting silently, leaving what was gathered so far.
void Esquema::Dados::coletaParticulas(xmlNode *grupo, Declaracao &d, bool obrigatorio, int nivel) const {
    if (nivel > 64)
        return;
    const bool escolha = ehXsd(grupo, "choice");
    const bool minimoZero = atributo(grupo, "minOccurs") == "0";
    // Inside xs:choice nothing is required: in sequence > choice > element a, a is optional, while
    // sequence > element b with no minOccurs makes b required.
    const bool obrig = obrigatorio && !escolha && !minimoZero;
    for (xmlNode *c : filhosElementos(grupo)) {
        if (ehXsd(c, "element"))
            adicionaFilho(c, d, obrig);
        else if (ehXsd(c, "sequence") || ehXsd(c, "choice") || ehXsd(c, "all"))
            coletaParticulas(c, d, obrig, nivel + 1);
        else if (ehXsd(c, "group")) {
            // A group reference that does not resolve to a named group of the target namespace
            // makes the children open-ended instead of failing.
            xmlNode *def = procura(grupos, c, atributo(c, "ref"));
            if (!def) {
                d.curinga = true;
                continue;
            }
            // The group reference's own minOccurs can make the whole group optional, on top of the
            // enclosing particle.
            const bool obrigGrupo = obrig && atributo(c, "minOccurs") != "0";
            for (xmlNode *m : filhosElementos(def))
                if (ehXsd(m, "sequence") || ehXsd(m, "choice") || ehXsd(m, "all"))
                    coletaParticulas(m, d, obrigGrupo, nivel + 1);
        } else if (ehXsd(c, "any"))
            d.curinga = true;
    }
}

// Attribute keys follow the same namespace rules as children; prohibited attributes are skipped,
// and an unresolved attributeGroup, like anyAttribute, allows any attribute.
void Esquema::Dados::coletaAtributos(xmlNode *n, Declaracao &d, int nivel) const {
    if (nivel > 64)
        return;
    for (xmlNode *c : filhosElementos(n)) {
        if (ehXsd(c, "attribute")) {
            if (atributo(c, "use") == "prohibited")
                continue;
            if (temAtributo(c, "ref")) {
                auto [ns, local] = resolve(c, atributo(c, "ref"));
                d.atributos.insert(chave(ns, local));
            } else {
                const std::string form = atributo(c, "form");
                bool qual = form.empty() ? atributosQualificados : form == "qualified";
                d.atributos.insert(chave(qual ? tns : std::string(), atributo(c, "name")));
            }
        } else if (ehXsd(c, "attributeGroup")) {
            if (xmlNode *def = procura(gruposAtributos, c, atributo(c, "ref")))
                coletaAtributos(def, d, nivel + 1);
            else
                d.qualquerAtributo = true;
        } else if (ehXsd(c, "anyAttribute"))
            d.qualquerAtributo = true;
    }
}

// Beyond 32 levels of type derivation the content is treated as open rather than collected
// further.
void Esquema::Dados::coletaTipoComplexo(xmlNode *ct, Declaracao &d, int nivel) const {
    if (nivel > 32) {
        d.conteudo = Declaracao::Conteudo::Aberto;
        return;
    }
    d.conteudo = Declaracao::Conteudo::Complexo;
    // Attributes and particles written directly on the complexType are gathered first; derivations
    // then add to them.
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
            xmlNode *tipoBase = ns == tns && complexos.count(base) ? complexos.at(base) : nullptr;
            if (tipoBase) {
                // Attributes are inherited either way; content only by extension.
                Declaracao b;
                // The base is collected into a fresh Declaracao so that only chosen parts are
                // merged: with B extending A, A's children, required children and attributes all
                // pass to B; with B restricting A, only A's attributes do.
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
        // simpleContent yields text-only content unless an open base already made it Aberto.
        if (conteudoSimples && d.conteudo != Declaracao::Conteudo::Aberto)
            d.conteudo = Declaracao::Conteudo::Simples;
    }
}

// Declarations are built once per xs:element and cached; unique_ptr keeps each returned reference
// valid when the map grows.
const Declaracao &Esquema::Dados::declaracao(xmlNode *e) const {
    auto i = declaracoes.find(e);
    if (i != declaracoes.end())
        return *i->second;
    auto d = std::make_unique<Declaracao>();
    d->no = e;
    auto g = gemeoDe.find(e);
    d->local = g != gemeoDe.end();
    // A local declaration is validated through its twin's generated name, a global one through its
    // own name; qualificado is only computed for locals and stays false for globals.
    d->nomeValidacao = d->local ? atributo(g->second, "name") : atributo(e, "name");
    if (d->local) {
        const std::string form = atributo(e, "form");
        d->qualificado = form.empty() ? elementosQualificados : form == "qualified";
    }
    if (temAtributo(e, "type")) {
        auto [ns, local] = resolve(e, atributo(e, "type"));
        // Any XML Schema built-in type other than anyType counts as simple; a type name in another
        // namespace or not indexed leaves the content Aberto.
        if (ns == NsXsd)
            d->conteudo = local == "anyType" ? Declaracao::Conteudo::Aberto : Declaracao::Conteudo::Simples;
        else if (ns == tns && complexos.count(local))
            coletaTipoComplexo(complexos.at(local), *d, 0);
        else if (ns == tns && simples.count(local))
            d->conteudo = Declaracao::Conteudo::Simples;
    } else {
        // With no type attribute and no inline type, the content stays Aberto, as for an element
        // of anyType.
        for (xmlNode *c : filhosElementos(e)) {
            if (ehXsd(c, "complexType"))
                coletaTipoComplexo(c, *d, 0);
            else if (ehXsd(c, "simpleType"))
                d->conteudo = Declaracao::Conteudo::Simples;
        }
    }
    return *declaracoes.emplace(e, std::move(d)).first->second;
}

} // namespace xmlutil
