// The status blocks of the two operational-status pages: the reply string in, the lines the page adds
// after the reply line out. A reply whose result is not "10000" gives no lines.
#pragma once

#include "logic/StatusCampos.h"

#include <QByteArray>
#include <QStringList>

namespace StatusOperacional {

// ConsultarStatusOperacional: fields 5 to 27 labelled with their keys (NSERIE, TIPO_LAN, ...), the
// operation state translated, everything else as received, then a closing line.
QStringList linhasStatus(const QByteArray &resposta);
QStringList linhasStatus(const Campos &campos); // a reply already split (Variante::SAT)

// ConsultarStatusOperacionalMFE: fields 5 to 57 with Portuguese labels; dates, codes and network
// configurations translated or re-indented, a few empty or zero fields left out. Only fields ended by a
// "|" are listed.
QStringList linhasStatusMFE(const QByteArray &resposta);
QStringList linhasStatusMFE(const Campos &campos); // a reply already split (Variante::MFE)

} // namespace StatusOperacional
