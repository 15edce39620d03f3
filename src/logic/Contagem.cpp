/*
 * Turns a wait's elapsed milliseconds into whole seconds, treating negative input as zero, and
 * formats them with duracao, adding the seconds left when a limit is given.
 */
#include "logic/Contagem.h"

#include <algorithm>

namespace Contagem {

QString duracao(qint64 segundos) {
    if (segundos < 60)
        return QStringLiteral("%1 s").arg(segundos);
    return QStringLiteral("%1 min %2 s").arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString textoTempo(qint64 decorridoMs, std::optional<std::chrono::seconds> limite) {
    qint64 decorrido = std::max<qint64>(0, decorridoMs) / 1000;
    if (!limite)
        return QStringLiteral("Tempo decorrido: %1").arg(duracao(decorrido));
    const qint64 total = limite->count();
    // Clamping keeps the remaining time from going negative. For example, 130 s elapsed with a 120
    // s limit shows 2 min 00 s elapsed and 0 s left.
    decorrido = std::min(decorrido, total);
    return QStringLiteral("Tempo decorrido: %1\nTempo restante: %2")
        .arg(duracao(decorrido), duracao(total - decorrido));
}

} // namespace Contagem
