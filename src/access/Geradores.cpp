/*
 * Draws session numbers and request identifiers from the time of day. Each function folds hour,
 * minute, second and millisecond into a seed below 65536, takes one draw from sorteia and pads it
 * with zeros, so the same time always gives the same value.
 */
#include "access/Geradores.h"

namespace Geradores {

uint32_t sorteia(uint32_t semente, uint32_t limite) {
    uint32_t estado = semente * 134775813u + 1u;
    // The 64-bit product scales the state into [0, limite), e.g. state 1 with limite 999998 gives
    // 0.
    return static_cast<uint32_t>((static_cast<uint64_t>(estado) * limite) >> 32);
}

QString geranumsessao(const QTime &hora) {
    // (H*999 + M*9999 + S - ms*31073) mod 65536, on non-negative values.
    int64_t s = int64_t(hora.hour()) * 999 + int64_t(hora.minute()) * 9999 + hora.second() -
                int64_t(hora.msec()) * 31073;
    // Brings a negative sum into range, e.g. 00:00:00.001 gives -31073, then 34463.
    uint32_t semente = static_cast<uint32_t>(((s % 65536) + 65536) % 65536);
    // At 00:00:00.000 the seed is 0, the state 1 and the draw 0, so the result is "000001".
    uint32_t n = sorteia(semente, 999998u) + 1u;
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

QString geranumsessao() {
    return geranumsessao(QTime::currentTime());
}

QString GeraIdentificador(const QTime &hora) {
    uint32_t semente = (uint32_t(hora.hour()) * 9999u + uint32_t(hora.minute()) * 34463u +
                        uint32_t(hora.second()) + uint32_t(hora.msec()) * 16959u) %
                       65536u;
    uint32_t n = sorteia(semente, 99999998u) + 1u;
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

QString GeraIdentificador() {
    return GeraIdentificador(QTime::currentTime());
}

} // namespace Geradores
