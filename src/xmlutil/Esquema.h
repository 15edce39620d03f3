// XSD schemas: loaded without letting a schema reach the network or files outside its folder, and
// documents checked element by element, each element against the declaration the schema gives it where
// it stands (global or local), with the reasons in Portuguese.
#pragma once

#include "xmlutil/XmlDoc.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

typedef struct _xmlSchemaValidCtxt xmlSchemaValidCtxt;

namespace xmlutil {

// How the reason of a node that the schema does not declare begins.
inline constexpr std::string_view NemValidoNemInvalido = "O nó não e válido nem inválido";

class Esquema {
public:
    // Raises ErroXml, with the reason in Portuguese, when the file cannot be read, is not a schema, or
    // refers to anything but schema files beside it.
    explicit Esquema(const std::filesystem::path &caminho);
    ~Esquema();
    Esquema(const Esquema &) = delete;
    Esquema &operator=(const Esquema &) = delete;

    // Reasons of the whole document, one per line; empty when it is valid.
    std::string valida(const Documento &doc) const;
    // First real error of the element and its subtree, the element checked against its own declaration
    // wherever it stands; empty when valid.
    std::string validaElemento(xmlNode *elemento) const;

    struct Dados;

private:
    friend class ValidacaoPorElemento;
    std::unique_ptr<Dados> d_;
};

// One document checked against a schema, element by element. The document is not changed (the work is
// done on a copy); each element is validated once at most, and not at all when its parent was valid.
class ValidacaoPorElemento {
public:
    ValidacaoPorElemento(const Esquema &esquema, xmlDoc *doc);
    ~ValidacaoPorElemento();
    ValidacaoPorElemento(const ValidacaoPorElemento &) = delete;
    ValidacaoPorElemento &operator=(const ValidacaoPorElemento &) = delete;

    // The element's reason: the first real error of its subtree, in Portuguese with its line; for a node
    // the schema does not declare, a text that begins with NemValidoNemInvalido; empty when valid.
    const std::string &motivo(xmlNode *elemento);

    struct Estado;

private:
    std::unique_ptr<Estado> e_;
};

} // namespace xmlutil
