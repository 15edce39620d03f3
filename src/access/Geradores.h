// Session numbers and Integrador request identifiers: both are drawn from the time of day with the
// same 32-bit linear congruential generator, reseeded on every draw.
#pragma once

#include <QString>
#include <QTime>
#include <cstdint>

namespace Geradores {

// One draw below 'limite' from a generator whose state is 'semente'.
uint32_t sorteia(uint32_t semente, uint32_t limite);

// Six digits, 000001 to 999998.
QString geranumsessao(const QTime &hora);
QString geranumsessao();

// Eight digits, 00000001 to 99999998.
QString GeraIdentificador(const QTime &hora);
QString GeraIdentificador();

} // namespace Geradores
