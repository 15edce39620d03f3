// The history's queries for the window and the export: rows by filter and page, one whole call, the
// operations present, the pending calls, CSV, and a call's detail as text.
#include "historico/Historico.h"
#include "historico/HistoricoInterno.h"

#include "logic/Texto.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Historico {

namespace {
using namespace Interno;

// Where a row of the filter comes from: the SQL after FROM, and its values in order.
struct Consulta {
    // The SQL from the table name on, ending in ORDER BY id DESC so callers can append LIMIT; its
    // WHERE clause uses only ? placeholders.
    QString onde;
    // The values for those placeholders, in the order their conditions were added.
    QVariantList valores;
};

// Adds conditions in a fixed order (id bound, operation, text) and pushes each value as its
// condition is added, so placeholders and values stay aligned. Example: antesDe 500 with texto "
// Venda " gives "chamadas WHERE id < ? AND instr(busca, ?) > 0 ORDER BY id DESC" and values {500,
// "venda"}. An empty filter with antesDe 0 gives just "chamadas ORDER BY id DESC".
Consulta consulta(const Filtro &f, qint64 antesDe) {
    QStringList condicoes;
    Consulta c;
    // Keyset paging: a positive antesDe keeps only rows with smaller ids, which is how the page
    // after the last id read is fetched; 0 or less means no bound.
    if (antesDe > 0) {
        condicoes << QStringLiteral("id < ?");
        c.valores << antesDe;
    }
    if (!f.operacao.isEmpty()) {
        condicoes << QStringLiteral("operacao = ?");
        c.valores << f.operacao;
    }
    // Blank or whitespace-only text adds no condition. Otherwise the text is trimmed and
    // lowercased, and instr is a plain substring test, so characters such as % or _ are taken
    // literally.
    const QString texto = f.texto.trimmed().toLower();
    if (!texto.isEmpty()) {
        condicoes << QStringLiteral("instr(busca, ?) > 0");
        c.valores << texto;
    }
    c.onde = QStringLiteral("chamadas");
    if (!condicoes.isEmpty())
        c.onde += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    c.onde += QStringLiteral(" ORDER BY id DESC");
    return c;
}

} // namespace

// A page for the table: the filter's SQL plus LIMIT, bound after the filter's values because
// LIMIT's placeholder comes last. Returns an empty list when there is no database, and also when
// the query fails, after handing the error to falhou.
QList<Linha> Banco::linhas(const Filtro &f, qint64 antesDe, int limite) {
    QList<Linha> r;
    if (!c_)
        return r;
    const Consulta c = consulta(f, antesDe);
    QSqlQuery q(c_->db);
    // Forward-only: each row is read once, in order.
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id, inicio, operacao, sessao, codigo, mensagem, desfecho, recuperacao, "
                             "duracao_ms, recupera FROM ") +
              c.onde + QStringLiteral(" LIMIT ?"));
    for (const QVariant &v : c.valores)
        q.addBindValue(v);
    q.addBindValue(limite);
    if (!q.exec()) {
        falhou(q.lastError(), QStringLiteral("Não foi possível ler o histórico"));
        return r;
    }
    while (q.next()) {
        Registro x; // the columns the table shows, through the one place that says what they mean
        x.desfecho = q.value(6).toString();
        x.recuperacao = q.value(7).toString();
        x.recupera = q.value(9).toLongLong();
        Linha l;
        l.id = q.value(0).toLongLong();
        l.inicio = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        l.operacao = q.value(2).toString();
        l.sessao = q.value(3).toInt();
        l.codigo = q.value(4).toString();
        l.mensagem = q.value(5).toString();
        l.situacao = x.situacao();
        // A NULL duration leaves duracaoMs empty.
        if (!q.value(8).isNull())
            l.duracaoMs = q.value(8).toLongLong();
        l.pendente = x.pendente();
        r << l;
    }
    return r;
}

// One whole row: the call and its reply in one query, then its arguments and the recovery calls
// made for it in two more on the same connection. Empty when there is no database, the query fails
// or no row has that id.
std::optional<Registro> Banco::registro(qint64 id) {
    if (!c_)
        return std::nullopt;
    QSqlQuery q(c_->db);
    // LEFT JOIN: a call without a respostas row is still found, with retorno and xml read as
    // empty.
    q.prepare(QStringLiteral(
        "SELECT c.id, inicio, duracao_ms, operacao, acesso, origem, processo, sessao, identificador, "
        "documento, codigo, mensagem, desfecho, erro, recuperacao, recupera, arquivos, r.retorno, r.xml "
        "FROM chamadas c LEFT JOIN respostas r ON r.chamada = c.id WHERE c.id = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        falhou(q.lastError(), QStringLiteral("Não foi possível ler o histórico"));
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    Registro r;
    r.id = q.value(0).toLongLong();
    r.inicio = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
    if (!q.value(2).isNull())
        r.duracaoMs = q.value(2).toLongLong();
    r.operacao = q.value(3).toString();
    r.acesso = q.value(4).toString();
    r.origem = q.value(5).toString();
    r.processo = q.value(6).toLongLong();
    r.sessao = q.value(7).toInt();
    r.identificador = q.value(8).toString();
    r.documento = q.value(9).toString();
    r.codigo = q.value(10).toString();
    r.mensagem = q.value(11).toString();
    r.desfecho = q.value(12).toString();
    r.erro = q.value(13).toString();
    r.recuperacao = q.value(14).toString();
    r.recupera = q.value(15).toLongLong();
    const QString arquivos = q.value(16).toString();
    // File names are stored joined by newlines; the empty check keeps an empty column from
    // becoming a list holding one empty name.
    if (!arquivos.isEmpty())
        r.arquivos = arquivos.split(QLatin1Char('\n'));
    r.retorno = q.value(17).toByteArray();
    r.xml = q.value(18).toByteArray();
    // Releases the first statement before the next queries run on the same connection.
    q.finish();
    QSqlQuery a(c_->db);
    a.prepare(QStringLiteral("SELECT nome, valor FROM argumentos WHERE chamada = ? ORDER BY posicao"));
    a.addBindValue(id);
    // Failures of this query and the next are not reported: the row comes back with those lists
    // empty.
    if (a.exec())
        while (a.next())
            r.argumentos << ArgumentoGravado{a.value(0).toString(), a.value(1)};
    QSqlQuery rec(c_->db);
    // Every row whose recupera points at this id, oldest first.
    rec.prepare(QStringLiteral("SELECT id FROM chamadas WHERE recupera = ? ORDER BY id"));
    rec.addBindValue(id);
    if (rec.exec())
        while (rec.next())
            r.recuperacoes << rec.value(0).toLongLong();
    return r;
}

// Each distinct operation name present in the history, sorted by name.
QStringList Banco::operacoes() {
    QStringList r;
    if (!c_)
        return r;
    QSqlQuery q(c_->db);
    if (!q.exec(QStringLiteral("SELECT DISTINCT operacao FROM chamadas ORDER BY operacao"))) {
        falhou(q.lastError(), QStringLiteral("Não foi possível ler o histórico"));
        return r;
    }
    while (q.next())
        r << q.value(0).toString();
    return r;
}

// Counts the rows meeting CondicaoPendente; 0 without a database or when the count cannot be read.
int Banco::pendentes() {
    if (!c_)
        return 0;
    QSqlQuery q(c_->db);
    if (!q.exec(QStringLiteral("SELECT count(*) FROM chamadas WHERE ") + CondicaoPendente) || !q.next()) {
        falhou(q.lastError(), QStringLiteral("Não foi possível ler o histórico"));
        return 0;
    }
    return q.value(0).toInt();
}

// The ids of the same rows pendentes() counts, newest first.
QList<qint64> Banco::idsPendentes() {
    QList<qint64> r;
    if (!c_)
        return r;
    QSqlQuery q(c_->db);
    if (!q.exec(QStringLiteral("SELECT id FROM chamadas WHERE ") + CondicaoPendente +
                QStringLiteral(" ORDER BY id DESC"))) {
        falhou(q.lastError(), QStringLiteral("Não foi possível ler o histórico"));
        return r;
    }
    while (q.next())
        r << q.value(0).toLongLong();
    return r;
}

namespace {
// Quotes a field only when it holds the separator, a quote or a line break, doubling inner quotes:
// a"b;c becomes "a""b;c", while plain text passes unchanged.
QString campoCsv(QString s) {
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n')) ||
        s.contains(QLatin1Char('\r'))) {
        s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}
} // namespace

// Writes every row that passes the filter, with no page limit, through QSaveFile. The target is
// replaced only when commit succeeds, so any early return leaves an existing file as it was.
bool Banco::exportaCsv(const QString &caminho, const Filtro &f, QString *erro) {
    // Sets 'erro' when one is given and returns false, so each failure is a single return.
    auto falha = [&](const QString &m) {
        if (erro)
            *erro = m;
        return false;
    };
    if (!c_)
        return falha(QStringLiteral("Não há histórico: ") + motivo_);
    const Consulta c = consulta(f, 0);
    QSqlQuery q(c_->db);
    q.setForwardOnly(true);
    // The scalar subquery brings each row's stored reply, NULL when the row has none.
    q.prepare(QStringLiteral("SELECT id, inicio, operacao, acesso, origem, sessao, identificador, codigo, "
                             "mensagem, desfecho, recuperacao, recupera, duracao_ms, arquivos, erro, "
                             "(SELECT retorno FROM respostas WHERE chamada = chamadas.id) FROM ") +
              c.onde);
    for (const QVariant &v : c.valores)
        q.addBindValue(v);
    if (!q.exec())
        return falha(QStringLiteral("Não foi possível ler o histórico: ") + razao(q.lastError()));
    // Prepared once and run again for each exported row to list its arguments.
    QSqlQuery a(c_->db);
    a.setForwardOnly(true);
    a.prepare(QStringLiteral("SELECT nome, valor FROM argumentos WHERE chamada = ? ORDER BY posicao"));

    QSaveFile arq(caminho);
    if (!arq.open(QIODevice::WriteOnly))
        return falha(QStringLiteral("Não foi possível gravar \"%1\": %2")
                         .arg(QDir::toNativeSeparators(caminho), arq.errorString()));
    const QStringList cabecalho = {QStringLiteral("id"),
                                   QStringLiteral("início"),
                                   QStringLiteral("operação"),
                                   QStringLiteral("acesso"),
                                   QStringLiteral("origem"),
                                   QStringLiteral("sessão"),
                                   QStringLiteral("identificador"),
                                   QStringLiteral("código"),
                                   QStringLiteral("mensagem"),
                                   QStringLiteral("desfecho"),
                                   QStringLiteral("recuperação"),
                                   QStringLiteral("recupera"),
                                   QStringLiteral("duração (ms)"),
                                   QStringLiteral("arquivos"),
                                   QStringLiteral("erro"),
                                   QStringLiteral("argumentos"),
                                   QStringLiteral("retorno")};
    // The mark tells spreadsheets the text is UTF-8; lines end in CR LF as they expect.
    arq.write("\xEF\xBB\xBF");
    // 17 header names, matching the 17 fields each row line gets below.
    arq.write(cabecalho.join(QLatin1Char(';')).toUtf8() + "\r\n");
    while (q.next()) {
        QStringList campos;
        campos << q.value(0).toString()
               << horaExibida(QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs));
        // Columns 2 to 4: operation, access and origin, as stored.
        for (int i = 2; i <= 4; ++i)
            campos << q.value(i).toString();
        // The session, padded the way the window shows it.
        campos << sessaoExibida(q.value(5).toInt());
        // Columns 6 to 14, identifier through error, as stored.
        for (int i = 6; i <= 14; ++i)
            campos << q.value(i).toString();
        QStringList args;
        // Arguments are read per row; a run that fails leaves the field empty. finish() releases
        // the statement before the next row binds again.
        a.addBindValue(q.value(0));
        if (a.exec())
            while (a.next())
                args << a.value(0).toString() + QLatin1Char('=') + textoArgumento(a.value(1));
        a.finish();
        // Arguments are joined by newlines, which makes campoCsv quote that field; the reply goes
        // through Texto::paraExibicao as in the detail pane.
        campos << args.join(QLatin1Char('\n')) << Texto::paraExibicao(q.value(15).toByteArray());
        for (QString &s : campos)
            s = campoCsv(s);
        arq.write(campos.join(QLatin1Char(';')).toUtf8() + "\r\n");
    }
    // A read error during the loop is caught here; returning before commit drops the partly
    // written file.
    if (q.lastError().isValid())
        return falha(QStringLiteral("Não foi possível ler o histórico: ") + razao(q.lastError()));
    if (!arq.commit())
        return falha(QStringLiteral("Não foi possível gravar \"%1\": %2")
                         .arg(QDir::toNativeSeparators(caminho), arq.errorString()));
    return true;
}

// Builds the detail pane's text, joined by newlines. A header block comes first, in which optional
// lines appear only when their field is set. Then come what was sent and what came back.
QString detalhe(const Registro &r) {
    QStringList l;
    l << QStringLiteral("Chamada %1: %2").arg(r.id).arg(r.operacao);
    l << QStringLiteral("Início: %1").arg(horaExibida(r.inicio));
    l << QStringLiteral("Duração: %1")
             .arg(r.duracaoMs ? QStringLiteral("%1 ms").arg(*r.duracaoMs) : QStringLiteral("—"));
    l << QStringLiteral("Acesso: %1 (%2)").arg(r.acesso, r.origem);
    l << QStringLiteral("Sessão: %1").arg(sessaoExibida(r.sessao));
    if (!r.identificador.isEmpty())
        l << QStringLiteral("Identificador: %1").arg(r.identificador);
    l << QStringLiteral("Desfecho: %1").arg(r.desfecho);
    if (!r.recuperacao.isEmpty())
        l << QStringLiteral("Recuperação: %1").arg(r.recuperacao);
    if (r.recupera > 0)
        l << QStringLiteral("Consulta da chamada %1").arg(r.recupera);
    if (!r.recuperacoes.isEmpty()) {
        QStringList ids;
        for (qint64 i : r.recuperacoes)
            ids << QString::number(i);
        l << QStringLiteral("Consultada pelas chamadas: %1").arg(ids.join(QStringLiteral(", ")));
    }
    if (r.pendente())
        l << QStringLiteral(
            "Sem resposta: \"Recuperar\" pergunta ao equipamento pela resposta desta sessão.");
    if (!r.erro.isEmpty())
        l << QStringLiteral("Erro: %1").arg(r.erro);
    if (!r.arquivos.isEmpty())
        l << QStringLiteral("Arquivos: %1").arg(r.arquivos.join(QStringLiteral(", ")));
    l << QString() << QStringLiteral("---- Enviado -----------------------------------------");
    // The session is printed as the plain number sent, not padded as in the table.
    l << QStringLiteral("numeroSessao = %1").arg(r.sessao);
    for (const ArgumentoGravado &a : r.argumentos)
        l << a.nome + QStringLiteral(" = ") + textoArgumento(a.valor);
    l << QString() << QStringLiteral("---- Recebido ----------------------------------------");
    // Rows that never got an end show a placeholder rather than an empty reply.
    if (r.desfecho == EmAndamento || r.desfecho == Interrompido)
        l << QStringLiteral("(nenhuma resposta)");
    else
        l << Texto::paraExibicao(r.retorno);
    // The Integrador XML block appears only when an XML reply was stored.
    if (!r.xml.isEmpty())
        l << QString() << QStringLiteral("---- Resposta XML Integrador -------------------------")
          << Texto::paraExibicao(r.xml);
    return l.join(QLatin1Char('\n'));
}

} // namespace Historico
