// Texts built from the catalogue for display: the Integrador request preview of Mostrar and the coloured
// reference templates of the "XML Integrador" sub-pages.
#pragma once

#include "access/Catalogo.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace Modelos {

// One template line and whether it is red.
using Linha = std::pair<QString, bool>;
std::vector<Linha> modeloIntegrador(const Catalogo::Operacao &op);

// The preview of Mostrar. 'valores' holds numeroSessao's value first, then one per parameter.
QStringList previewIntegrador(const Catalogo::Operacao &op, const QString &identificador,
                              const QStringList &valores);

} // namespace Modelos
