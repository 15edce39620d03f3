// What the history's two halves (recording, queries) share; not for other code.
#pragma once

#include "historico/Historico.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>

namespace Historico::Interno {

// The SQL condition of a call whose reply never came, not yet resolved: what the status bar counts.
extern const QString CondicaoPendente;
// Why SQLite refused, in a sentence for the user.
QString razao(const QSqlError &e);
// An argument as the detail shows it.
QString textoArgumento(const QVariant &v);
// A session number as the window shows it (six digits).
QString sessaoExibida(int sessao);

} // namespace Historico::Interno

namespace Historico {

// One open database: its connection and the statements prepared on it.
struct Banco::Conexao {
    explicit Conexao(const QString &n) : nome(n) {}
    ~Conexao() {
        insere.reset();
        insereArgumento.reset();
        completa.reset();
        insereResposta.reset();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
    }
    QString nome;
    QString arquivo;
    QSqlDatabase db;
    // Prepared once: recording is the hot path.
    std::unique_ptr<QSqlQuery> insere, insereArgumento, completa, insereResposta;
    bool executa(const QString &sql, QSqlError &e) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        e = q.lastError();
        return false;
    }
};

} // namespace Historico
