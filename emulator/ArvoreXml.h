// Reading and completing the documents the device receives: small helpers over libxml2 nodes.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace emulador {

inline const xmlChar *X(const char *s) {
    return reinterpret_cast<const xmlChar *>(s);
}

xmlNode *filho(xmlNode *pai, const char *nome); // first child element of that name, or null
std::string textoFilho(xmlNode *pai, const char *nome);
std::string atributoDe(xmlNode *no, const char *nome); // empty when absent
bool nomeE(xmlNode *no, const char *nome);

// A new element with a text, placed before or after 'ref', or as the last child of 'pai' (in its
// namespace).
xmlNode *novoAntes(xmlNode *ref, const char *nome, const std::string &valor);
xmlNode *novoDepois(xmlNode *ref, const char *nome, const std::string &valor);
xmlNode *novoFilho(xmlNode *pai, const char *nome, const std::string &valor = {});

} // namespace emulador
