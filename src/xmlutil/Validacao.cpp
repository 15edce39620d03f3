/*
 * Checks a file in two stages. First it loads the file as XML, turning the parser's error into a
 * Portuguese reason with its line and positions. Then it validates the file against an XSD element
 * by element. ValidarXmlComXsd refuses oversized files before reading them and loads them through
 * carrega. It then builds an Esquema and a ValidacaoPorElemento over the same libxml2 document and
 * walks it with ValidarNos, asking the validation for each element's reason. An ErroXml raised
 * while building the schema or the validation replaces the whole list with its one message.
 */
#include "xmlutil/Validacao.h"

#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <filesystem>

namespace xmlutil {

namespace {

// The pieces of a parser message between known words: after 'a', up to 'b', then up to 'c' (or the end).
std::vector<std::string> partes(const std::string &m, const char *a, const char *b, const char *c) {
    size_t i = m.find(a);
    if (i == std::string::npos)
        return {};
    i += std::string(a).size();
    size_t j = m.find(b, i);
    if (j == std::string::npos)
        return {};
    std::vector<std::string> r{m.substr(i, j - i)};
    j += std::string(b).size();
    if (!c) {
        r.push_back(m.substr(j));
        return r;
    }
    size_t k = m.find(c, j);
    if (k == std::string::npos)
        return {};
    r.push_back(m.substr(j, k - j));
    r.push_back(m.substr(k + std::string(c).size()));
    return r;
}

// Portuguese words for the faults a user meets most; any other keeps the parser's own.
std::string motivoDoParser(const ResultadoParse &r) {
    switch (r.codigo) {
    case XML_ERR_DOCUMENT_EMPTY:
        // The same code covers an empty file and one not starting with '<', so the message tells
        // them apart.
        if (r.motivo.find("Document is empty") != std::string::npos)
            return "O arquivo está vazio.";
        return "O arquivo não é um documento XML: '<' esperado no início.";
    case XML_ERR_DOCUMENT_START:
        return "O arquivo não é um documento XML: '<' esperado no início.";
    case XML_ERR_DOCUMENT_END:
        return "Há conteúdo depois do fim do elemento raiz.";
    case XML_ERR_TAG_NAME_MISMATCH: {
        // "Opening and ending tag mismatch: <opened> line <n> and <closed>"
        const auto p = partes(r.motivo, "mismatch: ", " line ", " and ");
        // When the message has another shape, the parser's text is kept in parentheses.
        if (p.size() == 3)
            return "A marca de fechamento '</" + p[2] + ">' não corresponde à de abertura '<" + p[0] +
                   ">' da linha " + p[1] + ".";
        return "A marca de fechamento não corresponde à de abertura (" + r.motivo + ").";
    }
    case XML_ERR_TAG_NOT_FINISHED: {
        // "Premature end of data in tag <name> line <n>"
        const auto p = partes(r.motivo, "in tag ", " line ", nullptr);
        if (p.size() == 2)
            return "O documento termina antes de fechar o elemento '" + p[0] + "' aberto na linha " + p[1] +
                   ".";
        return "O documento termina antes de fechar todos os elementos (" + r.motivo + ").";
    }
    case XML_ERR_INVALID_CHAR:
        return "Caractere inválido no documento.";
    case XML_ERR_INVALID_ENCODING:
        return "Bytes inválidos para a codificação do documento.";
    case XML_ERR_UNDECLARED_ENTITY:
        return "Referência a uma entidade não declarada (" + r.motivo + ").";
    default:
        return r.motivo;
    }
}

// Loads the file. On failure it appends one block to erro holding the code, the reason, the line,
// the column and the byte offset, without clearing what erro already held.
Documento carrega(const std::filesystem::path &arquivo, std::string &erro) {
    ResultadoParse r;
    Documento d = Documento::deArquivo(arquivo, &r);
    if (!d.valido())
        erro += "Código de Erro: " + std::to_string(r.codigo) + " | " + "Motivo: " + motivoDoParser(r) +
                "\n" + "Linha: " + std::to_string(r.linha) + " | " +
                "Posição do Caracter: " + std::to_string(r.coluna) + " | " +
                "Posição no Arquivo: " + std::to_string(r.posicao);
    return d;
}

} // namespace

bool IsValidXMLFile(const std::filesystem::path &XmlFile, std::string &ErrorMsg) {
    return carrega(XmlFile, ErrorMsg).valido();
}

std::vector<std::string> ValidarXmlComXsd(const std::filesystem::path &FileXml,
                                          const std::filesystem::path &FileXsd) {
    std::vector<std::string> lista;
    std::error_code ec;
    const auto tamanho = std::filesystem::file_size(FileXml, ec);
    // The size is checked before anything is read. If it cannot be read, ec is set and the file
    // goes on to carrega, which reports the open failure.
    if (!ec && tamanho > TamanhoMaximoValidacao) {
        char mb[32];
        // Example: 12,582,912 bytes are shown as "12.0".
        std::snprintf(mb, sizeof mb, "%.1f", static_cast<double>(tamanho) / (1024.0 * 1024.0));
        lista.push_back("O arquivo tem " + std::string(mb) +
                        " MB: grande demais para ser validado (limite de " +
                        std::to_string(TamanhoMaximoValidacao / (1024 * 1024)) +
                        " MB; um CF-e aceito pelo módulo fiscal não passa de 1.500 KB).");
        return lista;
    }
    std::string erro;
    Documento doc = carrega(FileXml, erro);
    if (!doc.valido()) {
        lista.push_back(erro);
        return lista;
    }
    try {
        Esquema esquema(FileXsd);
        ValidacaoPorElemento validacao(esquema, doc.doc());
        // The document node is passed, not the root, so the root itself is also visited.
        ValidarNos(reinterpret_cast<xmlNode *>(doc.doc()), validacao, lista);
    } catch (const ErroXml &e) {
        // Any reasons already collected are discarded in favour of the error.
        lista.assign(1, e.what());
    }
    return lista;
}

void ValidarNos(xmlNode *no, ValidacaoPorElemento &documento, std::vector<std::string> &lista) {
    for (xmlNode *c = no ? no->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        const std::string &motivo = documento.motivo(c);
        // Only consecutive repeats are dropped; a reason that returns after a different one is
        // listed again.
        if (!motivo.empty() && (lista.empty() || lista.back() != motivo))
            lista.push_back(motivo);
        ValidarNos(c, documento, lista);
    }
}

} // namespace xmlutil
