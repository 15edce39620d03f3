// One call of an operation as the window and the command-line runner make it, in either access mode: the
// same steps, and an outcome a record of the call can keep.
#pragma once

#include "access/Catalogo.h"
#include "access/FuncoesDLL.h"
#include "access/UIntegrador.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <atomic>
#include <optional>
#include <vector>

namespace Chamada {

enum class Desfecho {
    Resposta,      // the device answered (through the driver or the Integrador)
    Ocupado,       // it answered with the operation's busy code
    TempoEsgotado, // the Integrador's wait time passed without a reply: the busy reply stands in
    Cancelado,     // the user ended the wait: the busy reply stands in
    Erro,          // the device could not be reached, or its reply not read
};

struct Pedido {
    const Catalogo::Operacao *operacao = nullptr;
    int numeroSessao = 0;
    std::vector<Argumento> argumentos{}; // after numeroSessao
    // Integrador access: the folder that holds Input and Output, and the request's identifier. Without a
    // folder the call goes through the driver.
    std::optional<QString> raizIntegrador{};
    QString identificador{};
    std::atomic<bool> *cancelar = nullptr; // ends an Integrador wait early, from another thread
    std::optional<QDeadlineTimer> prazo{}; // an Integrador wait's end; by default the method's wait time
};

struct Resultado {
    QByteArray retorno{}; // the reply string, the Integrador client's failure text, or the busy reply
    QByteArray xml{};     // Integrador: the XML of the reply file that answered, when one did
    Desfecho desfecho = Desfecho::Resposta;
    // A fault to report in place of a reply (the driver lacks the entry, a reply file that cannot be read):
    // its reason. Empty when the reply string itself says what happened, as the Integrador client's failure
    // texts do (Desfecho::Erro all the same).
    QString erro{};
    qint64 duracaoMs = 0;
};

// Makes the call on the calling thread (the window's device thread, or the runner's), through the driver's
// entries or the Integrador client. Raises nothing: whatever goes wrong is Desfecho::Erro with its reason.
Resultado executa(const Pedido &p, const FuncoesDLL &funcoes, UIntegrador::ClienteIntegrador &cliente);

// The outcome's name as records show it ("resposta", "ocupado", "tempo esgotado", "cancelado", "erro").
QString nome(Desfecho d);

} // namespace Chamada
