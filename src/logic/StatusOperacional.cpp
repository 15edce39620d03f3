/*
 * Builds the "Status" block of memo lines for both status replies. Each entry point splits the
 * reply with divide. It then walks the fields from field 5 onward and writes each one with linha
 * as a dotted label and a value. The SAT block uses the fixed keys and a 17-character label
 * column. The MF-e block uses RotulosStatusMFE, where each field's Forma picks its rendering, and
 * a 27-character column. When a field cannot be shown, the block ends there. Only a SAT block that
 * reaches its last field gets the closing dashed line; the MF-e block never gets one.
 */
#include "logic/StatusOperacional.h"

#include "logic/Ativacao.h"
#include "logic/RespostaXml.h"
#include "logic/Texto.h"

#include <QStringView>
#include <iterator>
#include <optional>

namespace StatusOperacional {

namespace {

// These keys cover fields 5 to 27 in order, so the key of field i sits at index i − 5, and their
// count sets UltimoCampoStatus.
const char16_t *const ChavesStatus[] = {
    u"NSERIE",    u"TIPO_LAN",  u"LAN_IP",       u"LAN_MAC",         u"LAN_MASK",       u"LAN_GW",
    u"LAN_DNS_1", u"LAN_DNS_2", u"STATUS_LAN",   u"NIVEL_BATERIA",   u"MT_TOTAL",       u"MT_USADA",
    u"DH_ATUAL",  u"VER_SB",    u"VER_LAYOUT",   u"ULTIMO_CF-E-SAT", u"LISTA_INICIAL",  u"LISTA_FINAL",
    u"DH_CFe",    u"DH_ULTIMA", u"CERT_EMISSAO", u"CERT_VENCIMENTO", u"ESTADO_OPERACAO"};

// How a field of the MF-e status is shown.
enum class Forma {
    Bruto,            // as received
    BrutoSeNaoVazio,  // as received; no line when empty
    DataHora,         // AAAAMMDDhhmmss as DD/MM/AAAA - hh:mm:ss
    DataHoraViolacao, // the same, an empty field read as all zeros
    DataHoraImpacto,  // the same; no line when empty or all zeros
    Data,             // AAAAMMDD as DD/MM/AAAA
    Estado,           // "10": VIOLADO; otherwise the operation state
    UF,               // the state's abbreviation and its code
    Traduzido,        // a code of the field's table, otherwise as received
    Rede,             // a network configuration, re-indented; no line for "NA"
    MacWifi,          // as received; no line for 00:00:00:00:00:00
};

// The code is compared with the raw field bytes exactly, with no trimming or decoding.
struct Traducao {
    const char *codigo;
    const char16_t *texto;
};
const Traducao Ambientes[] = {{"1", u"PRODUÇÃO"}, {"2", u"TESTES"}};
const Traducao NiveisBateria[] = {
    {"0", u"REMOVIDA - FALHA"}, {"1", u"BAIXO"}, {"2", u"MÉDIO"}, {"3", u"ALTO"}};
const Traducao Alimentacoes[] = {{"0", u"ERRO NA LEITURA DA FONTE DE ALIMENTAÇÃO"},
                                 {"1", u"FONTE EXTERNA"},
                                 {"2", u"BATERIA"},
                                 {"3", u"USB"}};
const Traducao Canais[] = {{"ETHE", u"ETHERNET"}, {"WIFI", u"WIFI"}};

// Only the Traduzido form uses 'traducoes' and 'nTraducoes'; every other form leaves them null and
// zero.
struct Rotulo {
    const char16_t *texto;
    Forma forma = Forma::Bruto;
    const Traducao *traducoes = nullptr;
    int nTraducoes = 0;
};
// The count is taken from the array's own length, so it always matches the table.
template <size_t N> Rotulo traduzido(const char16_t *texto, const Traducao (&t)[N]) {
    return {texto, Forma::Traduzido, t, int(N)};
}

// Fields 5 to 57 of the MF-e status reply.
const Rotulo RotulosStatusMFE[] = {
    {u"Número de Série"},
    {u"Tipo de Rede"},
    {u"IP"},
    {u"MAC"},
    {u"Máscara"},
    {u"Gateway"},
    {u"DNS Primário"},
    {u"DNS Secundário"},
    {u"Estado da Rede"},
    {u"Nível Bateria"},
    {u"Memória Total"},
    {u"Memória Usada"},
    {u"Horário Atual", Forma::DataHora},
    {u"Versão do SB"},
    {u"Versão do Layout"},
    {u"Último CFe emitido"},
    {u"Prim. CFe em memória"},
    {u"Último CFe em memória"},
    {u"Horário do última transm.", Forma::DataHora},
    {u"Horário da ùltima comunic.", Forma::DataHora},
    {u"Data de emissão do Cert.", Forma::Data},
    {u"Data do vecto do Cert.", Forma::Data},
    {u"Estado", Forma::Estado},
    traduzido(u"Ambiente", Ambientes),
    {u"UF", Forma::UF},
    traduzido(u"Nível da Bateria Externa", NiveisBateria),
    traduzido(u"Alimentação", Alimentacoes),
    traduzido(u"Canal de Comunic. em uso", Canais),
    {u"Configuração da rede 1", Forma::Rede},
    {u"Configuração da rede 2", Forma::Rede},
    {u"Configuração da rede 3", Forma::Rede},
    {u"Configuração da rede 4", Forma::Rede},
    {u"Operadora do Celular"},
    {u"Tecnologia da rede Celular"},
    {u"Identificação do SIMCARD 1"},
    {u"Assinante do SIMCARD 1"},
    {u"Identificação do SIMCARD 2", Forma::BrutoSeNaoVazio},
    {u"Assinante do SIMCARD 2", Forma::BrutoSeNaoVazio},
    {u"Horário da Violação", Forma::DataHoraViolacao},
    {u"Horário do Impacto", Forma::DataHoraImpacto},
    {u"MAC da interface ETHERNET"},
    {u"MAC da interface WIFI", Forma::MacWifi},
    {u"IMEI do Modem"},
    {u"Posição obtida via GPS"},
    {u"Horário da leitura via GPS", Forma::DataHora},
    {u"Erro da posição (GPS)"},
    {u"Posição obtida via LBS"},
    {u"Horário da leitura via LBS", Forma::DataHora},
    {u"Erro da posição (LBS)"},
    {u"Qde de satelites de GPS"},
    {u"Qualidade do sinal Celular"},
    {u"Redes WIFI disponíveis"},
    {u"Cupons pendentes de envio"},
};

constexpr int PrimeiroCampo = 5;
// 23 keys starting at field 5 end at field 27; the MF-e table's 53 labels end at field 57.
constexpr int UltimoCampoStatus = PrimeiroCampo + int(std::size(ChavesStatus)) - 1;        // 27
constexpr int UltimoCampoStatusMFE = PrimeiroCampo + int(std::size(RotulosStatusMFE)) - 1; // 57
// In the SAT reply the state is the last field shown, so a state that cannot be read also drops
// the closing line.
constexpr int CampoEstado = 27;
// The all-zero date-time is compared with the raw field; an empty violation time is replaced by it
// before formatting.
const char *const DataHoraZero = "00000000000000";

// The abbreviation of the state with this IBGE code, "00" where no state has it.
QString UFPorCodigo(int codigo) {
    for (const auto &u : Ativacao::unidadesFederativas())
        if (u.codigo == codigo)
            return QLatin1String(u.sigla);
    // A code that matches no entry gives "00" rather than an empty string.
    return QStringLiteral("00");
}

QStringList cabecalho() {
    // The block opens with an empty line, then the title.
    return {QString(), QStringLiteral("---- Status ----------------------------------")};
}

// " label ..... value", the dots filling the label to 'largura' characters.
QString linha(QStringView rotulo, int largura, QStringView valor) {
    // Example: with width 27, label "IP" and value "x", the line is " IP " followed by 25 dots, a
    // blank and "x".
    QString l;
    l.reserve(largura + valor.size() + 3);
    l += QLatin1Char(' ');
    l += rotulo;
    l += QLatin1Char(' ');
    l += QString(largura - rotulo.size(), QLatin1Char('.'));
    l += QLatin1Char(' ');
    l += valor;
    return l;
}

// The operation state of a code, or the field as received for a code without a name; nothing when the
// field is not an integer.
std::optional<QString> estado(const QByteArray &campo) {
    // Example: "1" gives BLOQUEIO SEFAZ, "7" gives the text "7" as it came, and "X" gives nothing.
    const QString texto = Texto::paraExibicao(campo);
    const std::optional<int> n = Texto::inteiro(texto);
    if (!n)
        return std::nullopt;
    const QString nome = nomeEstado(*n);
    return nome.isEmpty() ? texto : nome;
}

QString dataHora(const QString &c) {
    // This only slices by position: "AAAAMMDDhhmmss" becomes "DD/MM/AAAA - hh:mm:ss". The field is
    // not checked, so a short field gives a partial text.
    return c.mid(6, 2) + QLatin1Char('/') + c.mid(4, 2) + QLatin1Char('/') + c.mid(0, 4) +
           QStringLiteral(" - ") + c.mid(8, 2) + QLatin1Char(':') + c.mid(10, 2) + QLatin1Char(':') +
           c.mid(12, 2);
}

QString data(const QString &c) {
    return c.mid(6, 2) + QLatin1Char('/') + c.mid(4, 2) + QLatin1Char('/') + c.mid(0, 4);
}

constexpr int LarguraStatus = 17;
constexpr int LarguraStatusMFE = 27;

// Adds the lines of one MF-e status field. False when the field cannot be shown, which ends the block.
bool adicionaCampoMFE(QStringList &l, const Rotulo &r, const QByteArray &campo) {
    const QStringView rotulo(r.texto);
    auto valor = [&](QStringView v) { l << linha(rotulo, LarguraStatusMFE, v); };
    switch (r.forma) {
    case Forma::Bruto:
        valor(Texto::paraExibicao(campo));
        return true;
    case Forma::BrutoSeNaoVazio:
        if (!campo.isEmpty())
            valor(Texto::paraExibicao(campo));
        return true;
    case Forma::DataHora:
        valor(dataHora(Texto::paraExibicao(campo)));
        return true;
    case Forma::DataHoraViolacao:
        // An empty violation time is still shown, as "00/00/0000 - 00:00:00".
        valor(dataHora(Texto::paraExibicao(campo.isEmpty() ? QByteArray(DataHoraZero) : campo)));
        return true;
    case Forma::DataHoraImpacto:
        if (!campo.isEmpty() && campo != DataHoraZero)
            valor(dataHora(Texto::paraExibicao(campo)));
        return true;
    case Forma::Data:
        valor(data(Texto::paraExibicao(campo)));
        return true;
    case Forma::Estado: {
        // "10" is checked first, because nomeEstado has no name for it and estado would show only
        // the bare "10".
        if (campo == "10") {
            valor(u"VIOLADO");
            return true;
        }
        const std::optional<QString> e = estado(campo);
        // A state that is not an integer returns false, so no later field gets a line.
        if (!e)
            return false;
        valor(*e);
        return true;
    }
    case Forma::UF: {
        const QString texto = Texto::paraExibicao(campo);
        const std::optional<int> n = Texto::inteiro(texto);
        // Example: code 35 is shown as its state's abbreviation followed by " (35)". A code that
        // is not an integer ends the block.
        if (!n)
            return false;
        valor(UFPorCodigo(*n) + QStringLiteral(" (") + Texto::aparado(texto) + QLatin1Char(')'));
        return true;
    }
    case Forma::Traduzido:
        for (int i = 0; i < r.nTraducoes; ++i)
            if (campo == r.traducoes[i].codigo) {
                valor(r.traducoes[i].texto);
                return true;
            }
        valor(Texto::paraExibicao(campo));
        return true;
    case Forma::Rede:
        // "NA" adds no lines at all, not even the label.
        if (campo == "NA")
            return true;
        // The label line gets an empty value, followed by a line with a single blank and then the
        // re-indented XML. If RespostaXml::linhas throws, the block ends, and these two lines stay
        // in it.
        valor(u"");
        l << QStringLiteral(" ");
        try {
            l << RespostaXml::linhas(campo);
        } catch (const std::exception &) {
            return false;
        }
        return true;
    case Forma::MacWifi:
        if (campo != "00:00:00:00:00:00")
            valor(Texto::paraExibicao(campo));
        return true;
    }
    // This is reached only for a Forma value the switch does not list.
    return true;
}

} // namespace

QStringList linhasStatus(const QByteArray &resposta) {
    const std::optional<Campos> c = divide(resposta, Variante::SAT);
    return c ? linhasStatus(*c) : QStringList();
}

QStringList linhasStatus(const Campos &c) {
    QStringList l = cabecalho();
    const QList<QByteArray> &campos = c.campos;
    // The walk stops at field 27, or sooner when the reply has fewer fields.
    for (int i = PrimeiroCampo; i < campos.size() && i <= UltimoCampoStatus; ++i) {
        const QStringView chave(ChavesStatus[i - PrimeiroCampo]);
        if (i == CampoEstado) {
            const std::optional<QString> e = estado(campos.at(i));
            // Ending here returns the lines made so far without the closing dashed line.
            if (!e)
                return l;
            l << linha(chave, LarguraStatus, *e);
        } else {
            l << linha(chave, LarguraStatus, Texto::paraExibicao(campos.at(i)));
        }
    }
    l << QString(46, QLatin1Char('-'));
    return l;
}

QStringList linhasStatusMFE(const QByteArray &resposta) {
    const std::optional<Campos> c = divide(resposta, Variante::MFE);
    return c ? linhasStatusMFE(*c) : QStringList();
}

QStringList linhasStatusMFE(const Campos &c) {
    QStringList l = cabecalho();
    const QList<QByteArray> &campos = c.campos;
    // The block stops at field 57 or at the reply's last field; fields past 57 are never shown.
    for (int i = PrimeiroCampo; i < campos.size() && i <= UltimoCampoStatusMFE; ++i)
        if (!adicionaCampoMFE(l, RotulosStatusMFE[i - PrimeiroCampo], campos.at(i)))
            break;
    return l;
}

} // namespace StatusOperacional
