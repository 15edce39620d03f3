// The receipt model: a returned CF-e or CFeCanc in, the receipt's blocks and lines out.
#include "comum/Impressao.h"
#include "logic/Extrato.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using namespace Extrato;

namespace {

// Only the first two digits are read as the state. LinhaDeConsultaPorUF swaps them to change the
// line under the QR code. The cancellation's key differs from this one only in its last eight
// digits, so both footers share the first row of key groups and the first three groups of the
// second row.
const char *const ChaveVenda = "35251211222333000181599000040190001233456781";
const char *const ChaveCancelamento = "35251211222333000181599000040190001249876543";
// 340 'Q' bytes plus "AB==" make a 344-character signature. It is the last field of the sale's QR
// text, and linhas cuts QR data to 44 characters, so it shows only in full-text comparisons.
const QByteArray AssinaturaQR = QByteArray(340, 'Q') + "AB==";

// A CF-e as a device returns it: an issuer of São Paulo, a buyer, an item with a discount and the tax
// value of Lei 12.741, a service with its ISSQN deduction, two payments with change, the contributor's
// notes and one observation of the tax authority.
QByteArray venda() {
    // The raw string is split so the key and signature constants can be spliced in. The amounts
    // are consistent: 24.69 − 1.00 = 23.69 for the item, and 24.69 + 1234.50 = 1259.19 gross, less
    // 1.00, gives 1258.19. The payments 1000.00 + 300.00 = 1300.00 leave 41.81 change, and the tax
    // values give 3.21 + 100.00 = 103.21. The ISSQN base is 1234.50 − 10.00 = 1224.50.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<CFe><infCFe Id="CFe)") +
           ChaveVenda + R"(" versao="0.07" versaoDadosEnt="0.07" versaoSB="010000">
<ide><cUF>35</cUF><cNF>345678</cNF><mod>59</mod><nserieSAT>900004019</nserieSAT><nCFe>000123</nCFe>
<dEmi>20251213</dEmi><hEmi>024402</hEmi><cDV>1</cDV><tpAmb>1</tpAmb><CNPJ>16716114000172</CNPJ>
<signAC>SGR</signAC><assinaturaQRCODE>)" +
           AssinaturaQR + R"(</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>
<emit><CNPJ>11222333000181</CNPJ><xNome>CONTRIBUINTE EMULADO LTDA</xNome><xFant>LOJA EMULADA</xFant>
<enderEmit><xLgr>RUA DO MODULO FISCAL</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><xMun>SAO PAULO</xMun>
<CEP>01001000</CEP></enderEmit><IE>111111111111</IE><IM>123456</IM><cRegTrib>3</cRegTrib></emit>
<dest><CPF>11144477735</CPF></dest>
<det nItem="1"><prod><cProd>7891234567895</cProd><xProd>Café torrado e moído tradicional 500 g</xProd>
<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>12.345</vUnCom><vProd>24.69</vProd>
<indRegra>A</indRegra><vDesc>1.00</vDesc><vItem>23.69</vItem></prod>
<imposto><vItem12741>3.21</vItem12741><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS>
<vICMS>4.26</vICMS></ICMS00></ICMS></imposto></det>
<det nItem="2"><prod><cProd>SRV01</cProd><xProd>Instalação</xProd><CFOP>5933</CFOP><uCom>SV</uCom>
<qCom>1.0000</qCom><vUnCom>1234.50</vUnCom><vProd>1234.50</vProd><indRegra>A</indRegra><vItem>1234.50</vItem>
</prod><imposto><vItem12741>100.00</vItem12741><ISSQN><vDeducISSQN>10.00</vDeducISSQN><vBC>1224.50</vBC>
<vAliq>5.00</vAliq><vISSQN>61.23</vISSQN></ISSQN></imposto></det>
<total><ICMSTot><vICMS>4.26</vICMS><vProd>1259.19</vProd><vDesc>1.00</vDesc><vOutro>0.00</vOutro></ICMSTot>
<vCFe>1258.19</vCFe><vCFeLei12741>103.21</vCFeLei12741></total>
<pgto><MP><cMP>01</cMP><vMP>1000.00</vMP></MP><MP><cMP>03</cMP><vMP>300.00</vMP></MP><vTroco>41.81</vTroco></pgto>
<infAdic><infCpl>Obrigado pela preferência!</infCpl><obsFisco xCampo="xCampo1">
<xTexto>ICMS a ser recolhido conforme LC 123/2006 - Simples Nacional</xTexto></obsFisco></infAdic>
</infCFe></CFe>)";
}

// The cancellation of that sale, as the device returns it.
QByteArray cancelamento() {
    // There are two dates. The pair before ide holds the sale's 02:44:02, while ide holds the
    // cancellation's own 02:50:10. chCanc is "CFe" plus the sale's key. The tests use it to check
    // that a given CF-e is the cancelled one.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<CFeCanc><infCFe Id="CFe)") +
           ChaveCancelamento + R"(" chCanc="CFe)" + ChaveVenda + R"(" versao="0.07">
<dEmi>20251213</dEmi><hEmi>024402</hEmi><ide><cUF>35</cUF><cNF>987654</cNF><mod>59</mod>
<nserieSAT>900004019</nserieSAT><nCFe>000124</nCFe><dEmi>20251213</dEmi><hEmi>025010</hEmi><cDV>3</cDV>
<tpAmb>1</tpAmb><CNPJ>16716114000172</CNPJ><signAC>SGR</signAC><assinaturaQRCODE>CANC</assinaturaQRCODE>
<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><xNome>CONTRIBUINTE EMULADO LTDA</xNome>
<IE>111111111111</IE></emit><dest><CPF>11144477735</CPF></dest><total><vCFe>1258.19</vCFe></total>
<infAdic><obsFisco xCampo="xCampo1"><xTexto>Cancelamento emitido pelo emulador</xTexto></obsFisco></infAdic>
</infCFe></CFeCanc>)";
}

// The document with the first match of a pattern replaced.
QByteArray troca(QByteArray doc, const char *padrao, const char *por) {
    // The match runs on a QString so accented characters count as single characters. Only the
    // first match is replaced, by its position. Patterns using '.' stop at a newline, because '.'
    // does not match one by default. Blocks that span lines are therefore removed with "[\s\S]*".
    const QString t = QString::fromUtf8(doc);
    const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8(padrao)).match(t);
    EXPECT_TRUE(m.hasMatch()) << padrao;
    return QString(t).replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(por)).toUtf8();
}

// The sale, if given, rides along as the third argument. On failure the parser's message is
// reported and an empty Modelo comes back, so later expectations fail instead of the test aborting
// on an empty optional.
Modelo modelo(const QByteArray &doc, Opcoes o = {}, const QByteArray &cfe = {}) {
    QString erro;
    const std::optional<Modelo> m = extrato(doc, o, cfe, &erro);
    EXPECT_TRUE(m) << erro.toStdString();
    return m.value_or(Modelo{});
}

// The block order matters here, not just which blocks exist: the tests compare whole sequences.
QList<Parte> partes(const Modelo &m) {
    QList<Parte> r;
    for (const Bloco &b : m.blocos)
        r << b.parte;
    return r;
}

// A missing block gives an empty list. Barcode and QR lines show their data cut to 44 characters.
// Because a QR payload starts with the key and a '|', a QR line reads exactly as the key. That is
// why the cancelled block ends with ChaveVenda twice: once for the Code 128, once for the QR.
QStringList linhas(const Modelo &m, Parte p) {
    QStringList r;
    if (const Bloco *b = m.bloco(p))
        for (const Linha &l : b->linhas)
            r << (l.tipo == Elemento::Texto ? l.texto : QString::fromLatin1(l.dados).left(44));
    return r;
}

// No text line is wider than the paper's columns.
void cabeNaLargura(const Modelo &m, int colunas) {
    // Size counts UTF-16 units, so "é" or "ç" counts as one column.
    for (const Bloco &b : m.blocos)
        for (const Linha &l : b.linhas) {
            EXPECT_LE(l.texto.size(), colunas) << l.texto.toStdString();
        }
}

// The fields are the key, dEmi and hEmi joined, vCFe with a dot, the buyer's CPF, and the
// signature, separated by '|'.
QString qrDaVenda() {
    return QStringLiteral("%1|20251213024402|1258.19|11144477735|%2").arg(ChaveVenda, AssinaturaQR);
}

} // namespace

// The whole receipt of the sale on 80 mm paper, line by line.
TEST(Extrato, VendaEm80mm) {
    // On 80 mm a line has 56 columns, as the dashes show. Centered text gets (56 − width) / 2
    // leading spaces, so "LOJA EMULADA" (12) gets 22. Amounts are right-aligned to column 56. The
    // fiscal note has 60 characters, so it breaks at the last space that fits: 51 characters, then
    // "Nacional". Item 1 is too long for one line, so its quantity and value go below it; item 2
    // fits on one line. Barcode and QR lines appear in texto() as bracketed tags.
    const QStringList esperado = {
        "                      LOJA EMULADA",
        "               CONTRIBUINTE EMULADO LTDA",
        "     RUA DO MODULO FISCAL, 100 - CENTRO - SAO PAULO",
        "                     CEP 01001-000",
        " CNPJ 11.222.333/0001-81  IE 111.111.111.111  IM 123456",
        "--------------------------------------------------------",
        "                   Extrato No. 000123",
        "             CUPOM FISCAL ELETRÔNICO - SAT",
        "--------------------------------------------------------",
        "CPF/CNPJ do Consumidor: 111.444.777-35",
        "--------------------------------------------------------",
        "# | COD | DESC | QTD | UN | VL UN R$ | (VL TR R$)*",
        "                                              VL ITEM R$",
        "--------------------------------------------------------",
        "001 7891234567895 Café torrado e moído tradicional 500 g",
        "2 UN X 12,345 (3,21)                               24,69",
        "desconto sobre item                                -1,00",
        "valor líquido                                      23,69",
        "002 SRV01 Instalação 1 SV X 1.234,50 (100,00)   1.234,50",
        "dedução para ISSQN                                -10,00",
        "base de cálculo ISSQN                           1.224,50",
        "Total bruto de itens                            1.259,19",
        "Total de descontos sobre item                      -1,00",
        "TOTAL R$                                        1.258,19",
        "Dinheiro                                        1.000,00",
        "Cartão Crédito                                    300,00",
        "Troco R$                                           41,81",
        "",
        "ICMS a ser recolhido conforme LC 123/2006 - Simples",
        "Nacional",
        "--------------------------------------------------------",
        "OBSERVAÇÕES DO CONTRIBUINTE",
        "Obrigado pela preferência!",
        "Valor aproximado dos tributos deste cupom R$      103,21",
        "(conforme Lei Fed.12.741/2012)",
        "",
        "*Valor aproximado dos tributos do item",
        "--------------------------------------------------------",
        "                  SAT No. 900.004.019",
        "                 13/12/2025 - 02:44:02",
        "           3525  1211  2223  3300  0181  5990",
        "              0004  0190  0012  3345  6781",
        "[Code 128 35251211222333000181599000040190001233456781]",
        "[QR Code " + qrDaVenda() + "]",
        " Consulte o QR Code pelo aplicativo \"De olho na nota\",",
        "  disponível na AppStore (Apple) e PlayStore (Android)",
    };
    const Modelo m = modelo(venda());
    EXPECT_EQ(m.texto(), esperado);
    EXPECT_EQ(partes(m), (QList<Parte>{Parte::Cabecalho, Parte::Titulo, Parte::Consumidor, Parte::Legenda,
                                       Parte::Itens, Parte::Totais, Parte::Pagamento, Parte::ObservacoesFisco,
                                       Parte::Contribuinte, Parte::Rodape}));
    // Bold: the issuer's trade name, the title, TOTAL, the serial (not "SAT No. ") and the key.
    const Bloco &rodape = m.blocos.last();
    EXPECT_EQ(rodape.linhas[1].texto.mid(rodape.linhas[1].negritoDe), QStringLiteral("900.004.019"));
    const Linha &total = m.bloco(Parte::Totais)->linhas.last();
    EXPECT_EQ(total.negritoAte - total.negritoDe, total.texto.size());
    EXPECT_EQ(rodape.linhas[3].negritoAte, rodape.linhas[3].texto.size());
}

// On 58 mm the legend and the items take two lines, the issuer's numbers one line each, the key 6 + 5
// groups and the barcode two halves of 22 digits.
TEST(Extrato, VendaEm58mm) {
    // The second option is the summarized flag, as in BlocosConformeODocumento. On 58 mm a line
    // has 38 columns, so "LOJA EMULADA" gets (38 − 12) / 2 = 13 leading spaces. The city moves
    // down beside the CEP.
    const Modelo m = modelo(venda(), {Largura::Mm58, false});
    EXPECT_EQ(linhas(m, Parte::Cabecalho),
              (QStringList{"             LOJA EMULADA", "      CONTRIBUINTE EMULADO LTDA",
                           "  RUA DO MODULO FISCAL, 100 - CENTRO", "      SAO PAULO - CEP 01001-000",
                           "       CNPJ 11.222.333/0001-81", "    IE 111.111.111.111  IM 123456"}));
    EXPECT_EQ(
        linhas(m, Parte::Legenda),
        (QStringList{"--------------------------------------", "# | COD | QTD | UN | VL UN R$", "(VL TR R$)*",
                     "DESC                        VL ITEM R$", "--------------------------------------"}));
    // On this width the code and quantity lead the item, the description follows, and the value
    // sits alone, right-aligned.
    EXPECT_EQ(linhas(m, Parte::Itens).mid(0, 3),
              (QStringList{"001 7891234567895 2 UN X 12,345 (3,21)", "Café torrado e moído tradicional 500 g",
                           "                                 24,69"}));
    const QStringList rodape = linhas(m, Parte::Rodape);
    // After the separator, serial and date come the key in 6 + 5 groups and then the Code 128
    // split into halves of 22 + 22 = 44 digits.
    EXPECT_EQ(rodape.mid(3, 4),
              (QStringList{"  3525  1211  2223  3300  0181  5990", "     0004  0190  0012  3345  6781",
                           "3525121122233300018159", "9000040190001233456781"}));
    cabeNaLargura(m, 38);
}

// This is a table of document changes and options, each with the block sequence it must produce.
// An empty mudanca means the unchanged sale. The summarized form drops the legend, items and
// payments but keeps the tax authority's notes. The test environment adds Teste after the title,
// and a delivery address adds Entrega before the contributor's block.
TEST(Extrato, BlocosConformeODocumento) {
    using Mudanca = std::function<QByteArray(QByteArray)>;
    // padrao is captured by value, which is fine because the patterns are string literals.
    const auto sem = [](const char *padrao) {
        return Mudanca([=](QByteArray d) { return troca(d, padrao, ""); });
    };
    const struct {
        const char *caso;
        Mudanca mudanca;
        bool resumido;
        QList<Parte> partes;
    } casos[] = {
        {"completo",
         {},
         false,
         {Parte::Cabecalho, Parte::Titulo, Parte::Consumidor, Parte::Legenda, Parte::Itens, Parte::Totais,
          Parte::Pagamento, Parte::ObservacoesFisco, Parte::Contribuinte, Parte::Rodape}},
        {"resumido: sem itens nem pagamentos; o fisco fica",
         {},
         true,
         {Parte::Cabecalho, Parte::Titulo, Parte::Consumidor, Parte::Totais, Parte::ObservacoesFisco,
          Parte::Contribuinte, Parte::Rodape}},
        {"sem consumidor, observações nem tributos",
         [=](QByteArray d) {
             // The three removals are independent, so their order does not change the result.
             for (const char *p :
                  {"<dest>.*</dest>", "<infAdic>[\\s\\S]*</infAdic>", "<vCFeLei12741>.*</vCFeLei12741>"})
                 d = troca(d, p, "");
             return d;
         },
         false,
         {Parte::Cabecalho, Parte::Titulo, Parte::Legenda, Parte::Itens, Parte::Totais, Parte::Pagamento,
          Parte::Rodape}},
        {"teste e entrega",
         [](QByteArray d) {
             // tpAmb 2 brings in the Teste block. The CNPJ buyer with a name, and the delivery
             // address, replace the CPF buyer.
             d = troca(d, "<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>");
             return troca(
                 d, "<dest>.*</dest>",
                 "<dest><CNPJ>11222333000181</CNPJ><xNome>Maria</xNome></dest><entrega><xLgr>Rua A</xLgr>"
                 "<nro>5</nro><xBairro>Centro</xBairro><xMun>Fortaleza</xMun><UF>CE</UF></entrega>");
         },
         false,
         {Parte::Cabecalho, Parte::Titulo, Parte::Teste, Parte::Consumidor, Parte::Legenda, Parte::Itens,
          Parte::Totais, Parte::Pagamento, Parte::ObservacoesFisco, Parte::Entrega, Parte::Contribuinte,
          Parte::Rodape}},
        {"só as observações do contribuinte",
         sem("<vCFeLei12741>.*</vCFeLei12741>"),
         false,
         {Parte::Cabecalho, Parte::Titulo, Parte::Consumidor, Parte::Legenda, Parte::Itens, Parte::Totais,
          Parte::Pagamento, Parte::ObservacoesFisco, Parte::Contribuinte, Parte::Rodape}},
    };
    // Each case is built at 80 mm, so every line must fit in 56 columns.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Modelo m = modelo(c.mudanca ? c.mudanca(venda()) : venda(), {Largura::Mm80, c.resumido});
        EXPECT_EQ(partes(m), c.partes);
        cabeNaLargura(m, 56);
    }
}

// Totals keep only the separator and TOTAL. The gross and discount lines go with the items.
TEST(Extrato, ResumidoSoComOTotalEOsTributosDoCupom) {
    const Modelo m = modelo(venda(), {Largura::Mm80, true});
    EXPECT_EQ(linhas(m, Parte::Totais),
              (QStringList{"--------------------------------------------------------",
                           "TOTAL R$                                        1.258,19"}));
    // The item column's footnote goes with the items.
    EXPECT_EQ(linhas(m, Parte::Contribuinte),
              (QStringList{"--------------------------------------------------------",
                           "OBSERVAÇÕES DO CONTRIBUINTE", "Obrigado pela preferência!",
                           "Valor aproximado dos tributos deste cupom R$      103,21",
                           "(conforme Lei Fed.12.741/2012)"}));
}

// With tpAmb 2 the title number prints as zeros. The Teste block is a blank line, an italic
// centered banner, another blank, and three full rows of '>'.
TEST(Extrato, AmbienteDeTesteSemNumeroEComMarca) {
    const Modelo m = modelo(troca(venda(), "<tpAmb>1</tpAmb>", "<tpAmb>2</tpAmb>"));
    EXPECT_EQ(linhas(m, Parte::Titulo)[1].trimmed(), QStringLiteral("Extrato No. 000000"));
    const QString cheia(56, QLatin1Char('>'));
    EXPECT_EQ(linhas(m, Parte::Teste),
              (QStringList{"", "                     = T E S T E =", "", cheia, cheia, cheia}));
    EXPECT_TRUE(m.bloco(Parte::Teste)->linhas[1].italico);
    // The device's number is still in the key and the QR code: only the title hides it.
    EXPECT_TRUE(m.texto().contains(QStringLiteral("[Code 128 ") + ChaveVenda + "]"));
}

// The "valor líquido" lines show each item's vItem as the document gives it. The totals show the
// document's vCFe as given.
TEST(Extrato, AjustesDoItemESubtotal) {
    // An item with a surcharge and the shares of a subtotal discount; a CNPJ buyer.
    QByteArray d = troca(venda(), "<vDesc>1.00</vDesc><vItem>23.69</vItem>",
                         "<vOutro>0.50</vOutro><vItem>24.69</vItem><vRatDesc>0.20</vRatDesc>");
    // Item 2 gets only a share of the subtotal discount, so it shows a discount line but no
    // surcharge line.
    d = troca(d, "<vItem>1234.50</vItem>", "<vItem>1224.70</vItem><vRatDesc>9.80</vRatDesc>");
    // With vDesc at zero there is no "Total de descontos" line. A nonzero vOutro brings "Total de
    // acréscimos" with a '+' sign.
    d = troca(d, "<vDesc>1.00</vDesc><vOutro>0.00</vOutro>", "<vDesc>0.00</vDesc><vOutro>0.50</vOutro>");
    // "<vCFe>" matches only the total's tag, since the tax total continues with "Lei" rather than
    // '>'. The subtotal discount lands just before it.
    d = troca(d, "<vCFe>", "<DescAcrEntr><vDescSubtot>10.00</vDescSubtot></DescAcrEntr><vCFe>");
    // A zero deduction drops its line, but the base line stays.
    d = troca(d, "<vDeducISSQN>10.00</vDeducISSQN>", "<vDeducISSQN>0.00</vDeducISSQN>");
    const Modelo m = modelo(d);
    EXPECT_EQ(linhas(m, Parte::Itens),
              (QStringList{"001 7891234567895 Café torrado e moído tradicional 500 g",
                           "2 UN X 12,345 (3,21)                               24,69",
                           "acréscimo sobre item                               +0,50",
                           "rateio de desconto sobre subtotal                  -0,20",
                           "valor líquido                                      24,69",
                           "002 SRV01 Instalação 1 SV X 1.234,50 (100,00)   1.234,50",
                           "rateio de desconto sobre subtotal                  -9,80",
                           "valor líquido                                   1.224,70",
                           // no deduction line when it is zero; the base always
                           "base de cálculo ISSQN                           1.224,50"}));
    EXPECT_EQ(linhas(m, Parte::Totais),
              (QStringList{"Total bruto de itens                            1.259,19",
                           "Total de acréscimos sobre item                     +0,50",
                           "Desconto sobre subtotal                           -10,00",
                           "TOTAL R$                                        1.258,19"}));
}

// Known codes get their names, and an unknown code such as 77 falls back to "Meio de pagamento"
// plus the code. The payments 1000.00 + 58.19 + 100.00 + 100.00 add up to the 1258.19 total. With
// vTroco 0.00 no change line follows.
TEST(Extrato, PagamentosPorCodigoETroco) {
    QByteArray d =
        troca(venda(), "<pgto>.*</pgto>",
              "<pgto><MP><cMP>04</cMP><vMP>1000.00</vMP></MP><MP><cMP>10</cMP><vMP>58.19</vMP></MP>"
              "<MP><cMP>13</cMP><vMP>100.00</vMP></MP><MP><cMP>77</cMP><vMP>100.00</vMP></MP>"
              "<vTroco>0.00</vTroco></pgto>");
    EXPECT_EQ(linhas(modelo(d), Parte::Pagamento),
              (QStringList{"Cartão Débito                                   1.000,00",
                           "Vale Alimentação                                   58,19",
                           "Vale Combustível                                  100,00",
                           "Meio de pagamento 77                              100,00"}));
}

// With the sale given, the cancelled block carries the sale's buyer, total, serial, 02:44:02 time,
// key, barcode and QR. The footer carries the cancellation's own serial, its ide time of 02:50:10
// and its own key.
TEST(Extrato, CancelamentoComOCFeCancelado) {
    const Modelo m = modelo(cancelamento(), {}, venda());
    EXPECT_EQ(partes(m), (QList<Parte>{Parte::Cabecalho, Parte::Titulo, Parte::Cancelado,
                                       Parte::ObservacoesFisco, Parte::Rodape}));
    EXPECT_EQ(
        linhas(m, Parte::Titulo),
        (QStringList{"--------------------------------------------------------",
                     "                   Extrato No. 000124", "             CUPOM FISCAL ELETRÔNICO - SAT",
                     "                      CANCELAMENTO"}));
    EXPECT_EQ(linhas(m, Parte::Cancelado),
              (QStringList{"--------------------------------------------------------",
                           "       DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO",
                           "CPF/CNPJ do Consumidor: 111.444.777-35",
                           "TOTAL R$                                        1.258,19",
                           "                  SAT No. 900.004.019", "                 13/12/2025 - 02:44:02",
                           "           3525  1211  2223  3300  0181  5990",
                           "              0004  0190  0012  3345  6781", ChaveVenda, ChaveVenda}));
    EXPECT_EQ(
        linhas(m, Parte::Rodape).mid(0, 8),
        (QStringList{"--------------------------------------------------------",
                     "    DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO",
                     "                  SAT No. 900.004.019", "                 13/12/2025 - 02:50:10",
                     "           3525  1211  2223  3300  0181  5990",
                     "              0004  0190  0012  4987  6543", ChaveCancelamento, ChaveCancelamento}));
    // Each QR code holds its own document's: the cancellation's own key, time and signature with the sale's
    // total and buyer.
    const QStringList texto = m.texto();
    // The cancellation's QR reuses the sale's total and CPF but its own key, time and "CANC"
    // signature.
    EXPECT_TRUE(texto.contains("[QR Code " + qrDaVenda() + "]"));
    EXPECT_TRUE(texto.contains(
        QStringLiteral("[QR Code %1|20251213025010|1258.19|11144477735|CANC]").arg(ChaveCancelamento)));
    // The consultation text is wrapped, so the last line is its second half, centered.
    EXPECT_EQ(texto.last().trimmed(), QStringLiteral("disponível na AppStore (Apple) e PlayStore (Android)"));
}

// Removing the pair before ide leaves the cancellation without the sale's date. The ide serial is
// then changed to 900004020, yet the cancelled block still prints 900.004.019.
TEST(Extrato, CancelamentoSemOCFeNaoTemOQRDaVenda) {
    // Without the sale at hand, the sale's QR code (its signature is only in the sale) is left out; the
    // serial comes from the sale's key.
    const QByteArray semData =
        troca(cancelamento(), "<dEmi>20251213</dEmi><hEmi>024402</hEmi><ide>", "<ide>");
    const Modelo m =
        modelo(troca(semData, "<nserieSAT>900004019</nserieSAT>", "<nserieSAT>900004020</nserieSAT>"));
    const QStringList cancelado = linhas(m, Parte::Cancelado);
    // mid(4) skips the separator, heading, CPF and TOTAL. What remains has no date line and ends
    // with the barcode, with no QR.
    EXPECT_EQ(cancelado.mid(4), (QStringList{"                  SAT No. 900.004.019",
                                             "           3525  1211  2223  3300  0181  5990",
                                             "              0004  0190  0012  3345  6781", ChaveVenda}));
    // The single QR left is the cancellation's own, in the footer.
    int qrs = 0;
    for (const Bloco &b : m.blocos)
        for (const Linha &l : b.linhas)
            qrs += l.tipo == Elemento::QRCode;
    EXPECT_EQ(qrs, 1);
    // With it, the sale's date comes from the sale when the CFeCanc lacks it.
    EXPECT_TRUE(linhas(modelo(semData, {}, venda()), Parte::Cancelado)
                    .contains("                 13/12/2025 - 02:44:02"));
}

// Each malformed document must fail, and the error must start with the given message. A prefix is
// enough, since the parser's own detail may follow. vendaDoAC is the shape sent to the device
// before it fills in the returned fields, and the missing fields are listed in a fixed order.
TEST(Extrato, DocumentosQueNaoServem) {
    const QByteArray vendaDoAC =
        R"(<CFe><infCFe versaoDadosEnt="0.07"><ide><CNPJ>16716114000172</CNPJ><signAC>x</signAC>)"
        R"(<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><IE>1</IE></emit><dest/>)"
        R"(<det nItem="1"><prod><cProd>1</cProd></prod></det><total/><pgto/></infCFe></CFe>)";
    const struct {
        const char *caso;
        QByteArray documento;
        QByteArray cfe;
        const char *mensagem;
    } casos[] = {
        {"texto", "isto não é XML", {}, "O arquivo não é um documento XML que se possa ler: "},
        {"resposta de status",
         "123456|10000|Resposta com Sucesso|||900004019|DHCP",
         {},
         "O arquivo não é um documento XML que se possa ler: "},
        {"vazio", "", {}, "O arquivo não é um documento XML que se possa ler: "},
        {"com DOCTYPE",
         "<!DOCTYPE CFe [<!ENTITY x \"y\">]><CFe>&x;</CFe>",
         {},
         "O arquivo não é um documento XML que se possa ler: Declarações de tipo de documento"},
        {"outra raiz",
         "<envCFe><CFe/></envCFe>",
         {},
         "O documento não é um CF-e nem um CFeCanc: o elemento raiz é \"envCFe\"."},
        {"venda do AC, ainda não emitida",
         vendaDoAC,
         {},
         "O documento não é um CF-e retornado pelo equipamento: faltam infCFe/@Id, ide/nserieSAT, ide/nCFe, "
         "ide/dEmi, ide/hEmi, ide/assinaturaQRCODE, total/vCFe."},
        {"chave sem os 44 dígitos",
         troca(venda(), "Id=\"CFe3525", "Id=\"CFe525"),
         {},
         "O documento não é um CF-e retornado pelo equipamento: falta infCFe/@Id com \"CFe\" e os 44 dígitos "
         "da chave."},
        {"CFeCanc sem chCanc",
         troca(cancelamento(), "chCanc=\"[^\"]*\"", ""),
         {},
         "O documento não é um CFeCanc retornado pelo equipamento: falta infCFe/@chCanc com \"CFe\" e os 44 "
         "dígitos "
         "da chave cancelada."},
        {"elemento com filhos no lugar de um valor",
         troca(venda(), "<vCFe>1258.19</vCFe>", "<vCFe><v>1</v></vCFe>"),
         {},
         "O documento não pode ser lido: O nó \"vCFe\" contém outros elementos"},
        {"CF-e de outra venda", cancelamento(), troca(venda(), "0001233456781", "0001223456781"),
         "O CF-e informado não é o que o CFeCanc cancela (chave "
         "35251211222333000181599000040190001233456781)."},
        {"CF-e cancelado que não se lê", cancelamento(), "<CFe/>",
         "CF-e cancelado: O documento não é um CF-e retornado pelo equipamento: faltam infCFe, infCFe/@Id"},
        {"CF-e com uma venda", venda(), venda(), "O CF-e cancelado só acompanha o extrato de um CFeCanc."},
    };
    // extrato must return no model in every case, not just set the message.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QString erro;
        EXPECT_FALSE(extrato(c.documento, {}, c.cfe, &erro));
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8(c.mensagem))) << erro.toStdString();
    }
}

// The header shrinks to the name and CNPJ. Payments keep their two lines, but with no change line.
TEST(Extrato, OpcionaisAusentesSaoOmitidos) {
    // A bare returned CF-e: no trade name, address, IE, buyer, payments' change, observations.
    QByteArray d = venda();
    for (const char *p :
         {"<xFant>.*</xFant>", "<enderEmit>[\\s\\S]*</enderEmit>", "<IE>.*</IE>", "<IM>.*</IM>",
          "<dest>.*</dest>", "<vTroco>.*</vTroco>", "<infAdic>[\\s\\S]*</infAdic>"})
        d = troca(d, p, "");
    const Modelo m = modelo(d);
    EXPECT_EQ(linhas(m, Parte::Cabecalho), (QStringList{"               CONTRIBUINTE EMULADO LTDA",
                                                        "                CNPJ 11.222.333/0001-81"}));
    EXPECT_EQ(linhas(m, Parte::Pagamento).size(), 2);
    EXPECT_FALSE(m.bloco(Parte::Consumidor));
    EXPECT_FALSE(m.bloco(Parte::ObservacoesFisco));
    // The tax value of the sale is still there, so the contributor's block is too, without notes.
    EXPECT_EQ(linhas(m, Parte::Contribuinte)[1], QStringLiteral("OBSERVAÇÕES DO CONTRIBUINTE"));
    EXPECT_EQ(linhas(m, Parte::Contribuinte)[2],
              QStringLiteral("Valor aproximado dos tributos deste cupom R$      103,21"));
}

// Text breaks at the last space that fits. The first line is 54 columns, and adding " moído" would
// make 60. A word longer than a whole line is cut at 56 columns, and its remainder "OMFISCAL"
// starts the line with the quantity.
TEST(Extrato, TextoLongoQuebraEntrePalavras) {
    const QByteArray d = troca(venda(), "Café torrado e moído tradicional 500 g",
                               "Pacote promocional de café torrado e moído extraforte embalagem a vácuo "
                               "PALAVRAEXTRAORDINARIAMENTELONGAQUENAOCABEEMUMALINHADOCUPOMFISCAL");
    EXPECT_EQ(linhas(modelo(d), Parte::Itens).mid(0, 4),
              (QStringList{"001 7891234567895 Pacote promocional de café torrado e",
                           "moído extraforte embalagem a vácuo",
                           "PALAVRAEXTRAORDINARIAMENTELONGAQUENAOCABEEMUMALINHADOCUP",
                           "OMFISCAL 2 UN X 12,345 (3,21)                      24,69"}));
}

// consultaQR chooses the text by state code. A state with no text gives an empty string.
TEST(Extrato, LinhaDeConsultaPorUF) {
    EXPECT_EQ(consultaQR(35),
              QStringLiteral("Consulte o QR Code pelo aplicativo \"De olho na nota\", disponível na "
                             "AppStore (Apple) e PlayStore (Android)"));
    EXPECT_TRUE(consultaQR(23).contains(QStringLiteral("\"Sua Nota Tem Valor\"")));
    EXPECT_EQ(consultaQR(41), QString());
    // A key of Paraná: no line under the QR code.
    const Modelo m = modelo(troca(venda(), "Id=\"CFe35", "Id=\"CFe41"));
    // With no consultation line, the QR tag is the last line of the text.
    EXPECT_TRUE(m.texto().last().startsWith(QStringLiteral("[QR Code 41")));
}
