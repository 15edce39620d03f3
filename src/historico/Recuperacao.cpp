/*
 * Recovers calls whose reply never came. recupera reads the pending row and stops unless it is
 * still pending. It records a ConsultarNumeroSessao for that session as a new row linked to it,
 * makes the call through 'chama', and hands a usable answer to analisa, which decides from the
 * session and code whether it is the call's own reply. A recovered document is saved as the call's
 * page would save it. The consultation row is then completed, and the pending row's state changes
 * only on a definite conclusion.
 */
#include "historico/Recuperacao.h"

#include "logic/Texto.h"

#include <QDir>

namespace Historico {

namespace {
// Looks the name up in Catalogo::operacoes() one by one; nullptr when no operation has it.
const Catalogo::Operacao *operacao(const QString &nome) {
    for (const Catalogo::Operacao &op : Catalogo::operacoes())
        if (nome == QLatin1String(op.nome))
            return &op;
    return nullptr;
}

QString sessao(int n) {
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The first fields of a reply string: the session it answers and its result code.
std::pair<QByteArray, QByteArray> sessaoECodigo(const QByteArray &retorno) {
    // Splits off the first two '|'-separated fields, trimmed: "A|B|C" gives "A" and "B". With one
    // '|', the code is the rest of the string; with none, both are empty.
    const qsizetype a = retorno.indexOf('|');
    if (a < 0)
        return {};
    qsizetype b = retorno.indexOf('|', a + 1);
    if (b < 0)
        b = retorno.size();
    return {retorno.left(a).trimmed(), retorno.mid(a + 1, b - a - 1).trimmed()};
}
} // namespace

Analise analisa(const Registro &pendente, const QByteArray &retorno) {
    Analise a;
    const auto [campoSessao, codigo] = sessaoECodigo(retorno);
    const QString resposta = Texto::paraExibicao(retorno);
    // This code settles the call as never processed before anything else is checked.
    if (codigo == "11003") {
        a.conclusao = Conclusao::NaoProcessado;
        a.linhas << QStringLiteral(
                        "O equipamento não tem a sessão %1: a chamada não chegou a ele (%2) e pode "
                        "ser feita de novo.")
                        .arg(sessao(pendente.sessao), NaoProcessado)
                 << resposta;
        return a;
    }
    const Catalogo::Operacao *op = operacao(pendente.operacao);
    bool ok = false;
    const int sessaoRespondida = campoSessao.toInt(&ok);
    const QByteArray familia = op ? QByteArray(op->codigoOcupado).left(2) : QByteArray();
    // The answer counts as the call's own reply only if all of these hold: the operation is known;
    // the session field is a number equal to the call's session, so 000042 matches 42; and the
    // code has five characters starting with the first two of the operation's codigoOcupado. Any
    // mismatch leaves the conclusion Pendente.
    if (!op || !ok || sessaoRespondida != pendente.sessao || codigo.size() != 5 ||
        !codigo.startsWith(familia)) {
        a.linhas << QStringLiteral("O equipamento não devolveu a resposta da sessão %1; a chamada continua "
                                   "sem resposta.")
                        .arg(sessao(pendente.sessao))
                 << resposta;
        return a;
    }
    a.conclusao = Conclusao::Recuperado;
    a.linhas << QStringLiteral("Resposta da sessão %1 recuperada:").arg(sessao(pendente.sessao)) << resposta;
    // The recovered reply is decoded with the document name kept for the pending call.
    Decodificacao::Resultado d = Decodificacao::decodifica(*op, retorno, pendente.documento);
    if (d.mensagem)
        a.linhas << *d.mensagem;
    a.linhas << d.linhas;
    a.documento = std::move(d.documento);
    return a;
}

std::vector<Argumento> argumentosConsulta(const Registro &pendente, const QByteArray &codigo) {
    return {Argumento::Txt(codigo), Argumento::Int(pendente.sessao)};
}

ResultadoRecuperacao recupera(Banco &banco, qint64 pendente, const QByteArray &codigo, Chamada::Pedido pedido,
                              const QString &pastaDados, const QString &pastaPrograma,
                              const std::function<Chamada::Resultado(const Chamada::Pedido &)> &chama) {
    ResultadoRecuperacao res;
    const std::optional<Registro> reg = banco.registro(pendente);
    if (!reg) {
        res.texto = QStringLiteral("A chamada %1 não está no histórico.").arg(pendente);
        return res;
    }
    if (!reg->pendente()) {
        res.texto =
            QStringLiteral("A chamada %1 não está sem resposta (%2).").arg(pendente).arg(reg->situacao());
        return res;
    }
    pedido.operacao = operacao(QStringLiteral("ConsultarNumeroSessao"));
    pedido.argumentos = argumentosConsulta(*reg, codigo);
    // The consultation row is written before the call, linked to the pending row through recupera.
    res.consulta = banco.inicia(pedido, {}, pendente);
    const Chamada::Resultado r = chama(pedido);

    QStringList texto;
    Analise a;
    // Only a Resposta or Ocupado outcome with no error is analysed. Anything else keeps the
    // default Analise, whose conclusion is Pendente.
    if (!r.erro.isEmpty() ||
        (r.desfecho != Chamada::Desfecho::Resposta && r.desfecho != Chamada::Desfecho::Ocupado)) {
        texto << QStringLiteral("A consulta da sessão %1 não teve resposta (%2); a chamada continua sem "
                                "resposta.")
                     .arg(sessao(reg->sessao), Chamada::nome(r.desfecho));
        if (!r.erro.isEmpty())
            texto << r.erro;
        texto << Texto::paraExibicao(r.retorno);
    } else {
        a = analisa(*reg, r.retorno);
        texto << a.linhas;
    }
    QStringList arquivos;
    if (const auto &doc = a.documento) {
        const QString caminho = Arquivos::caminhoSaida(pastaDados, doc->saida, doc->nome);
        QString erro;
        if (Arquivos::grava(caminho, doc->dados, &erro)) {
            arquivos << caminho;
            texto << doc->titulo + Arquivos::ondeFicou(doc->saida, doc->comNome ? doc->nome : QString(),
                                                       pastaDados, pastaPrograma);
        } else {
            // The reply is in the history, but the file the page keeps is not there: still to be done.
            a.conclusao = Conclusao::Pendente;
            texto << erro;
        }
    }
    // The consultation row is completed whatever the answer was.
    banco.conclui(res.consulta, r, arquivos);
    // A Pendente conclusion leaves the pending row as it was, so it can be recovered again.
    if (a.conclusao != Conclusao::Pendente)
        banco.registraRecuperacao(pendente, a.conclusao == Conclusao::Recuperado ? Recuperado : NaoProcessado,
                                  arquivos);
    res.conclusao = a.conclusao;
    res.texto = texto.join(QLatin1Char('\n'));
    return res;
}

} // namespace Historico
