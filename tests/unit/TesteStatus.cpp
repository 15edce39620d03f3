// The status blocks of pages 5 and 15, reply string against the exact lines shown.
#include "comum/Impressao.h"
#include "logic/StatusOperacional.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace StatusOperacional;

namespace {

// Fields 5 to 27, common to both status replies.
const QList<QByteArray> CamposComuns = {"900004019",
                                        "DHCP",
                                        "010.000.000.108",
                                        "00:0a:f8:12:34:56",
                                        "255.255.255.000",
                                        "010.000.000.001",
                                        "008.008.008.008",
                                        "008.008.004.004",
                                        "CONECTADO",
                                        "ALTO",
                                        "4 GB",
                                        "120 KB",
                                        "20191202153000",
                                        "01.05.00",
                                        "00.07",
                                        "35191211222333000181599000040190000011234567",
                                        "35191211222333000181599000040190000011234567",
                                        "35191211222333000181599000040190000011234567",
                                        "20191202152959",
                                        "20191202153001",
                                        "20190101",
                                        "20291231",
                                        "0"};

// Fields 28 to 57 of the MF-e reply.
const QList<QByteArray> CamposMFE = {
    "2",
    "23",
    "3",
    "1",
    "ETHE",
    "<?xml version=\\\"1.0\\\"?><config><tipoInter>ETHE</tipoInter></config>",
    "NA",
    "NA",
    "NA",
    "VIVO",
    "4G",
    "89551012345678901234",
    "5585999990000",
    "",
    "",
    "",
    "00000000000000",
    "00:0a:f8:12:34:56",
    "00:00:00:00:00:00",
    "356938035643809",
    "-3.731862,-38.526670",
    "20191202152000",
    "5",
    "-3.7320,-38.5270",
    "20191202152100",
    "500",
    "7",
    "18",
    "Rede1;Rede2",
    "0"};

// Puts a "|" between fields and none at either end, so the element at index i becomes field i of
// the reply; an empty list gives an empty array.
QByteArray junta(const QList<QByteArray> &campos) {
    QByteArray r;
    for (qsizetype i = 0; i < campos.size(); ++i)
        r += (i ? "|" : "") + campos[i];
    return r;
}

// A reply of the given code with fields 0 to 4 as the device writes them and the given status fields;
// 'mudancas' replaces fields by their number.
QByteArray resposta(const QList<QByteArray> &status, std::map<int, QByteArray> mudancas = {},
                    const QByteArray &codigo = "10000") {
    // Five fixed fields come first, so the first status value lands at field 5; field 1 carries
    // the code, and "10000" is the code these tests use when they expect a block.
    QList<QByteArray> c = {"123456", codigo, "Resposta com Sucesso", "", ""};
    c += status;
    // Keys are field numbers of the whole reply, so {27, "4"} replaces the last common field (5 +
    // 22); each key must be below the field count.
    for (const auto &[i, v] : mudancas)
        c[i] = v;
    return junta(c);
}

QByteArray statusMFE(std::map<int, QByteArray> mudancas = {}) {
    // The 23 common and 30 MF-e fields fill fields 5 to 57; page 15 needs the final "|" to list
    // field 57, as Pagina15RotulosTraducoesEDatas shows.
    return resposta(CamposComuns + CamposMFE, std::move(mudancas)) + "|";
}

// First line of every block, after the leading empty line.
const QString Cabecalho = "---- Status ----------------------------------";

} // namespace

// Page 5 prints each common field under its key with the dots aligned, keeps values as sent and
// turns state code "0" into its name. The block is one empty line, the header, 23 field lines and
// a line of 46 dashes: 26 lines in all.
TEST(StatusOperacional, Pagina5ListaAsChavesEOEstado) {
    const QStringList esperado = {
        "",
        Cabecalho,
        " NSERIE ........... 900004019",
        " TIPO_LAN ......... DHCP",
        " LAN_IP ........... 010.000.000.108",
        " LAN_MAC .......... 00:0a:f8:12:34:56",
        " LAN_MASK ......... 255.255.255.000",
        " LAN_GW ........... 010.000.000.001",
        " LAN_DNS_1 ........ 008.008.008.008",
        " LAN_DNS_2 ........ 008.008.004.004",
        " STATUS_LAN ....... CONECTADO",
        " NIVEL_BATERIA .... ALTO",
        " MT_TOTAL ......... 4 GB",
        " MT_USADA ......... 120 KB",
        " DH_ATUAL ......... 20191202153000",
        " VER_SB ........... 01.05.00",
        " VER_LAYOUT ....... 00.07",
        " ULTIMO_CF-E-SAT .. 35191211222333000181599000040190000011234567",
        " LISTA_INICIAL .... 35191211222333000181599000040190000011234567",
        " LISTA_FINAL ...... 35191211222333000181599000040190000011234567",
        " DH_CFe ........... 20191202152959",
        " DH_ULTIMA ........ 20191202153001",
        " CERT_EMISSAO ..... 20190101",
        " CERT_VENCIMENTO .. 20291231",
        " ESTADO_OPERACAO .. DESBLOQUEADO",
        QString(46, '-'),
    };
    EXPECT_EQ(linhasStatus(resposta(CamposComuns)), esperado);
    // A "|" at the end opens no further field.
    EXPECT_EQ(linhasStatus(resposta(CamposComuns) + "|"), esperado);
}

// Each case changes one field of the full reply and checks the line count and one line. A state
// that is not an integer, such as "0 ", ends the block before the state line and without the
// dashes: blank, header and fields 5 to 26 give 24 lines. An empty last field is dropped, so the
// block closes after field 26 with 25 lines. The short reply lists fields 5 and 6: blank, header,
// two lines and the dashes make 5.
TEST(StatusOperacional, Pagina5CasosDeBorda) {
    // Replaces field i of the common reply.
    auto comCampo = [](int i, const QByteArray &v) { return resposta(CamposComuns, {{i, v}}); };
    const struct {
        const char *caso;
        QByteArray resposta;
        // Negative values count from the end: -1 is the last line, and -2 is the line before the
        // dashes in a full block.
        std::optional<int> linha; // index of the line checked, counting from the end
        QString texto;
        // Expected number of lines; a full block has 26.
        int total;
    } casos[] = {
        {"estado 4", comCampo(27, "4"), -2, " ESTADO_OPERACAO .. BLOQUEIO PARA DESATIVACAO", 26},
        {"estado com brancos antes", comCampo(27, "  2"), -2, " ESTADO_OPERACAO .. BLOQUEIO CONTRIBUINTE",
         26},
        {"estado sem nome", comCampo(27, "7"), -2, " ESTADO_OPERACAO .. 7", 26},
        {"campo vazio", comCampo(6, ""), 3, " TIPO_LAN ......... ", 26},
        {"acentos em UTF-8", comCampo(13, "DESCONECTADO \xC3\xA0 rede"), 10,
         " STATUS_LAN ....... DESCONECTADO à rede", 26},
        // The state is not an integer: the block ends there, without its closing line.
        {"estado com branco depois", comCampo(27, "0 "), -1, " CERT_VENCIMENTO .. 20291231", 24},
        // An empty last field is no field: the block closes after field 26.
        {"estado vazio no fim", comCampo(27, ""), -2, " CERT_VENCIMENTO .. 20291231", 25},
        {"resposta curta", junta({"1", "10000", "msg", "", "", "SERIE", "DHCP"}), -2,
         " TIPO_LAN ......... DHCP", 5},
        {"campos a mais", resposta(CamposComuns + QList<QByteArray>{"extra"}), -2,
         " ESTADO_OPERACAO .. DESBLOQUEADO", 26},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QStringList l = linhasStatus(c.resposta);
        // ASSERT leaves the test at the first wrong count, so for the counts in this table the
        // index below stays within the list.
        ASSERT_EQ(l.size(), c.total);
        // With 26 lines and -2 the index is 26 - 2 = 24, the ESTADO_OPERACAO line.
        EXPECT_EQ(l.at(*c.linha < 0 ? l.size() + *c.linha : *c.linha), c.texto);
    }
}

// No block comes from a reply whose code is not 10000, from one with a single non-empty item, from
// an empty reply, or from a message without separators; page 15 is checked with the final "|" it
// needs.
TEST(StatusOperacional, SemSucessoNaoHaBloco) {
    for (const QByteArray &r :
         {resposta(CamposComuns, {}, "10001"),
          QByteArray("123456|10098|SAT em processamento. Tente novamente.||"), QByteArray("10000"),
          QByteArray("|10000"), QByteArray(),
          QByteArray("Diret\xC3\xB3rios do Integrador n\xC3\xA3o est\xC3\xA3o presentes.\n\rVerifique")}) {
        EXPECT_TRUE(linhasStatus(r).isEmpty()) << r.toStdString();
        EXPECT_TRUE(linhasStatusMFE(r + "|").isEmpty()) << r.toStdString();
    }
    // Empty items do not count: the code is the second item that is not empty.
    EXPECT_EQ(linhasStatus("123456||10000|||||x").value(1), Cabecalho);
}

// Page 15 uses long labels and names the codes of fields 27 to 32. It shows 14-digit times as
// dd/MM/yyyy - hh:mm:ss (20191202153000 gives 02/12/2019 - 15:30:00) and 8-digit dates as
// dd/MM/yyyy. The configuration in field 33 follows its header and a line holding one blank,
// unescaped and indented by two spaces; fields holding NA give no line.
TEST(StatusOperacional, Pagina15RotulosTraducoesEDatas) {
    const QStringList esperado = {
        "",
        Cabecalho,
        " Número de Série ............ 900004019",
        " Tipo de Rede ............... DHCP",
        " IP ......................... 010.000.000.108",
        " MAC ........................ 00:0a:f8:12:34:56",
        " Máscara .................... 255.255.255.000",
        " Gateway .................... 010.000.000.001",
        " DNS Primário ............... 008.008.008.008",
        " DNS Secundário ............. 008.008.004.004",
        " Estado da Rede ............. CONECTADO",
        " Nível Bateria .............. ALTO",
        " Memória Total .............. 4 GB",
        " Memória Usada .............. 120 KB",
        " Horário Atual .............. 02/12/2019 - 15:30:00",
        " Versão do SB ............... 01.05.00",
        " Versão do Layout ........... 00.07",
        " Último CFe emitido ......... 35191211222333000181599000040190000011234567",
        " Prim. CFe em memória ....... 35191211222333000181599000040190000011234567",
        " Último CFe em memória ...... 35191211222333000181599000040190000011234567",
        " Horário do última transm. .. 02/12/2019 - 15:29:59",
        " Horário da ùltima comunic. . 02/12/2019 - 15:30:01",
        " Data de emissão do Cert. ... 01/01/2019",
        " Data do vecto do Cert. ..... 31/12/2029",
        " Estado ..................... DESBLOQUEADO",
        " Ambiente ................... TESTES",
        " UF ......................... CE (23)",
        " Nível da Bateria Externa ... ALTO",
        " Alimentação ................ FONTE EXTERNA",
        " Canal de Comunic. em uso ... ETHERNET",
        " Configuração da rede 1 ..... ",
        " ",
        "<?xml version=\"1.0\"?>",
        "<config>",
        "  <tipoInter>ETHE</tipoInter>",
        "</config>",
        " Operadora do Celular ....... VIVO",
        " Tecnologia da rede Celular . 4G",
        " Identificação do SIMCARD 1 . 89551012345678901234",
        " Assinante do SIMCARD 1 ..... 5585999990000",
        " Horário da Violação ........ 00/00/0000 - 00:00:00",
        " MAC da interface ETHERNET .. 00:0a:f8:12:34:56",
        " IMEI do Modem .............. 356938035643809",
        " Posição obtida via GPS ..... -3.731862,-38.526670",
        " Horário da leitura via GPS . 02/12/2019 - 15:20:00",
        " Erro da posição (GPS) ...... 5",
        " Posição obtida via LBS ..... -3.7320,-38.5270",
        " Horário da leitura via LBS . 02/12/2019 - 15:21:00",
        " Erro da posição (LBS) ...... 500",
        " Qde de satelites de GPS .... 7",
        " Qualidade do sinal Celular . 18",
        " Redes WIFI disponíveis ..... Rede1;Rede2",
        " Cupons pendentes de envio .. 0",
    };
    EXPECT_EQ(linhasStatusMFE(statusMFE()), esperado);
    // Without the final "|" the last field is not listed.
    QByteArray semBarra = statusMFE();
    semBarra.chop(1);
    EXPECT_EQ(linhasStatusMFE(semBarra), esperado.mid(0, esperado.size() - 1));
}

namespace {
// The line of the labelled field, or nothing when the block has no line with that label.
std::optional<QString> linhaDe(const QStringList &l, const QString &rotulo) {
    // The label must be followed by " ." so that "Estado" does not match " Estado da Rede .....";
    // the first matching line is returned.
    for (const QString &x : l)
        if (x.startsWith(' ' + rotulo + " ."))
            return x;
    return std::nullopt;
}
} // namespace

// Values are shown as sent unless a code is named: " 1" in Ambiente keeps its blank and unknown
// codes stay as numbers, while UF accepts a leading blank and shows an unknown state as 00. Dates
// are cut by position with no length check, so "2019120215" gives "02/12/2019 - 15::" and an empty
// time gives "// - ::".
TEST(StatusOperacional, Pagina15CasosDeBorda) {
    const struct {
        int campo;
        QByteArray valor;
        QString rotulo;
        std::optional<QString> linha; // nothing: no line for the field
    } casos[] = {
        {27, "10", "Estado", " Estado ..................... VIOLADO"},
        {27, "1", "Estado", " Estado ..................... BLOQUEIO SEFAZ"},
        {27, "3", "Estado", " Estado ..................... BLOQUEIO AUTONOMO"},
        {28, "1", "Ambiente", " Ambiente ................... PRODUÇÃO"},
        {28, "3", "Ambiente", " Ambiente ................... 3"},
        {28, " 1", "Ambiente", " Ambiente ...................  1"},
        {29, "35", "UF", " UF ......................... SP (35)"},
        {29, " 53", "UF", " UF ......................... DF (53)"},
        {29, "0", "UF", " UF ......................... 00 (0)"},
        {29, "99", "UF", " UF ......................... 00 (99)"},
        {30, "0", "Nível da Bateria Externa", " Nível da Bateria Externa ... REMOVIDA - FALHA"},
        {30, "1", "Nível da Bateria Externa", " Nível da Bateria Externa ... BAIXO"},
        {30, "2", "Nível da Bateria Externa", " Nível da Bateria Externa ... MÉDIO"},
        {31, "0", "Alimentação", " Alimentação ................ ERRO NA LEITURA DA FONTE DE ALIMENTAÇÃO"},
        {31, "2", "Alimentação", " Alimentação ................ BATERIA"},
        {31, "3", "Alimentação", " Alimentação ................ USB"},
        {31, "", "Alimentação", " Alimentação ................ "},
        {32, "WIFI", "Canal de Comunic. em uso", " Canal de Comunic. em uso ... WIFI"},
        {32, "ethe", "Canal de Comunic. em uso", " Canal de Comunic. em uso ... ethe"},
        {33, "NA", "Configuração da rede 1", std::nullopt},
        {41, "8955", "Identificação do SIMCARD 2", " Identificação do SIMCARD 2 . 8955"},
        {42, "", "Assinante do SIMCARD 2", std::nullopt},
        {43, "20200304050607", "Horário da Violação", " Horário da Violação ........ 04/03/2020 - 05:06:07"},
        {44, "20200304050607", "Horário do Impacto", " Horário do Impacto ......... 04/03/2020 - 05:06:07"},
        {44, "", "Horário do Impacto", std::nullopt},
        {46, "00:0a:f8:00:00:01", "MAC da interface WIFI", " MAC da interface WIFI ...... 00:0a:f8:00:00:01"},
        {17, "2019120215", "Horário Atual", " Horário Atual .............. 02/12/2019 - 15::"},
        {17, "", "Horário Atual", " Horário Atual .............. // - ::"},
        {25, "201912", "Data de emissão do Cert.", " Data de emissão do Cert. ... /12/2019"},
        {5, "S\xC3\xA9rie", "Número de Série", " Número de Série ............ Série"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        // Only the field of the case differs from the full reply; linhaDe looks for its label
        // anywhere in the block.
        EXPECT_EQ(linhaDe(linhasStatusMFE(statusMFE({{c.campo, c.valor}})), c.rotulo), c.linha);
    }
}

// Field 33 + n - 1 holds network n, so field 34 is network 2 and field 36 is network 4. The
// escaped quotes and \n of field 34 come out as plain XML, one element per line with a two-space
// indent, and a configuration without a declaration gets one.
TEST(StatusOperacional, Pagina15RedesReindentadas) {
    const QStringList l = linhasStatusMFE(statusMFE(
        {{34, "<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\\n<config><tipoInter>WIFI</tipoInter>"
              "<ssid>Caf\xC3\xA9</ssid></config>"},
         {36, "<config/>"}}));
    const QStringList rede2 = {" Configuração da rede 2 ..... ",
                               " ",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                               "<config>",
                               "  <tipoInter>WIFI</tipoInter>",
                               "  <ssid>Café</ssid>",
                               "</config>"};
    const QStringList rede4 = {" Configuração da rede 4 ..... ", " ", "<?xml version=\"1.0\"?>", "<config/>"};
    // The header lines are looked up first, and ASSERT stops the test before mid() could run with
    // -1.
    const qsizetype i2 = l.indexOf(rede2.first()), i4 = l.indexOf(rede4.first());
    ASSERT_GE(i2, 0);
    ASSERT_GE(i4, 0);
    EXPECT_EQ(l.mid(i2, rede2.size()), rede2);
    EXPECT_EQ(l.mid(i4, rede4.size()), rede4);
    // The line after network 4 shows that its block has exactly these four lines.
    EXPECT_EQ(l.value(i4 + rede4.size()), " Operadora do Celular ....... VIVO");
}

// A field that cannot be read ends the listing silently, with no closing line: a non-integer state
// stops after field 26, and a bad UF stops after Ambiente. "23 " fails where " 53" was accepted,
// so a trailing blank breaks the number. A configuration that is not XML keeps its header and
// blank line.
TEST(StatusOperacional, Pagina15FalhaNoBlocoTerminaEmSilencio) {
    const struct {
        int campo;
        QByteArray valor;
        QString ultima; // the last line shown
    } casos[] = {
        {27, "ab", " Data do vecto do Cert. ..... 31/12/2029"},
        {27, "", " Data do vecto do Cert. ..... 31/12/2029"},
        {29, "ab", " Ambiente ................... TESTES"},
        {29, "23 ", " Ambiente ................... TESTES"},
        // A network configuration that is not XML: its header and blank line stay, nothing after.
        {33, "<config>", " "},
        {33, "", " "},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        const QStringList l = linhasStatusMFE(statusMFE({{c.campo, c.valor}}));
        // Checked before last(), which needs a non-empty list.
        ASSERT_FALSE(l.isEmpty());
        EXPECT_EQ(l.last(), c.ultima);
    }
}

// Page 15 blocks have no closing dashes, so the short block ends with its last field.
TEST(StatusOperacional, Pagina15CamposVaziosECurtos) {
    // Fields up to 7 only; field 6 empty between two "|".
    EXPECT_EQ(linhasStatusMFE("1|10000|m|||SERIE||10.0.0.1|"),
              QStringList({"", Cabecalho, " Número de Série ............ SERIE",
                           " Tipo de Rede ............... ", " IP ......................... 10.0.0.1"}));
    // Fields past 57 have no label and are not listed.
    EXPECT_EQ(linhasStatusMFE(statusMFE() + "extra|"), linhasStatusMFE(statusMFE()));
}
