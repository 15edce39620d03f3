// quilora-cli: the console's operations from the shell, through the same catalogue, access layer, decoders,
// analysis and schema check as the window.
#pragma once

#include "cli/LinhaDeComando.h"

#include <QStringList>

namespace QuiloraCli {

// The options a command takes after it: an operation's own, or an extra command's.
const std::vector<LinhaDeComando::Opcao> *opcoesDe(const QString &comando, const QStringList &posicionais);

// Whether the command line names a command that draws (it needs a graphical application). A line that
// cannot be used does not: its error needs none.
bool desenha(const QStringList &argumentos);

// Runs the command line (the arguments after the program's name) and gives the exit code.
int roda(const QStringList &argumentos);

} // namespace QuiloraCli
