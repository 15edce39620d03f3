// The two ways a reply string is split, Base64, and the line ends of the documents saved from replies.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Respostas {

// Cut into lines at CR LF, CR or LF. Empty lines between two breaks are kept; a break at the very end adds
// no line.
QList<QByteArray> cortaLinhas(const QByteArray &texto);

// Field list: the reply cut at every "|" and every line break, empty pieces dropped. A quote character
// (' or ") inside a piece opens a run that goes on, across "|" and line breaks, to the next occurrence of
// the same quote character; the quotes stay in the piece. The result code and the messages are read here.
// With 'maximo' >= 0 the cutting stops once that many fields are found (a page that reads only the result
// code need not walk a long reply).
QList<QByteArray> listaCampos(const QByteArray &resposta, qsizetype maximo = -1);

// Whether a field list carries the result code 'codigo' (its second field).
bool temCodigo(const QList<QByteArray> &campos, const char *codigo);

// Line list: every "|" becomes a line break, then the text is cut at CR LF, CR or LF. Empty lines keep
// their place (an empty field is an empty line); a break at the very end adds no line. Every field other
// than the code and the messages is read here, Base64 included.
QList<QByteArray> listaLinhas(const QByteArray &resposta);

// Line 'primeira' of the line list and every later line, joined without separators, found without
// building the list (for a Base64 text that runs to the end of a long reply).
QByteArray linhasDesde(const QByteArray &resposta, qsizetype primeira);

// Standard-alphabet Base64 (RFC 4648); characters outside the alphabet, line breaks included, are skipped.
QByteArray deBase64(const QByteArray &texto);

// The bytes cut into lines at CR LF, CR or LF and joined again with CR LF after every line, the last one
// included (empty text stays empty). Documents saved from replies are written this way.
QByteArray comQuebrasCRLF(const QByteArray &bytes);

// A returned document's lines as the reply memo shows them (each line decoded from UTF-8).
QStringList linhasExibicao(const QByteArray &bytes);

// What a page makes of a reply that carries a returned document (CF-e or CFeCanc). Decoding stops at the
// first piece that is missing: the lines made until then are shown, nothing is saved.
struct DocumentoRetornado {
    bool sucesso = false;            // the reply carries the page's success code
    std::optional<QString> mensagem; // the message box, on the pages that show one
    QStringList linhas;              // added to the reply memo after the reply line
    bool completo = false;           // every piece was there: 'documento' is to be saved
    QByteArray documento;            // the returned document, CR LF after every line
};

} // namespace Respostas
