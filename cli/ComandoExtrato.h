// "extrato": the receipt of a returned CF-e or CFeCanc drawn to a PDF or PNG file, as the window's preview
// saves it. The only command that draws: the runner makes a graphical application (offscreen) for it.
#pragma once

#include "cli/ComandosExtras.h"

namespace ComandoExtrato {

const std::vector<LinhaDeComando::Opcao> *opcoes(const QStringList &posicionais);
int executa(const ComandosExtras::Contexto &c);

} // namespace ComandoExtrato
