/*
 * Small helpers over libxml2 trees: finding child elements by local name, reading an element's
 * text or an attribute as a std::string (freeing libxml2's copy), and creating text elements
 * beside a node or under a parent. Only novoFilho gives the new element a namespace (its
 * parent's); novoAntes and novoDepois leave it without one.
 */
#include "emulator/ArvoreXml.h"

namespace emulador {

namespace {

// An empty value gives an element with no text child. The text length is passed explicitly.
xmlNode *novo(xmlDoc *doc, const char *nome, const std::string &valor) {
    xmlNode *n = xmlNewDocNode(doc, nullptr, X(nome), nullptr);
    if (!valor.empty())
        xmlAddChild(n, xmlNewDocTextLen(doc, X(valor.c_str()), static_cast<int>(valor.size())));
    return n;
}

} // namespace

// Compares the local name only, in any namespace. Null and non-element nodes never match.
bool nomeE(xmlNode *no, const char *nome) {
    return no && no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, X(nome));
}

xmlNode *filho(xmlNode *pai, const char *nome) {
    if (!pai)
        return nullptr;
    for (xmlNode *c = pai->children; c; c = c->next)
        if (nomeE(c, nome))
            return c;
    return nullptr;
}

// xmlNodeGetContent joins the text of all descendants. A missing child and an empty one both give
// "".
std::string textoFilho(xmlNode *pai, const char *nome) {
    xmlNode *n = filho(pai, nome);
    if (!n)
        return {};
    xmlChar *t = xmlNodeGetContent(n);
    std::string r = t ? reinterpret_cast<const char *>(t) : "";
    xmlFree(t);
    return r;
}

std::string atributoDe(xmlNode *no, const char *nome) {
    xmlChar *v = no ? xmlGetProp(no, X(nome)) : nullptr;
    std::string r = v ? reinterpret_cast<const char *>(v) : "";
    xmlFree(v);
    return r;
}

// 'ref' must not be null, since its document is read. The new element gets no namespace, unlike in
// novoFilho.
xmlNode *novoAntes(xmlNode *ref, const char *nome, const std::string &valor) {
    return xmlAddPrevSibling(ref, novo(ref->doc, nome, valor));
}

xmlNode *novoDepois(xmlNode *ref, const char *nome, const std::string &valor) {
    return xmlAddNextSibling(ref, novo(ref->doc, nome, valor));
}

xmlNode *novoFilho(xmlNode *pai, const char *nome, const std::string &valor) {
    xmlNode *n = xmlAddChild(pai, novo(pai->doc, nome, valor));
    // Without this, the new child would be in no namespace even when its parent has one.
    xmlSetNs(n, pai->ns);
    return n;
}

} // namespace emulador
