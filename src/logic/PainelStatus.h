// The device at a glance: what the status panel shows of a decoded status reply, each indicator with the
// colour its value earns. Widget-free; the panel only draws these.
#pragma once

#include "logic/StatusCampos.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace PainelStatus {

enum class Indicador {
    Estado,            // unblocked, or which block
    Rede,              // the network link
    Memoria,           // used of total
    Certificado,       // days until the certificate expires
    UltimaTransmissao, // time since the last CF-e was transmitted
    UltimaComunicacao, // time since the last exchange with the tax authority
    CFeEmMemoria,      // CF-e waiting to be transmitted
    Relogio,           // the device's clock against this computer's
};

enum class Cor {
    Neutra, // nothing to judge: the reply lacks the field, or it cannot be read
    Verde,
    Ambar,
    Vermelho,
};

struct Item {
    Indicador indicador = Indicador::Estado;
    QString rotulo; // Portuguese caption
    QString valor;  // what the panel writes; "—" when the reply lacks the field
    Cor cor = Cor::Neutra;
    std::optional<double> fracao; // Memoria: used / total, for the bar
};

// Every indicator, in the panel's order. 'agora' is this computer's clock when the reply arrived.
QList<Item> indicadores(const StatusOperacional::Status &s, const QDateTime &agora);

// Convenience: the indicators of a reply, nothing when it is not a successful status reply.
std::optional<QList<Item>> indicadores(const QByteArray &resposta, StatusOperacional::Variante v,
                                       const QDateTime &agora);

} // namespace PainelStatus
