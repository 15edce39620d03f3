/*
 * Runs one call of an operation and says how it ended. When the request names a folder, the
 * Integrador client is used and the way its wait ended picks the outcome. Otherwise the driver
 * entry is called through FuncoesDLL. On both paths, a reply whose field 1 equals the operation's
 * busy code counts as Ocupado. Any std::exception becomes Erro carrying its text, and the time is
 * measured around the whole attempt.
 */
#include "access/Chamada.h"

#include <QElapsedTimer>

namespace Chamada {

namespace {
// The result code, field 1 of the reply string.
bool codigoOcupado(const Catalogo::Operacao &op, const QByteArray &retorno) {
    // Field 1 after splitting on '|': for a reply "a|b|c" the code compared is "b".
    return retorno.split('|').value(1) == op.codigoOcupado;
}
} // namespace

Resultado executa(const Pedido &p, const FuncoesDLL &funcoes, UIntegrador::ClienteIntegrador &cliente) {
    const Catalogo::Operacao &op = *p.operacao;
    Resultado r;
    QElapsedTimer relogio;
    relogio.start();
    try {
        if (p.raizIntegrador) {
            const UIntegrador::Resultado ri = cliente.requisita({.operacao = &op,
                                                                 .identificador = p.identificador,
                                                                 .numeroSessao = p.numeroSessao,
                                                                 .argumentos = p.argumentos,
                                                                 .raiz = *p.raizIntegrador,
                                                                 .prazo = p.prazo,
                                                                 .cancelar = p.cancelar});
            r.retorno = ri.retorno;
            r.xml = ri.xml;
            // Only a reply that actually arrived is tested for the busy code; on timeout or cancel
            // the outcome records how the wait ended, whatever text the client returned.
            switch (ri.fim) {
            case UIntegrador::FimEspera::Resposta:
                r.desfecho = codigoOcupado(op, r.retorno) ? Desfecho::Ocupado : Desfecho::Resposta;
                break;
            case UIntegrador::FimEspera::TempoEsgotado:
                r.desfecho = Desfecho::TempoEsgotado;
                break;
            case UIntegrador::FimEspera::Cancelado:
                r.desfecho = Desfecho::Cancelado;
                break;
            case UIntegrador::FimEspera::SemPastas:
            case UIntegrador::FimEspera::SemPermissao:
                r.desfecho = Desfecho::Erro; // the failure text is the reply
                break;
            }
            // No reply came, and files that may have held it could not be read: that is the story to tell.
            if (const QString aviso = UIntegrador::avisoIgnorados(ri); !aviso.isEmpty()) {
                // This runs after the switch, so a non-empty warning replaces whichever outcome
                // the switch chose, Resposta included.
                r.desfecho = Desfecho::Erro;
                r.erro = aviso;
            }
        } else {
            r.retorno = funcoes.chama(op, p.numeroSessao, p.argumentos);
            r.desfecho = codigoOcupado(op, r.retorno) ? Desfecho::Ocupado : Desfecho::Resposta;
        }
    } catch (const std::exception &e) {
        r.desfecho = Desfecho::Erro;
        r.erro = QString::fromUtf8(e.what());
    }
    // Taken after the catch as well, so a failed call still reports its duration.
    r.duracaoMs = relogio.elapsed();
    return r;
}

QString nome(Desfecho d) {
    switch (d) {
    case Desfecho::Resposta:
        return QStringLiteral("resposta");
    case Desfecho::Ocupado:
        return QStringLiteral("ocupado");
    case Desfecho::TempoEsgotado:
        return QStringLiteral("tempo esgotado");
    case Desfecho::Cancelado:
        return QStringLiteral("cancelado");
    case Desfecho::Erro:
        return QStringLiteral("erro");
    }
    // Reached only for a value outside the enumerators, giving an empty name.
    return {};
}

} // namespace Chamada
