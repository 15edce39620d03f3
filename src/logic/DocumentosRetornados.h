// The operations whose success reply carries a document the console keeps (the end-to-end test, the sale
// and the cancellation): how the reply is decoded, where the document goes, and what the user is told once
// it is kept. The pages and the recovery of a lost reply keep it the same way.
#pragma once

#include "logic/Arquivos.h"
#include "logic/Respostas.h"

#include <QByteArray>
#include <QString>

namespace DocumentosRetornados {

struct Guarda {
    Respostas::DocumentoRetornado (*decodifica)(const QByteArray &resposta);
    Arquivos::Saida saida;
    // The name the document is kept under, when it is always the same (the end-to-end test); otherwise the
    // name part of the document the user chose for the call.
    const char *nomeFixo;
    // The message once kept under 'nome'.
    QString salvo(const QString &nome) const;
    // The name of a call whose chosen document was 'escolhido'.
    QString nome(const QString &escolhido) const { return nomeFixo ? QLatin1String(nomeFixo) : escolhido; }
};

// The operation's (by its export name), or nullptr when its reply carries no document to keep.
const Guarda *daOperacao(const QString &operacao);

} // namespace DocumentosRetornados
