// What the console makes of an operation's reply beyond showing it, by the catalogue's decoding column:
// the lines listed under the reply string, a message, and the returned document to keep. The window's pages
// and the command-line runner both show and keep what this gives.
#pragma once

#include "access/Catalogo.h"
#include "logic/Arquivos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace Decodificacao {

// A returned document to keep under the folder of what the console writes.
struct Documento {
    Arquivos::Saida saida;
    QString nome;     // the name it is kept after (see Arquivos::caminhoSaida)
    QByteArray dados; // CR LF after every line
    QString titulo;   // what the window says once it is kept ("CFe de retorno salvo"), before where
    bool comNome;     // whether that sentence names the file (see Arquivos::ondeFicou)
};

struct Resultado {
    std::optional<QString> mensagem;    // the reply's message, on the pages that show it in a box
    QStringList linhas;                 // listed after the reply string
    std::optional<QString> texto;       // then a long text of "\n"-separated lines (the decoded log)
    std::optional<Documento> documento; // the returned document, when the reply carried it whole
};

// The name the end-to-end test's returned CF-e is always kept after (Retornos/Resp_CFeFimAFim.xml).
inline constexpr const char *NomeFimAFim = "CFeFimAFim.xml";

// 'nomeDocumento' is the name part of the document file the call sent (the sale, the CFeCanc): the returned
// document is kept after it. A reply that cannot be decoded gives what could be made of it; never raises.
Resultado decodifica(const Catalogo::Operacao &op, const QByteArray &retorno, const QString &nomeDocumento);

// The reply's result code (field 1 of the field list); empty when there is none.
QByteArray codigo(const QByteArray &retorno);

// Whether the reply says the operation did what was asked: its success code; for ConsultarNumeroSessao,
// the reply kept for the session asked about (a code of another operation, or 11000).
bool sucesso(const Catalogo::Operacao &op, const QByteArray &retorno);

} // namespace Decodificacao
