// What the sale and end-to-end test pages compute: the default test CF-e and the decoding of their
// success replies.
#pragma once

#include "logic/Respostas.h"

#include <QByteArray>

namespace Venda {

// The built-in test CF-e, sent by the end-to-end test when no existing file is named: one line, no blanks
// between tags.
QByteArray cfeTestePadrao();

// TesteFimAFim, success code "09000": field 2 for the message box; lines 5 to n - 4 of the line list (n
// lines, at least 9) joined are the returned CF-e in Base64.
Respostas::DocumentoRetornado decodificaFimAFim(const QByteArray &resposta);

// EnviarDadosVenda, success code "06000": line 6 the returned CF-e in Base64, lines 7 to 11 the emission
// data; no message box.
Respostas::DocumentoRetornado decodificaVenda(const QByteArray &resposta);

// The part that the sale and the cancellation replies share: line 6 of the line list is the returned
// document in Base64, lines 7 to 11 the emission data (date and time, key, total, customer, QR-code
// signature). These are the frame texts that differ.
struct TextosEmissao {
    QString informacoes;   // title over the emission data
    QString base64;        // title over the Base64 text
    int tracosBase64;      // dashes under the Base64 text
    QString documento;     // title over the decoded document
    int tracosDocumento;   // dashes under it
    bool semClienteEmOnze; // a reply of exactly 11 lines has no customer field
};
// Adds the emission data and the document to 'r', stopping at the first missing line.
void decodificaEmissao(const QByteArray &resposta, const TextosEmissao &t, Respostas::DocumentoRetornado &r);

} // namespace Venda
