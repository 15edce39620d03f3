// quilora-cli: the console's operations from the shell, through the same catalogue, access layer, decoders,
// analysis and schema check as the window.
#pragma once

#include "cli/LinhaDeComando.h"

#include <QStringList>

namespace QuiloraCli {

// The options a command takes after it: an operation's own, or an extra command's.
const std::vector<LinhaDeComando::Opcao> *opcoesDe(const QString &comando, const QStringList &posicionais);

// Runs the command line (the arguments after the program's name) and gives the exit code.
int roda(const QStringList &argumentos);

} // namespace QuiloraCli
