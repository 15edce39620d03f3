#include "logic/PainelStatus.h"

#include <QLocale>
#include <cmath>

namespace PainelStatus {

namespace {

using StatusOperacional::Status;

constexpr qint64 Minuto = 60, Hora = 60 * Minuto, Dia = 24 * Hora;

// When an indicator turns amber and red: the value reaching 'ambar' (or 'vermelho') does, upwards, or
// downwards where a smaller value is the worse one.
struct Limite {
    Indicador indicador;
    double ambar, vermelho;
    bool menorEPior = false;
};

// The one table of thresholds.
const Limite Limites[] = {
    // Fraction of the memory used. The memory keeps the CF-e until they are transmitted and for a while
    // after; a device whose memory fills up stops emitting, so there must be room left for a day's sales
    // when the amber shows.
    {Indicador::Memoria, 0.70, 0.90},
    // Days until the certificate expires. A new one takes a request, an authority's issue and its
    // communication to the device: weeks, not days. Two months leave time for that; with a fortnight
    // left it is urgent; an expired certificate signs nothing (0 days and below stay red).
    {Indicador::Certificado, 60, 15, true},
    // Seconds since the last CF-e transmission, judged only while CF-e wait in memory (a device with
    // nothing to send has nothing to transmit). A day is a working day of sales held back; three are
    // a backlog that should not happen with a working link.
    {Indicador::UltimaTransmissao, double(Dia), double(3 * Dia)},
    // Seconds since the last exchange with the tax authority. A device talks to it many times a day;
    // a day without it is a sign of a broken link, and a device that goes on without it for long blocks
    // itself ("bloqueado por falta de comunicação"): five days leaves time to act before that.
    {Indicador::UltimaComunicacao, double(Dia), double(5 * Dia)},
    // CF-e waiting to be transmitted. One waiting is normal for a moment after a sale; ten mean the
    // transmissions are not keeping up; a hundred, that they have stopped.
    {Indicador::CFeEmMemoria, 10, 100},
    // Seconds between the device's clock and this computer's. Receipts carry the device's time; a minute
    // off shows in reports, five minutes is beyond what systems comparing times usually tolerate.
    {Indicador::Relogio, double(Minuto), double(5 * Minuto)},
};

Cor cor(Indicador i, double valor) {
    for (const Limite &l : Limites)
        if (l.indicador == i) {
            if (l.menorEPior)
                return valor <= l.vermelho ? Cor::Vermelho : valor <= l.ambar ? Cor::Ambar : Cor::Verde;
            return valor >= l.vermelho ? Cor::Vermelho : valor >= l.ambar ? Cor::Ambar : Cor::Verde;
        }
    return Cor::Neutra;
}

const QString Ausente = QStringLiteral("—");

// An indicator the reply gives nothing for: "—", no colour.
Item ausente(Indicador ind, const QString &rotulo) {
    Item i;
    i.indicador = ind;
    i.rotulo = rotulo;
    i.valor = Ausente;
    return i;
}

QString dataHoraTexto(const QDateTime &d) {
    return d.toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss"));
}

// "2 dias e 3 h", "3 h e 5 min", "4 min", "12 s": the two largest units that matter.
QString duracao(qint64 s) {
    s = std::abs(s);
    if (s >= Dia)
        return QStringLiteral("%1 %2 e %3 h")
            .arg(s / Dia)
            .arg(s / Dia == 1 ? u"dia" : u"dias")
            .arg(s % Dia / Hora);
    if (s >= Hora)
        return QStringLiteral("%1 h e %2 min").arg(s / Hora).arg(s % Hora / Minuto);
    if (s >= Minuto)
        return QStringLiteral("%1 min").arg(s / Minuto);
    return QStringLiteral("%1 s").arg(s);
}

Item estado(const Status &s) {
    Item i = ausente(Indicador::Estado, QStringLiteral("Estado"));
    if (!s.estado)
        return i;
    if (*s.estado == 10) {
        i.valor = QStringLiteral("VIOLADO");
        i.cor = Cor::Vermelho;
    } else if (const QString nome = StatusOperacional::nomeEstado(*s.estado); !nome.isEmpty()) {
        i.valor = nome;
        i.cor = *s.estado == 0 ? Cor::Verde : Cor::Vermelho;
    } else {
        i.valor = QStringLiteral("código %1").arg(*s.estado);
        i.cor = Cor::Ambar;
    }
    return i;
}

Item rede(const Status &s) {
    Item i = ausente(Indicador::Rede, QStringLiteral("Rede"));
    if (!s.statusLan)
        return i;
    i.valor = *s.statusLan;
    i.cor = *s.statusLan == QLatin1String("CONECTADO")       ? Cor::Verde
            : *s.statusLan == QLatin1String("NAO_CONECTADO") ? Cor::Vermelho
                                                             : Cor::Ambar;
    return i;
}

Item memoria(const Status &s) {
    Item i = ausente(Indicador::Memoria, QStringLiteral("Memória"));
    if (!s.memoriaUsadaTexto && !s.memoriaTotalTexto)
        return i;
    i.valor = s.memoriaUsadaTexto.value_or(Ausente) + QStringLiteral(" de ") +
              s.memoriaTotalTexto.value_or(Ausente);
    if (s.memoriaUsada && s.memoriaTotal && *s.memoriaTotal > 0) {
        const double f = double(*s.memoriaUsada) / double(*s.memoriaTotal);
        i.fracao = f;
        i.valor += QStringLiteral(" (%1%)").arg(
            QLocale(QLocale::Portuguese, QLocale::Brazil).toString(f * 100, 'f', 1));
        i.cor = cor(Indicador::Memoria, f);
    }
    return i;
}

Item certificado(const Status &s, const QDateTime &agora) {
    Item i = ausente(Indicador::Certificado, QStringLiteral("Certificado"));
    if (!s.certificadoVencimento)
        return i;
    const qint64 dias = agora.date().daysTo(*s.certificadoVencimento);
    const QString data = s.certificadoVencimento->toString(QStringLiteral("dd/MM/yyyy"));
    i.valor =
        dias < 0 ? QStringLiteral("vencido em %1 (há %2 dias)").arg(data).arg(-dias)
        : dias == 0
            ? QStringLiteral("vence hoje (%1)").arg(data)
            : QStringLiteral("vence em %1 (%2 %3)").arg(data).arg(dias).arg(dias == 1 ? u"dia" : u"dias");
    i.cor = cor(Indicador::Certificado, double(dias));
    return i;
}

// Whether CF-e wait in memory: the first and last keys of the list differ from zero.
bool chaveNula(const std::optional<QString> &k) {
    return !k || k->count(QLatin1Char('0')) == k->size();
}

bool haPendentes(const Status &s) {
    return !chaveNula(s.listaInicial) || !chaveNula(s.listaFinal);
}

Item ultima(Indicador ind, const QString &rotulo, const std::optional<QDateTime> &quando,
            const QDateTime &agora, bool julga) {
    Item i = ausente(ind, rotulo);
    if (!quando)
        return i;
    const qint64 s = quando->secsTo(agora);
    i.valor = (s < 0 ? QStringLiteral("daqui a %1") : QStringLiteral("há %1")).arg(duracao(s)) +
              QStringLiteral(" (") + dataHoraTexto(*quando) + QLatin1Char(')');
    i.cor = julga ? cor(ind, double(s)) : Cor::Verde;
    return i;
}

// The number in a key (positions 32 to 37).
std::optional<int> numeroDaChave(const std::optional<QString> &k) {
    if (!k || k->size() != 44)
        return std::nullopt;
    bool ok = false;
    const int n = k->mid(31, 6).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

Item pendentes(const Status &s) {
    Item i = ausente(Indicador::CFeEmMemoria, QStringLiteral("CF-e em memória"));
    if (!s.listaInicial && !s.listaFinal)
        return i;
    if (!haPendentes(s)) {
        i.valor = QStringLiteral("nenhum");
        i.cor = Cor::Verde;
        return i;
    }
    const std::optional<int> primeiro = numeroDaChave(s.listaInicial), ultimo = numeroDaChave(s.listaFinal);
    if (primeiro && ultimo && *ultimo >= *primeiro) {
        const int n = *ultimo - *primeiro + 1;
        i.valor = QStringLiteral("%1 (do nº %2 ao nº %3)").arg(n).arg(*primeiro).arg(*ultimo);
        i.cor = cor(Indicador::CFeEmMemoria, n);
    } else {
        i.valor = QStringLiteral("há CF-e aguardando transmissão");
        i.cor = Cor::Ambar;
    }
    return i;
}

Item relogio(const Status &s, const QDateTime &agora) {
    Item i = ausente(Indicador::Relogio, QStringLiteral("Relógio"));
    if (!s.dataHoraAtual)
        return i;
    const qint64 d = agora.secsTo(*s.dataHoraAtual);
    i.valor = dataHoraTexto(*s.dataHoraAtual) + (d == 0  ? QStringLiteral(" (igual ao deste computador)")
                                                 : d > 0 ? QStringLiteral(" (%1 adiantado)").arg(duracao(d))
                                                         : QStringLiteral(" (%1 atrasado)").arg(duracao(d)));
    i.cor = cor(Indicador::Relogio, double(std::abs(d)));
    return i;
}

} // namespace

QList<Item> indicadores(const Status &s, const QDateTime &agora) {
    return {estado(s),
            rede(s),
            memoria(s),
            certificado(s, agora),
            ultima(Indicador::UltimaTransmissao, QStringLiteral("Última transmissão"), s.ultimaTransmissao,
                   agora, haPendentes(s)),
            ultima(Indicador::UltimaComunicacao, QStringLiteral("Última comunicação"), s.ultimaComunicacao,
                   agora, true),
            pendentes(s),
            relogio(s, agora)};
}

std::optional<QList<Item>> indicadores(const QByteArray &resposta, StatusOperacional::Variante v,
                                       const QDateTime &agora) {
    const std::optional<StatusOperacional::Campos> c = StatusOperacional::divide(resposta, v);
    if (!c)
        return std::nullopt;
    return indicadores(StatusOperacional::decodifica(*c), agora);
}

} // namespace PainelStatus
