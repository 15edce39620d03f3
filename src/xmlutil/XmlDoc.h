// The program's one XML layer over libxml2. Qt-free, so the emulator can share it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

typedef struct _xmlDoc xmlDoc;
typedef struct _xmlNode xmlNode;

namespace xmlutil {

// Raised for XML that cannot be used: not well-formed, wrong shape, hostile.
class ErroXml : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Codes of ResultadoParse that are this layer's own (libxml2's error codes are positive).
constexpr int GrandeDemais = -1;          // larger than TamanhoMaximo: not parsed at all
constexpr int RecusaTipoDeDocumento = -2; // a document type declaration (<!DOCTYPE ...>): refused
constexpr int ErroSemCodigo = -3;         // the parser failed without saying how
constexpr int SemElementoRaiz = -4;       // well-formed but empty of elements
constexpr int ArquivoInacessivel = -5;    // the file could not be opened
constexpr int RecusaEntidade = -6;        // a reference to an entity other than the five predefined ones

// Well-formedness result: codigo 0 when the document parsed.
struct ResultadoParse {
    int codigo = 0;
    std::string motivo;
    int linha = 0;
    int coluna = 0;
    long posicao = 0; // offset of the error in the input, in bytes
};

// How text leaves a document. Utf8: as libxml2 holds it. BytesOriginais: a document read without a
// byte-order mark is taken byte for byte (each byte one character), so the texts and the serialisation
// give back exactly the bytes of the file, valid UTF-8 or not.
enum class Modo { Utf8, BytesOriginais };

// Largest document accepted from outside (files, replies, user input).
constexpr size_t TamanhoMaximo = 64u * 1024u * 1024u;

void inicializa(); // once, before any thread uses the library

class Documento {
public:
    Documento();
    ~Documento();
    Documento(Documento &&) noexcept;
    Documento &operator=(Documento &&) noexcept;
    Documento(const Documento &) = delete;
    Documento &operator=(const Documento &) = delete;

    // Parse a text. A document that is not well-formed, or that has a document type declaration or an
    // entity reference (other than the five predefined ones), gives an empty Documento and fills 'erro'.
    static Documento deTexto(std::string_view texto, ResultadoParse *erro = nullptr, Modo modo = Modo::Utf8);
    static Documento deArquivo(const std::filesystem::path &caminho, ResultadoParse *erro = nullptr,
                               Modo modo = Modo::Utf8);
    // Same, raising ErroXml with the reason when the text is not usable.
    static Documento deTextoOuErro(std::string_view texto, Modo modo = Modo::Utf8);

    // New document with declaration version "1.0" encoding "utf-8" and the named root element.
    static Documento novo(const std::string &raiz);

    bool valido() const { return doc_ != nullptr; }
    xmlDoc *doc() const { return doc_; }
    xmlNode *raiz() const;
    Modo modo() const { return modo_; }

    // Text of the element reached by child names from the root (the first name is the root's).
    // Empty when absent or without content; ErroXml when the element holds child elements, or a comment or
    // processing instruction beside its text. Blanks around a CDATA section lay the document out and are
    // not part of the text.
    std::string textoPorCaminho(std::initializer_list<std::string_view> nomes) const;
    std::string textoPorCaminho(const std::vector<std::string> &nomes) const;

    // First node, in document order, matching "//A/B/C": an A anywhere in the document, then its child B
    // and that one's child C. Null when nothing matches or the path has another form.
    xmlNode *primeiro(std::string_view caminho) const;

    std::optional<std::string> atributo(xmlNode *no, const char *nome) const;
    std::string texto(xmlNode *no) const;
    // The text of a node and of everything inside it, in document order (empty for a null node).
    std::string conteudo(xmlNode *no) const;

    // Appends a child element with a text value (escaped as needed) and returns it.
    xmlNode *adicionaFilho(xmlNode *pai, const std::string &nome, const std::string &valor = {});
    xmlNode *adicionaGrupo(xmlNode *pai, const std::string &nome);
    void defineAtributo(xmlNode *no, const std::string &nome, const std::string &valor);

    // Serialisation: declaration plus the document on one line (no added blanks), or indented.
    std::string serializa(bool indentado = false) const;

private:
    xmlDoc *doc_ = nullptr;
    Modo modo_ = Modo::Utf8;
    std::string declaracao_; // the original declaration, kept for BytesOriginais serialisation
};

// Re-indents an XML text: each element on its own line two blanks deeper than its parent, text-only
// elements on one line, CR LF line ends, the declaration's version/encoding/standalone carried over.
// Bytes of texts are preserved. Raises ErroXml when the text is not well-formed.
std::string reindenta(std::string_view xml);

// A text value made safe inside an element: "&", "<" and ">" escaped, every other byte as it is.
std::string escapaTexto(std::string_view valor);
// A value made safe inside an element or a quoted attribute: the five characters "&", "<", ">", '"' and
// "'" escaped, every other byte as it is.
std::string escapaValor(std::string_view valor);

// Children of a node that are elements, in order.
std::vector<xmlNode *> filhosElementos(xmlNode *no);
std::string nomeDe(xmlNode *no);
// A libxml2 message without the line break and blanks it ends with.
std::string aparaMensagem(std::string m);
// A path as UTF-8 text, for messages.
std::string textoDoCaminho(const std::filesystem::path &caminho);

} // namespace xmlutil
