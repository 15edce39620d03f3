/*
 * Tests the sale logic: the built-in test CF-e document and the decoding of two pipe-separated
 * responses, the end-to-end test one and the sale one. percorre flattens a parsed document into
 * one line per element, so the whole structure can be compared with one list. base64 builds Base64
 * fields for hand-made responses. Each response case checks the success flag, the message, whether
 * every field was present, the memo lines framed by dashed headers, and the bytes to save, whose
 * lines end in CRLF.
 */
#include "comum/Impressao.h"
#include "logic/Venda.h"
#include "xmlutil/XmlDoc.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// Every element with its path and, for leaves, its text; attributes as "@name=value".
void percorre(const xmlutil::Documento &d, xmlNode *no, const std::string &pai, QStringList &saida) {
    // The path is built from the parent's path, so the root, called with an empty parent, becomes
    // "/CFe".
    const std::string caminho = pai + "/" + xmlutil::nomeDe(no);
    const auto filhos = xmlutil::filhosElementos(no);
    QString linha = QString::fromStdString(caminho);
    // Only these two attributes are looked up, so an unexpected attribute on any element does not
    // change the line and is not caught here.
    for (const char *a : {"versaoDadosEnt", "nItem"})
        if (auto v = d.atributo(no, a))
            linha += QStringLiteral(" @%1=%2").arg(a, QString::fromStdString(*v));
    // Text is recorded only for elements with no element children, so text mixed into a parent
    // element is not shown.
    if (filhos.empty())
        linha += QStringLiteral(" = ") + QString::fromStdString(d.texto(no));
    saida << linha;
    for (xmlNode *f : filhos)
        percorre(d, f, caminho, saida);
}

QByteArray base64(const char *t) {
    return QByteArray(t).toBase64();
}
} // namespace

// The test document must be one UTF-8 line with fixed content: every element, in order, with its
// leaf text and its two attributes.
TEST(Venda, CFeTestePadrao) {
    const QByteArray cfe = Venda::cfeTestePadrao();
    const QByteArray declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    ASSERT_TRUE(cfe.startsWith(declaracao + "<CFe>"));
    // One line, nothing between tags.
    EXPECT_FALSE(cfe.contains('\n') || cfe.contains('\r') || cfe.contains('\t') || cfe.contains("> ") ||
                 cfe.contains(" <"));
    // Parsing throws on a malformed document, which fails the test before the structure is
    // compared.
    auto d = xmlutil::Documento::deTextoOuErro(cfe.toStdString());
    QStringList estrutura;
    percorre(d, d.raiz(), "", estrutura);
    const QString sw = QStringLiteral("47115926000196");
    const QStringList esperado = {
        "/CFe",
        "/CFe/infCFe @versaoDadosEnt=0.06",
        "/CFe/infCFe/ide",
        "/CFe/infCFe/ide/CNPJ = " + sw,
        "/CFe/infCFe/ide/signAC = ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO SAT",
        "/CFe/infCFe/ide/numeroCaixa = 099",
        "/CFe/infCFe/emit",
        "/CFe/infCFe/emit/CNPJ = 20304050000170",
        "/CFe/infCFe/emit/IE = 203040506070",
        "/CFe/infCFe/emit/cRegTribISSQN = 1",
        "/CFe/infCFe/emit/indRatISSQN = N",
        "/CFe/infCFe/dest",
        "/CFe/infCFe/dest/CNPJ = " + sw,
        "/CFe/infCFe/det @nItem=1",
        "/CFe/infCFe/det/prod",
        "/CFe/infCFe/det/prod/cProd = 001",
        "/CFe/infCFe/det/prod/xProd = MiniPc Orvalen",
        "/CFe/infCFe/det/prod/CFOP = 5001",
        "/CFe/infCFe/det/prod/uCom = UN",
        "/CFe/infCFe/det/prod/qCom = 1.0000",
        "/CFe/infCFe/det/prod/vUnCom = 654.320",
        "/CFe/infCFe/det/prod/indRegra = A",
        "/CFe/infCFe/det/imposto",
        "/CFe/infCFe/det/imposto/vItem12741 = 1.00",
        "/CFe/infCFe/det/imposto/ICMS",
        "/CFe/infCFe/det/imposto/ICMS/ICMS00",
        "/CFe/infCFe/det/imposto/ICMS/ICMS00/Orig = 0",
        "/CFe/infCFe/det/imposto/ICMS/ICMS00/CST = 00",
        "/CFe/infCFe/det/imposto/ICMS/ICMS00/pICMS = 12.00",
        "/CFe/infCFe/det/imposto/PIS",
        "/CFe/infCFe/det/imposto/PIS/PISAliq",
        "/CFe/infCFe/det/imposto/PIS/PISAliq/CST = 01",
        "/CFe/infCFe/det/imposto/PIS/PISAliq/vBC = 654.32",
        "/CFe/infCFe/det/imposto/PIS/PISAliq/pPIS = 0.0600",
        "/CFe/infCFe/det/imposto/COFINS",
        "/CFe/infCFe/det/imposto/COFINS/COFINSAliq",
        "/CFe/infCFe/det/imposto/COFINS/COFINSAliq/CST = 01",
        "/CFe/infCFe/det/imposto/COFINS/COFINSAliq/vBC = 654.32",
        "/CFe/infCFe/det/imposto/COFINS/COFINSAliq/pCOFINS = 0.0400",
        "/CFe/infCFe/total",
        "/CFe/infCFe/total/vCFeLei12741 = 1.00",
        "/CFe/infCFe/pgto",
        "/CFe/infCFe/pgto/MP",
        "/CFe/infCFe/pgto/MP/cMP = 01",
        "/CFe/infCFe/pgto/MP/vMP = 2000.00",
    };
    EXPECT_EQ(estrutura, esperado);
    // infCFe has only the one attribute; the serialisation adds nothing the table does not have.
    EXPECT_EQ(cfe.count('='), 4); // version, encoding, versaoDadosEnt, nItem
}

TEST(Venda, RespostaDoTesteFimAFim) {
    // An LF break, a CRLF break and non-ASCII text, to check that both kinds of break give
    // separate memo lines and CRLF in the saved bytes.
    const QByteArray cfe = "<CFe>\n<a>ação</a>\r\n</CFe>";
    const QByteArray b64 = cfe.toBase64();
    // A successful decoding starts the memo with an empty line and this header, and ends it with
    // the 54 dashes in fim.
    const QStringList moldura = {"", "---- CFe de retorno ----------------------------------"};
    const QString fim(54, '-');
    // One response per case, with the document lines expected between the frame lines and the
    // exact bytes expected in documento.
    const struct {
        const char *nome;
        QByteArray resposta;
        bool completo;
        QStringList cfe; // the document's lines between the frame lines
        QByteArray arquivo;
    } casos[] = {
        {"nove campos",
         "123456|09000|Emitido com sucesso|||" + b64 + "|20240101120000|000001|CFe1",
         true,
         {"<CFe>", "<a>ação</a>", "</CFe>"},
         "<CFe>\r\n<a>ação</a>\r\n</CFe>\r\n"},
        // Base64 broken over lines: everything between line 5 and the three last lines is joined.
        {"base64 quebrado",
         "123456|09000|Emitido com sucesso|||" + b64.left(10) + "\r\n" + b64.mid(10, 7) + "\n" + b64.mid(17) +
             "|t|n|c",
         true,
         {"<CFe>", "<a>ação</a>", "</CFe>"},
         "<CFe>\r\n<a>ação</a>\r\n</CFe>\r\n"},
        // Fewer than nine lines: only the frame, and an empty document.
        {"curta", "123456|09000|Emitido com sucesso|||" + b64, true, {}, ""},
        // Characters outside the alphabet are skipped; invalid UTF-8 is shown as U+FFFD.
        {"base64 ruim",
         "1|09000|Emitido com sucesso|||*" + base64("x\xE7y") + "#|t|n|c",
         true,
         {QString::fromUtf16(u"x\uFFFDy")},
         "x\xE7y\r\n"},
    };
    // Every case shares the same code and message, so only the document part and completo differ
    // between them.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The Base64 is the sixth field here, after three empty ones, and the last three fields
        // follow it.
        const auto r = Venda::decodificaFimAFim(c.resposta);
        EXPECT_TRUE(r.sucesso);
        EXPECT_EQ(r.mensagem, QStringLiteral("Emitido com sucesso"));
        EXPECT_EQ(r.completo, c.completo);
        EXPECT_EQ(r.linhas, moldura + c.cfe + QStringList{fim});
        EXPECT_EQ(r.documento, c.arquivo);
    }
    // An empty field before the Base64 is dropped from the field list but kept in the line list.
    auto vazio = Venda::decodificaFimAFim("123456|09000|Emitido com sucesso|||" + base64("<x/>") + "|t|n|c");
    // The empty fields after the message do not move the Base64, so the document is still found
    // and decoded, and CRLF is added at its end.
    EXPECT_EQ(vazio.documento, "<x/>\r\n");
    // Not a success: nothing decoded. A success without its message field stops before anything.
    for (const QByteArray &r : {QByteArray("123456|09098|SAT em processamento. Tente novamente.||"),
                                QByteArray("123456|09001|Código de ativação inválido||"), QByteArray()}) {
        // A code other than the success code, or an empty response, gives no memo lines at all.
        EXPECT_FALSE(Venda::decodificaFimAFim(r).sucesso);
        EXPECT_TRUE(Venda::decodificaFimAFim(r).linhas.isEmpty());
    }
    // Two fields only: the code counts as success, but mensagem tests false and completo is false
    // because the rest is missing.
    auto semMensagem = Venda::decodificaFimAFim("123456|09000");
    EXPECT_TRUE(semMensagem.sucesso);
    EXPECT_FALSE(semMensagem.mensagem);
    EXPECT_FALSE(semMensagem.completo);
}

TEST(Venda, RespostaDaVenda) {
    // A document with one LF break and a non-ASCII character, for the sale response.
    const QByteArray b64 = QByteArray("<CFe>\n<b>ç</b></CFe>").toBase64();
    // Twelve fields: code fields and the message, two empty ones, the Base64 as the seventh, then
    // the emission time, the key, the total, the customer document and the QR code signature.
    const QByteArray inteira = "654321|06000|0000|Emitido com sucesso + conteúdo notas|||" + b64 +
                               "|20240102030405|CFe35240111222333000181599000040190000011234565|12.34|"
                               "52998224725|QRSIG==";
    // The information block: one line per field from the eighth to the twelfth, after a blank line
    // and a header, closed by 54 dashes.
    const QStringList info = {"",
                              "---- Informações do CFe emitido ----------------------",
                              "Data_Hora da emissão: 20240102030405",
                              "Chave de Consulta: CFe35240111222333000181599000040190000011234565",
                              "Total da CFe: 12.34",
                              "CPF_CNPJ do Cliente: 52998224725",
                              "Assinatura QRCODE: QRSIG==",
                              QString(54, '-')};
    // This success message does not end up in mensagem, which tests false.
    auto r = Venda::decodificaVenda(inteira);
    EXPECT_TRUE(r.sucesso);
    EXPECT_FALSE(r.mensagem);
    EXPECT_TRUE(r.completo);
    // The document is shown twice, as raw Base64 and then decoded into lines; each block is closed
    // by 53 dashes, one fewer than the information block.
    const QStringList documento = {"",
                                   "---- XML do CFe emitido em BASE64 -------------------",
                                   QString::fromLatin1(b64),
                                   QString(53, '-'),
                                   "",
                                   "---- XML do CFe emitido -----------------------------",
                                   "<CFe>",
                                   "<b>ç</b></CFe>",
                                   QString(53, '-')};
    EXPECT_EQ(r.linhas, info + documento);
    EXPECT_EQ(r.documento, "<CFe>\r\n<b>ç</b></CFe>\r\n");

    // Fewer than 12 lines: the memo gets the lines up to the first missing one, nothing is saved.
    const QList<QByteArray> campos = inteira.split('|');
    // For n fields the memo keeps the information lines up to the first missing field. Example: n
    // = 8 leaves the key missing, so info.mid(0, 3) is shown, which is the blank line, the header
    // and the date. n = 6 has no Base64 and shows nothing.
    for (int n = 6; n < 12; ++n) {
        SCOPED_TRACE(n);
        auto curta = Venda::decodificaVenda(campos.mid(0, n).join('|'));
        EXPECT_TRUE(curta.sucesso);
        EXPECT_FALSE(curta.completo);
        EXPECT_TRUE(curta.documento.isEmpty());
        EXPECT_EQ(curta.linhas, n <= 6 ? QStringList() : info.mid(0, n - 5));
    }
    // A sale response whose code is not the success code is not a success.
    EXPECT_FALSE(
        Venda::decodificaVenda("654321|06098|0000|SAT em processamento. Tente novamente.||").sucesso);
    EXPECT_FALSE(Venda::decodificaVenda("654321|06010|1454|Erro||").sucesso);
}
