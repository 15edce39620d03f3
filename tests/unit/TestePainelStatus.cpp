// The device panel: status replies against the value and the colour of each indicator.
#include "comum/Impressao.h"
#include "logic/PainelStatus.h"

#include <gtest/gtest.h>
#include <map>

using namespace PainelStatus;
using StatusOperacional::Variante;

namespace {

// The fixed "now" passed to indicadores makes every age, day count and clock offset below come out
// the same on any run.
const QDateTime Agora(QDate(2025, 12, 13), QTime(12, 0, 0));

// Negative values give times after Agora: quando(-20) is 12:00:20, which is the device clock 20 s
// ahead in the default reply.
QByteArray quando(qint64 segundosAntes) {
    return Agora.addSecs(-segundosAntes).toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

constexpr qint64 Minuto = 60, Hora = 3600, Dia = 86400;

// Has the same length as a key built by chave (4 + 16 + 2 + 9 + 6 + 7 = 44), and fills fields 21
// and 22 in the default reply.
const QByteArray SemPendentes(44, '0');

// A key with its number (positions 32 to 37).
QByteArray chave(int nCFe) {
    // chave(12) puts "000012" right after the 31-character prefix; rightJustified pads but does
    // not cut, so numbers above 999999 would lengthen the key.
    return "3525"
           "1211222333000181"
           "59"
           "900004019" +
           QByteArray::number(nCFe).rightJustified(6, '0') + "1234567";
}

// A successful reply of a healthy device, with fields replaced by number; the MF-e variant carries the
// environment, the UF and ends every field with "|".
QByteArray resposta(std::map<int, QByteArray> mudancas = {}, Variante v = Variante::SAT) {
    // In the default reply every indicator is healthy: the clock is 20 s ahead, the last
    // transmission was 1 h ago, the last communication 10 min ago, and the certificate runs to
    // 2029.
    std::map<int, QByteArray> c = {
        {5, "900004019"},   {6, "DHCP"},        {7, "010.000.000.108"},
        {13, "CONECTADO"},  {14, "ALTO"},       {15, "4 GB"},
        {16, "120 KB"},     {17, quando(-20)},  {18, "01.00.00"},
        {19, "00.07"},      {20, chave(12)},    {21, SemPendentes},
        {22, SemPendentes}, {23, quando(Hora)}, {24, quando(10 * Minuto)},
        {25, "20250101"},   {26, "20291231"},   {27, "0"},
    };
    // Only MF-e replies carry fields 28 and 29; the test at the end reads field 28 as the
    // environment (ambiente 2).
    if (v == Variante::MFE)
        c.insert({{28, "2"}, {29, "23"}});
    // A change overrides a default or adds a new field number; an empty value leaves that field
    // empty.
    for (const auto &[i, valor] : mudancas)
        c[i] = valor;
    // The two empty fields after the message put map field 5 at zero-based position 5 of the split
    // reply.
    QByteArray r = "123456|10000|Resposta com Sucesso||";
    // Numbers up to the highest key that are missing from the map become empty fields, so adding
    // field 33 also creates empty fields 30 to 32.
    for (int i = 5; i <= c.rbegin()->first; ++i)
        r += "|" + (c.count(i) ? c[i] : QByteArray());
    return v == Variante::MFE ? r + "|" : r;
}

// A missing indicator records a failure without stopping the loop, and returns an empty static
// Item so the caller still has something to read.
const Item &item(const QList<Item> &l, Indicador i) {
    for (const Item &x : l)
        if (x.indicador == i)
            return x;
    static const Item nenhum;
    ADD_FAILURE() << "indicador ausente";
    return nenhum;
}

// Gives each colour a name, so a failed EXPECT_STREQ shows names rather than enum values; "?"
// covers values outside the four cases.
const char *nome(Cor c) {
    switch (c) {
    case Cor::Neutra:
        return "neutra";
    case Cor::Verde:
        return "verde";
    case Cor::Ambar:
        return "âmbar";
    case Cor::Vermelho:
        return "vermelha";
    }
    return "?";
}

} // namespace

// Worked numbers: 3 GB of 4 GB is 75,0% and amber, and 943,7 of 1024 Mbytes is 92,2% and red. A
// certificate expiring 13/02/2026 is 62 days from Agora and green, 60 days is amber, 15 days is
// red. Keys numbered 20 to 29 count as 29 − 20 + 1 = 10 CF-e (amber), 1 is green and 100 is red.
// With CF-e pending, a last transmission 25 h ago is amber and 3 days ago is red; with none
// pending, 10 days ago stays green. The clock is green at 20 s, amber at 2 min and red at 5 min
// off.
TEST(PainelStatus, CorDeCadaIndicador) {
    const struct {
        const char *caso;
        std::map<int, QByteArray> mudancas;
        Indicador indicador;
        Cor cor;
        QString valor;
        // Only the "violado" case switches to MF-e, where state code 10 has a name; an unnamed
        // code such as 7 shows as "código 7" in amber.
        Variante variante = Variante::SAT;
    } casos[] = {
        {"desbloqueado", {}, Indicador::Estado, Cor::Verde, "DESBLOQUEADO"},
        {"estado pelo nome", {{27, "DESBLOQUEADO"}}, Indicador::Estado, Cor::Verde, "DESBLOQUEADO"},
        {"bloqueado", {{27, "2"}}, Indicador::Estado, Cor::Vermelho, "BLOQUEIO CONTRIBUINTE"},
        {"violado", {{27, "10"}}, Indicador::Estado, Cor::Vermelho, "VIOLADO", Variante::MFE},
        {"estado sem nome", {{27, "7"}}, Indicador::Estado, Cor::Ambar, "código 7"},
        {"conectado", {}, Indicador::Rede, Cor::Verde, "CONECTADO"},
        {"sem rede", {{13, "NAO_CONECTADO"}}, Indicador::Rede, Cor::Vermelho, "NAO_CONECTADO"},
        {"rede desconhecida", {{13, "LIMITADA"}}, Indicador::Rede, Cor::Ambar, "LIMITADA"},
        {"memória folgada", {}, Indicador::Memoria, Cor::Verde, "120 KB de 4 GB (0,0%)"},
        {"memória a 75%", {{16, "3 GB"}}, Indicador::Memoria, Cor::Ambar, "3 GB de 4 GB (75,0%)"},
        {"memória a 90%",
         {{15, "1 Gbyte"}, {16, "943,7 Mbytes"}},
         Indicador::Memoria,
         Cor::Vermelho,
         "943,7 Mbytes de 1 Gbyte (92,2%)"},
        {"memória ilegível", {{16, "muita"}}, Indicador::Memoria, Cor::Neutra, "muita de 4 GB"},
        {"certificado longe",
         {{26, "20260213"}},
         Indicador::Certificado,
         Cor::Verde,
         "vence em 13/02/2026 (62 dias)"},
        {"certificado em 60 dias",
         {{26, "20260211"}},
         Indicador::Certificado,
         Cor::Ambar,
         "vence em 11/02/2026 (60 dias)"},
        {"certificado em 15 dias",
         {{26, "20251228"}},
         Indicador::Certificado,
         Cor::Vermelho,
         "vence em 28/12/2025 (15 dias)"},
        {"certificado hoje",
         {{26, "20251213"}},
         Indicador::Certificado,
         Cor::Vermelho,
         "vence hoje (13/12/2025)"},
        {"certificado vencido",
         {{26, "20251201"}},
         Indicador::Certificado,
         Cor::Vermelho,
         "vencido em 01/12/2025 (há 12 dias)"},
        {"sem certificado", {{26, ""}}, Indicador::Certificado, Cor::Neutra, "—"},
        {"transmissão antiga sem nada pendente",
         {{23, quando(10 * Dia)}},
         Indicador::UltimaTransmissao,
         Cor::Verde,
         "há 10 dias e 0 h (03/12/2025 - 12:00:00)"},
        {"transmissão de ontem com pendentes",
         {{21, chave(20)}, {22, chave(21)}, {23, quando(Dia + Hora)}},
         Indicador::UltimaTransmissao,
         Cor::Ambar,
         "há 1 dia e 1 h (12/12/2025 - 11:00:00)"},
        {"transmissão parada com pendentes",
         {{21, chave(20)}, {22, chave(21)}, {23, quando(3 * Dia)}},
         Indicador::UltimaTransmissao,
         Cor::Vermelho,
         "há 3 dias e 0 h (10/12/2025 - 12:00:00)"},
        {"nunca transmitiu", {{23, ""}}, Indicador::UltimaTransmissao, Cor::Neutra, "—"},
        {"comunicação recente",
         {},
         Indicador::UltimaComunicacao,
         Cor::Verde,
         "há 10 min (13/12/2025 - 11:50:00)"},
        {"comunicação de ontem",
         {{24, quando(Dia)}},
         Indicador::UltimaComunicacao,
         Cor::Ambar,
         "há 1 dia e 0 h (12/12/2025 - 12:00:00)"},
        {"comunicação há 5 dias",
         {{24, quando(5 * Dia + 2 * Hora)}},
         Indicador::UltimaComunicacao,
         Cor::Vermelho,
         "há 5 dias e 2 h (08/12/2025 - 10:00:00)"},
        {"nenhum CF-e em memória", {}, Indicador::CFeEmMemoria, Cor::Verde, "nenhum"},
        {"listas vazias", {{21, ""}, {22, ""}}, Indicador::CFeEmMemoria, Cor::Neutra, "—"},
        {"um CF-e em memória",
         {{21, chave(20)}, {22, chave(20)}},
         Indicador::CFeEmMemoria,
         Cor::Verde,
         "1 (do nº 20 ao nº 20)"},
        {"dez CF-e em memória",
         {{21, chave(20)}, {22, chave(29)}},
         Indicador::CFeEmMemoria,
         Cor::Ambar,
         "10 (do nº 20 ao nº 29)"},
        {"cem CF-e em memória",
         {{21, chave(20)}, {22, chave(119)}},
         Indicador::CFeEmMemoria,
         Cor::Vermelho,
         "100 (do nº 20 ao nº 119)"},
        {"lista sem números",
         {{21, "1"}, {22, SemPendentes}},
         Indicador::CFeEmMemoria,
         Cor::Ambar,
         "há CF-e aguardando transmissão"},
        {"relógio certo",
         {{17, quando(0)}},
         Indicador::Relogio,
         Cor::Verde,
         "13/12/2025 - 12:00:00 (igual ao deste computador)"},
        {"relógio 20 s adiantado",
         {},
         Indicador::Relogio,
         Cor::Verde,
         "13/12/2025 - 12:00:20 (20 s adiantado)"},
        {"relógio 2 min atrasado",
         {{17, quando(2 * Minuto)}},
         Indicador::Relogio,
         Cor::Ambar,
         "13/12/2025 - 11:58:00 (2 min atrasado)"},
        {"relógio 5 min adiantado",
         {{17, quando(-5 * Minuto)}},
         Indicador::Relogio,
         Cor::Vermelho,
         "13/12/2025 - 12:05:00 (5 min adiantado)"},
        {"relógio ilegível", {{17, "20251313250000"}}, Indicador::Relogio, Cor::Neutra, "—"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case builds a fresh reply with its own changes, so cases do not affect each other;
        // the reply, the variant and Agora are passed together.
        const std::optional<QList<Item>> l = indicadores(resposta(c.mudancas, c.variante), c.variante, Agora);
        ASSERT_TRUE(l);
        const Item &i = item(*l, c.indicador);
        EXPECT_STREQ(nome(i.cor), nome(c.cor));
        EXPECT_EQ(i.valor, c.valor);
    }
}

// A reply that stops after field 6 is still accepted; all eight indicators fall back to a dash,
// neutral colour and no bar fraction.
TEST(PainelStatus, RespostaCurtaMostraTracos) {
    const std::optional<QList<Item>> l =
        indicadores("123456|10000|Resposta com Sucesso|||900004019|DHCP", Variante::SAT, Agora);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->size(), 8);
    for (const Item &i : *l) {
        EXPECT_EQ(i.valor, QStringLiteral("—")) << i.rotulo.toStdString();
        EXPECT_EQ(i.cor, Cor::Neutra);
        EXPECT_FALSE(i.fracao);
    }
    // A reply with code 10001, or an empty one, yields no list at all instead of dashes.
    EXPECT_FALSE(indicadores("123456|10001|Código de ativação inválido||", Variante::SAT, Agora));
    EXPECT_FALSE(indicadores(QByteArray(), Variante::MFE, Agora));
}

TEST(PainelStatus, MemoriaDaABarra) {
    const std::optional<QList<Item>> l = indicadores(resposta({{16, "1 GB"}}), Variante::SAT, Agora);
    ASSERT_TRUE(l);
    // value_or(-1) makes a missing fraction fail the comparison; 1 GB used of the default 4 GB
    // gives 0.25.
    EXPECT_DOUBLE_EQ(item(*l, Indicador::Memoria).fracao.value_or(-1), 0.25);
}

TEST(PainelStatus, CamposLidosDasDuasVariantes) {
    // The MF-e reply is split at "|" only: a line break inside a field stays in it.
    const std::optional<StatusOperacional::Campos> c = StatusOperacional::divide(
        resposta({{33, "<config>\n<tipoInter>ETHE</tipoInter></config>"}}, Variante::MFE), Variante::MFE);
    // divide must succeed before campo and decodifica can be used; decodifica then reads typed
    // values from the fields.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->campo(33), QByteArray("<config>\n<tipoInter>ETHE</tipoInter></config>"));
    const StatusOperacional::Status s = StatusOperacional::decodifica(*c);
    EXPECT_EQ(s.ambiente, 2);
    // Sizes use binary multiples: "4 GB" is 4 << 30 and "120 KB" is 120 << 10.
    EXPECT_EQ(s.memoriaTotal, 4LL << 30);
    EXPECT_EQ(s.memoriaUsada, 120LL << 10);
    // The issue date is read from field 25 ("20250101"), and the last communication from field 24,
    // 10 minutes before Agora.
    EXPECT_EQ(s.certificadoEmissao, QDate(2025, 1, 1));
    EXPECT_EQ(s.ultimaComunicacao, Agora.addSecs(-10 * Minuto));
    EXPECT_EQ(StatusOperacional::tamanho("100 bytes"), 100);
    EXPECT_EQ(StatusOperacional::tamanho("2MB"), 2LL << 20);
    // A unit with no number, an unknown unit, and a size that would not fit in 64 bits
    // (99999999999 TB) each give an empty result.
    EXPECT_FALSE(StatusOperacional::tamanho("GB"));
    EXPECT_FALSE(StatusOperacional::tamanho("4 XB"));
    EXPECT_FALSE(StatusOperacional::tamanho("99999999999 TB"));
}
