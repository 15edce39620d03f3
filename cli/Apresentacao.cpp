/*
 * Turns the report of one operation run into what the runner prints. The text form follows the
 * reply memo. The JSON form is an indented object holding the reply, its code, message, fields,
 * decoded lines, files, duration and outcome. Both forms use the decoded lines followed by the
 * optional decoded text split on LF. The text form passes every piece through linha, so embedded
 * breaks become separate terminal lines. escreve writes the UTF-8 bytes and flushes after each
 * call.
 */
#include "cli/Apresentacao.h"

#include "logic/RespostaXml.h"
#include "logic/Respostas.h"
#include "logic/Texto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Apresentacao {

namespace {
// A line of a memo as a terminal shows it: each line break inside it (CR LF, LF CR, CR, LF) one LF.
QString linha(const QString &t) {
    // umaLinha gives each break as QChar::LineSeparator; turning those into LF yields one terminal
    // line per memo line.
    return Texto::umaLinha(t).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

QStringList decodificadas(const Decodificacao::Resultado &d) {
    QStringList l = d.linhas;
    if (d.texto)
        l << d.texto->split(QLatin1Char('\n'));
    return l;
}

// The reply's message: the one the page shows in a box, else the message field (after the alert code on
// sales and cancellations, whose replies carry one, as their busy replies do).
QJsonValue mensagem(const Catalogo::Operacao &op, const Execucao::Relatorio &r) {
    if (r.decodificado.mensagem)
        return *r.decodificado.mensagem;
    const QList<QByteArray> campos = Respostas::listaLinhas(r.resultado.retorno);
    // Operations with ocupadoComCCCC carry one more field before the message. For fields a|b|c|d
    // the message is d for those operations and c for the others; too few fields give null.
    const qsizetype i = op.ocupadoComCCCC ? 3 : 2;
    if (campos.size() <= i)
        return QJsonValue::Null;
    return Texto::paraExibicao(campos.at(i));
}

QJsonArray lista(const QStringList &l) {
    return QJsonArray::fromStringList(l);
}
} // namespace

void escreve(std::FILE *f, const QString &texto) {
    const QByteArray b = texto.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), f);
    std::fflush(f);
}

QString texto(const Execucao::Relatorio &r, bool integrador) {
    // Without a call there is nothing to show, so the result is an empty string.
    if (!r.chamou)
        return {};
    QStringList l;
    if (integrador)
        l << RespostaXml::bloco(r.resultado.xml);
    l << Texto::paraExibicao(r.resultado.retorno) << decodificadas(r.decodificado);
    // A blank line separates the file list from the reply, and it appears only when files were
    // written.
    if (!r.arquivos.isEmpty())
        l << QString();
    for (const QString &a : r.arquivos)
        l << QStringLiteral("Arquivo gravado: ") + a;
    QString t;
    for (const QString &x : l)
        t += linha(x) + QLatin1Char('\n');
    return t;
}

QByteArray json(const Catalogo::Operacao &op, const Execucao::Ambiente &a, const Execucao::Relatorio &r) {
    QJsonObject o;
    o.insert(QStringLiteral("operacao"), QLatin1String(op.nome));
    o.insert(QStringLiteral("acesso"), a.integrador ? QStringLiteral("integrador") : QStringLiteral("dll"));
    o.insert(QStringLiteral("sessao"), a.sessao);
    // value(0) gives an empty string when nothing was shown.
    o.insert(QStringLiteral("chamada"), r.mostrado.value(0));
    const QJsonValue nulo = QJsonValue::Null;
    const QByteArray &retorno = r.resultado.retorno;
    const QByteArray codigo = Decodificacao::codigo(retorno);
    QStringList campos;
    for (const QByteArray &c : Respostas::listaLinhas(retorno))
        campos << Texto::paraExibicao(c);
    o.insert(QStringLiteral("resposta"), r.chamou ? QJsonValue(Texto::paraExibicao(retorno)) : nulo);
    // A reply without a recognisable code gives null rather than an empty string.
    o.insert(QStringLiteral("codigo"), codigo.isEmpty() ? nulo : QJsonValue(QString::fromLatin1(codigo)));
    o.insert(QStringLiteral("mensagem"), r.chamou ? mensagem(op, r) : nulo);
    o.insert(QStringLiteral("campos"), lista(campos));
    o.insert(QStringLiteral("linhas"), lista(decodificadas(r.decodificado)));
    o.insert(QStringLiteral("arquivos"), lista(r.arquivos));
    o.insert(QStringLiteral("duracao_ms"), r.chamou ? QJsonValue(r.resultado.duracaoMs) : nulo);
    o.insert(QStringLiteral("desfecho"), r.chamou ? QJsonValue(Chamada::nome(r.resultado.desfecho)) : nulo);
    // The erro key appears only when an error was recorded, so its absence means no failure.
    if (!r.erro.isEmpty())
        o.insert(QStringLiteral("erro"), r.erro);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

} // namespace Apresentacao
