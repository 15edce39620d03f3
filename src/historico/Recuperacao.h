// Recovery of a call whose reply never came: ConsultarNumeroSessao asks the device for the reply of the
// call's session. What its answer means, and the steps the window and the command-line runner share: the
// call recorded as its own row linked to the pending one, the returned document kept as the call's page
// would have kept it, and the pending row's new state.
#pragma once

#include "access/Chamada.h"
#include "access/Decodificacao.h"
#include "historico/Historico.h"
#include "logic/Arquivos.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace Historico {

enum class Conclusao {
    Recuperado,    // the device gave the call's own reply back
    NaoProcessado, // the device has no such session: the call never reached it, and may be made again
    Pendente,      // any other answer: still unknown
};

struct Analise {
    Conclusao conclusao = Conclusao::Pendente;
    QStringList linhas; // the account the detail pane shows
    // A recovered success reply that carries a document the call's page keeps, as the page would keep it.
    std::optional<Decodificacao::Documento> documento;
};

// What 'retorno', the device's answer to ConsultarNumeroSessao for the session of 'pendente', says of it.
// The call's own reply is recognised by its session number and its operation's code family.
Analise analisa(const Registro &pendente, const QByteArray &retorno);

// The arguments of that ConsultarNumeroSessao: the activation code and the pending call's session.
std::vector<Argumento> argumentosConsulta(const Registro &pendente, const QByteArray &codigo);

struct ResultadoRecuperacao {
    Conclusao conclusao = Conclusao::Pendente;
    QString texto;       // what the detail pane shows of it
    qint64 consulta = 0; // the row of the ConsultarNumeroSessao call (0 when none was recorded)
};

// Recovers the row 'pendente' of 'banco'. 'pedido' is the ConsultarNumeroSessao call made ready for the
// access mode in use (session number, Integrador folder and identifier); its operation and arguments are
// filled here. 'chama' makes the call: the window runs it on the device thread behind its wait dialog, the
// runner calls Chamada::executa. The recovered document goes under 'pastaDados'; the message that says
// where names the folder as the pages do (see Arquivos::ondeFicou).
ResultadoRecuperacao recupera(Banco &banco, qint64 pendente, const QByteArray &codigo, Chamada::Pedido pedido,
                              const QString &pastaDados, const QString &pastaPrograma,
                              const std::function<Chamada::Resultado(const Chamada::Pedido &)> &chama);

} // namespace Historico
