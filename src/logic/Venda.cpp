/*
 * Builds the built-in test CF-e and decodes the success replies of the end-to-end test and the
 * sale. Each decoder splits the reply into fields to check the success code, then reads the
 * reply's line list. The end-to-end test joins a Base64 block spread over several lines. The sale
 * hands off to decodificaEmissao, which takes its frame texts from TextosEmissao so other replies
 * can share it. The decoded document goes into DocumentoRetornado twice, as display lines and as
 * CRLF text, and completo is set only once that document part is reached.
 */
#include "logic/Venda.h"

#include "logic/Texto.h"

namespace Venda {

using Respostas::DocumentoRetornado;

namespace {
// Identification numbers of the test document: software house (ide and dest) and taxpayer, with valid
// check digits, and a state registration. Any module accepts them in an end-to-end test.
constexpr char CnpjSoftwareHouseTeste[] = "47115926000196";
constexpr char CnpjContribuinteTeste[] = "20304050000170";
constexpr char IeTeste[] = "203040506070";
} // namespace

// Built from fixed pieces, so the software house CNPJ appears in both ide and dest and no blank or
// break is introduced.
QByteArray cfeTestePadrao() {
    QByteArray d;
    d += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    d += "<CFe><infCFe versaoDadosEnt=\"0.06\">";
    d += "<ide><CNPJ>";
    d += CnpjSoftwareHouseTeste;
    d += "</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>"
         "<numeroCaixa>099</numeroCaixa></ide>";
    d += "<emit><CNPJ>";
    d += CnpjContribuinteTeste;
    d += "</CNPJ><IE>";
    d += IeTeste;
    d += "</IE><cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit>";
    d += "<dest><CNPJ>";
    d += CnpjSoftwareHouseTeste;
    d += "</CNPJ></dest>";
    d += "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>MiniPc Orvalen</xProd><CFOP>5001</CFOP>"
         "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>654.320</vUnCom><indRegra>A</indRegra></prod>"
         "<imposto><vItem12741>1.00</vItem12741>"
         "<ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>12.00</pICMS></ICMS00></ICMS>"
         "<PIS><PISAliq><CST>01</CST><vBC>654.32</vBC><pPIS>0.0600</pPIS></PISAliq></PIS>"
         "<COFINS><COFINSAliq><CST>01</CST><vBC>654.32</vBC><pCOFINS>0.0400</pCOFINS></COFINSAliq></COFINS>"
         "</imposto></det>";
    d += "<total><vCFeLei12741>1.00</vCFeLei12741></total>";
    d += "<pgto><MP><cMP>01</cMP><vMP>2000.00</vMP></MP></pgto>";
    d += "</infCFe></CFe>";
    return d;
}

DocumentoRetornado decodificaFimAFim(const QByteArray &resposta) {
    DocumentoRetornado r;
    const QList<QByteArray> campos = Respostas::listaCampos(resposta, 3);
    r.sucesso = Respostas::temCodigo(campos, "09000");
    // A failed code or a missing field 2 returns with only sucesso set; completo stays false.
    if (!r.sucesso || campos.size() < 3)
        return r;
    r.mensagem = Texto::paraExibicao(campos.at(2));
    const QList<QByteArray> linhas = Respostas::listaLinhas(resposta);
    QByteArray base64;
    // Everything between line 5 and the three last lines: a Base64 text cut by line breaks is joined again.
    for (qsizetype i = 5; linhas.size() >= 9 && i <= linhas.size() - 4; ++i)
        base64 += linhas.at(i);
    const QByteArray cfe = Respostas::deBase64(base64);
    // The frame is a blank line, the title, the decoded lines and 54 dashes.
    r.linhas << QString() << QStringLiteral("---- CFe de retorno ----------------------------------")
             << Respostas::linhasExibicao(cfe) << QString(54, QLatin1Char('-'));
    // The stored document keeps CRLF breaks, apart from the display lines.
    r.documento = Respostas::comQuebrasCRLF(cfe);
    r.completo = true;
    return r;
}

void decodificaEmissao(const QByteArray &resposta, const TextosEmissao &t, DocumentoRetornado &r) {
    const QList<QByteArray> linhas = Respostas::listaLinhas(resposta);
    if (linhas.size() <= 6)
        return;
    const QByteArray &base64 = linhas.at(6);
    r.linhas << QString() << t.informacoes;
    const bool semCliente = t.semClienteEmOnze && linhas.size() == 11;
    const struct {
        const char *rotulo;
        qsizetype linha; // -1: the label alone
    } itens[] = {{"Data_Hora da emissão: ", 7},
                 {"Chave de Consulta: ", 8},
                 {"Total da CFe: ", 9},
                 {"CPF_CNPJ do Cliente: ", semCliente ? -1 : 10},
                 {"Assinatura QRCODE: ", semCliente ? 10 : 11}};
    for (const auto &it : itens) {
        // The label-only entry (-1) always passes. A missing line stops before the dashes and the
        // document, leaving the emission lines added so far and completo false. For example, 10
        // lines with semCliente false show the date, key, total and customer, then stop.
        if (it.linha >= linhas.size())
            return;
        // The data lines are shown as received.
        r.linhas << QString::fromUtf8(it.rotulo) +
                        (it.linha < 0 ? QString() : Texto::paraExibicao(linhas.at(it.linha)));
    }
    r.linhas << QString(54, QLatin1Char('-'));
    const QByteArray documento = Respostas::deBase64(base64);
    // The Base64 line is shown raw and then decoded; the titles and dash widths come from t.
    r.linhas << QString() << t.base64 << Texto::paraExibicao(base64)
             << QString(t.tracosBase64, QLatin1Char('-')) << QString() << t.documento
             << Respostas::linhasExibicao(documento) << QString(t.tracosDocumento, QLatin1Char('-'));
    r.documento = Respostas::comQuebrasCRLF(documento);
    r.completo = true;
}

DocumentoRetornado decodificaVenda(const QByteArray &resposta) {
    DocumentoRetornado r;
    r.sucesso = Respostas::temCodigo(Respostas::listaCampos(resposta, 2), "06000");
    if (r.sucesso)
        decodificaEmissao(resposta,
                          {QStringLiteral("---- Informações do CFe emitido ----------------------"),
                           QStringLiteral("---- XML do CFe emitido em BASE64 -------------------"), 53,
                           QStringLiteral("---- XML do CFe emitido -----------------------------"), 53,
                           false},
                          r);
    return r;
}

} // namespace Venda
