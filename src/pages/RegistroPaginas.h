// Which page module serves each operation page.
#pragma once

#include "pages/PaginaOperacao.h"

// Builds the page of an operation: its own module when the registry names one, otherwise the common
// pattern (with the activation-code field when that is the only argument).
PaginaOperacao *criaPagina(const Catalogo::Operacao &op, EstadoConsole &estado, QWidget *pai);
