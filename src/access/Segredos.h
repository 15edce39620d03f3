// What never leaves the console in the clear: activation and emergency codes, and the passwords a network
// configuration carries. Records of a call (the history, an echoed call) keep everything else as sent.
#pragma once

#include "access/Catalogo.h"
#include "access/FuncoesDLL.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace Segredos {

// What stands in place of a secret.
inline constexpr const char *Mascara = "********";

// The arguments (after numeroSessao) with every secret parameter replaced by the mask, and the passwords
// inside a configuration document masked.
std::vector<Argumento> argumentos(const Catalogo::Operacao &op, const std::vector<Argumento> &args);
// The same for the values of a command text or a preview (numeroSessao's value first, then one per
// parameter, as Mostrar shows them).
QStringList valores(const Catalogo::Operacao &op, const QStringList &valores);

// A configuration document (or the "|"-separated slots of several) with the text of its password elements
// (proxy_senha, senha) masked; nothing else changes.
QByteArray semSenhas(const QByteArray &documento);

} // namespace Segredos
