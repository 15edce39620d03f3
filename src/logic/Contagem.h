// The time a device call has waited, as the wait dialog and the command-line runner's countdown show it.
#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace Contagem {

// "14 s" under a minute, "5 min 08 s" from a minute on.
QString duracao(qint64 segundos);
// The elapsed whole seconds and, for a call with a limit (an Integrador request's wait time), the seconds
// left, on two lines; the two always add up to the limit.
QString textoTempo(qint64 decorridoMs, std::optional<std::chrono::seconds> limite);

} // namespace Contagem
