/*
 * Exercises the cancellation helpers on sample files written into a temporary folder.
 * `leCFeEmitido` reads an emitted CF-e into `ValoresCFe`; on failure it returns nullopt and fills
 * an error text. `MontaCFeCanc` builds the cancellation document from those values, and
 * `chaveDoCFeCanc` reads the `chCanc` key back from a finished file. `decodificaCancelamento`
 * turns the device's pipe-separated reply into display lines and the decoded document. Each test
 * gets its own `QTemporaryDir` through the fixture. Expected documents come from `esperado`, so
 * cases differ only in the key, `ide` and `dest` contents.
 */
#include "comum/Apoio.h"
#include "comum/Impressao.h"
#include "logic/Cancelamento.h"
#include "logic/Texto.h"
#include "xmlutil/XmlDoc.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Access key written into the sample file's Id attribute; the tests that read that file expect it
// back unchanged as chave and as chCanc.
const QByteArray Chave = "CFe35240111222333000181599000040190000011234565";

class CFeCanc : public ::testing::Test {
protected:
    // Writes conteudo under nome inside the temporary folder and returns the full path, so a case
    // can hand the result straight to the reader or to chaveDoCFeCanc.
    QString arquivo(const QString &nome, const QByteArray &conteudo) {
        const QString c = dir.filePath(nome);
        escreveArquivo(c, conteudo);
        return c;
    }
    // An emitted CF-e as the module returns it, with the given customer group content.
    QString emitido(const QByteArray &dest, const QByteArray &signAC = "SIGNAC+/=") {
        // Always writes Resp_v.xml, so a second call in one test replaces the first file. The XML
        // declaration and trailing CRLF sit around the document the reader must find. signAC
        // defaults to a value holding +, / and =, which is what IdeVenda expects.
        return arquivo(
            "Resp_v.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CFe><infCFe Id=\"" + Chave +
                "\" versao=\"0.07\" versaoDadosEnt=\"0.07\"><ide><cUF>35</cUF><tpAmb>2</tpAmb>"
                "<CNPJ>12345678000195</CNPJ><signAC>" +
                signAC +
                "</signAC><assinaturaQRCODE>QR</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide>"
                "<emit><CNPJ>11222333000181</CNPJ><IE>123456789012</IE></emit><dest>" +
                dest + "</dest><det nItem=\"1\"><prod><cProd>1</cProd></prod></det></infCFe></CFe>\r\n");
    }
    // Removed with its contents when the fixture is destroyed, so each test starts with an empty
    // folder.
    QTemporaryDir dir;
};

// Builds the exact bytes MontaCFeCanc must produce: no line breaks, empty emit, total and infAdic
// groups, and only the key, ide and dest contents varying. The comparison is on whole documents,
// so any change of element order or spacing in the builder fails these tests.
QByteArray esperado(const QByteArray &chave, const QByteArray &ide, const QByteArray &dest) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"" + chave + "\"><ide>" + ide +
           "</ide><emit></emit><dest>" + dest +
           "</dest><total></total><infAdic></infAdic></infCFe></CFeCanc>";
}
// The ide content kept from the sample emitted file: CNPJ, signAC and numeroCaixa in that order,
// while cUF, tpAmb and assinaturaQRCODE from the source are not carried over.
const QByteArray IdeVenda =
    "<CNPJ>12345678000195</CNPJ><signAC>SIGNAC+/=</signAC><numeroCaixa>001</numeroCaixa>";
} // namespace

// For each customer kind, the boolean argument of MontaCFeCanc decides the dest group. With true,
// only the CNPJ or CPF is copied and xNome is dropped. With false, dest stays empty whatever the
// sale held.
TEST_F(CFeCanc, DocumentoPorClienteEVariante) {
    const struct {
        const char *nome;
        QByteArray dest;        // in the emitted CF-e
        QByteArray destCliente; // in the CFeCanc, when the customer group is filled
    } casos[] = {
        {"CNPJ", "<CNPJ>98765432000198</CNPJ><xNome>Cliente</xNome>", "<CNPJ>98765432000198</CNPJ>"},
        {"CPF", "<CPF>52998224725</CPF>", "<CPF>52998224725</CPF>"},
        {"sem cliente", "", ""},
    };
    for (const auto &c : casos) {
        // Labels any failure with the case name, since all three cases run inside one test.
        SCOPED_TRACE(c.nome);
        QString erro;
        const auto v = *Cancelamento::leCFeEmitido(emitido(c.dest), erro);
        EXPECT_EQ(v.chave, Chave);
        // Page 9, and page 8 at layout 0.06: the customer group filled; page 8 at 0.07: empty.
        EXPECT_EQ(Cancelamento::MontaCFeCanc(v, true), esperado(Chave, IdeVenda, c.destCliente));
        // With false the dest element is still written, only empty, e.g. the CPF case gives
        // <dest></dest>.
        EXPECT_EQ(Cancelamento::MontaCFeCanc(v, false), esperado(Chave, IdeVenda, ""));
    }
}

// Round-trips the XML escaping. The reader hands back unescaped text, e.g. a&amp;b becomes a&b.
// The builder must escape &, <, >, the double and the single quote again. Parsing the built
// document must then return the original values.
TEST_F(CFeCanc, ValoresComCaracteresEspeciaisSaoEscapados) {
    // The values come back with their entities resolved; written back they are escaped again.
    QString erro;
    const auto v = *Cancelamento::leCFeEmitido(emitido("<CPF>1&lt;2</CPF>", "a&amp;b&lt;c&gt;\"'d"), erro);
    EXPECT_EQ(v.signAC, "a&b<c>\"'d");
    const QByteArray doc = Cancelamento::MontaCFeCanc(v, true);
    // Both quote kinds are written as entities even inside element text, and the check is on those
    // exact bytes.
    EXPECT_TRUE(doc.contains("<signAC>a&amp;b&lt;c&gt;&quot;&apos;d</signAC>"));
    auto d = xmlutil::Documento::deTextoOuErro(doc.toStdString());
    EXPECT_EQ(d.texto(d.primeiro("//CFeCanc/infCFe/ide/signAC")), "a&b<c>\"'d");
    EXPECT_EQ(d.texto(d.primeiro("//CFeCanc/infCFe/dest/CPF")), "1<2");
    // A key with a quote cannot end the attribute early.
    Cancelamento::ValoresCFe aspas;
    // A default ValoresCFe with only chave set, so the attribute escaping is tested apart from the
    // element values.
    aspas.chave = "CFe1\" x=\"2";
    auto a = xmlutil::Documento::deTextoOuErro(Cancelamento::MontaCFeCanc(aspas, true).toStdString());
    // Parsing succeeds and chCanc holds the whole string, so no separate attribute x was created
    // from the key.
    EXPECT_EQ(a.atributo(a.primeiro("//CFeCanc/infCFe"), "chCanc"), "CFe1\" x=\"2");
}

// Each failing source returns nullopt and an error text holding the reason and the path. The cases
// cover a missing file, truncated XML, an empty file, a root other than CFe, and a CFe whose
// infCFe has no Id.
TEST_F(CFeCanc, FonteAusenteIlegivelOuSemChaveDizPorque) {
    // No CFeCanc of empty values: the reason instead.
    const struct {
        QString arquivo;
        const char *motivo;
    } casos[] = {
        {dir.filePath("nao_existe.xml"), "não foi encontrado"},
        {arquivo("lixo.xml", "<CFe><infCFe Id=\"x\">"), "não é um XML válido"},
        {arquivo("vazio.xml", ""), "não é um XML válido"},
        {arquivo("outro.xml", "<NFe><infCFe Id=\"x\"/></NFe>"), "não é um CFe emitido"},
        {arquivo("entrada.xml", "<CFe><infCFe versaoDadosEnt=\"0.07\"/></CFe>"), "falta a chave de acesso"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        QString erro;
        EXPECT_EQ(Cancelamento::leCFeEmitido(c.arquivo, erro), std::nullopt);
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
        // toNativeSeparators gives backslashes on Windows, so the message must show the path the
        // way the platform writes it.
        EXPECT_TRUE(erro.contains(QDir::toNativeSeparators(c.arquivo))) << erro.toStdString();
    }
}

// Moves the sample into folders whose names hold non-ASCII letters; both the reader and
// chaveDoCFeCanc must still open files there.
TEST_F(CFeCanc, CaminhoComAcentos) {
    // A folder name beyond ASCII (C:\Users\João on Windows) reaches the same file.
    QDir().mkpath(dir.filePath("Usuários/João"));
    const QString c = dir.filePath("Usuários/João/Resp_v.xml");
    // emitido writes at the folder root; the rename puts the file into the accented subfolder
    // created just above.
    QFile::rename(emitido("<CPF>52998224725</CPF>"), c);
    QString erro;
    const auto v = Cancelamento::leCFeEmitido(c, erro);
    // ASSERT stops the test before v is dereferenced when the read fails, printing the reader's
    // reason.
    ASSERT_TRUE(v) << erro.toStdString();
    EXPECT_EQ(v->chave, Chave);
    EXPECT_EQ(v->cpfCliente, "52998224725");
    EXPECT_EQ(Cancelamento::chaveDoCFeCanc(arquivo("Usuários/João/c.xml", esperado(Chave, IdeVenda, ""))),
              Chave);
}

// The reader follows the file's declared encoding: the single Latin-1 byte in signAC must come
// back as the program's own text, converted by Texto::paraBytes, not as the raw byte.
TEST_F(CFeCanc, ArquivoEmOutraCodificacao) {
    // A document that declares Latin-1: its values reach the CFeCanc as the system's text.
    QString erro;
    const auto v = *Cancelamento::leCFeEmitido(
        arquivo("latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CFe><infCFe Id=\"K\"><ide>"
                              "<signAC>Jo\xE3o</signAC></ide></infCFe></CFe>"),
        erro);
    // An Id of one letter is accepted as the key, so the reader takes Id as it stands.
    EXPECT_EQ(v.chave, "K");
    EXPECT_EQ(v.signAC, Texto::paraBytes(QStringLiteral("João")));
}

// Three outcomes are checked: the key when chCanc is present, nullopt when the attribute or the
// whole file is missing, and an empty array when the attribute exists but is empty.
TEST_F(CFeCanc, ChaveDoCFeCancPronto) {
    EXPECT_EQ(Cancelamento::chaveDoCFeCanc(arquivo("c.xml", esperado(Chave, IdeVenda, ""))), Chave);
    EXPECT_EQ(Cancelamento::chaveDoCFeCanc(arquivo("s.xml", "<CFeCanc><infCFe><ide/></infCFe></CFeCanc>")),
              std::nullopt);
    EXPECT_EQ(Cancelamento::chaveDoCFeCanc(arquivo("v.xml", "<CFeCanc><infCFe chCanc=\"\"/></CFeCanc>")),
              QByteArray(""));
    EXPECT_EQ(Cancelamento::chaveDoCFeCanc(dir.filePath("nada.xml")), std::nullopt);
}

// Decodes a successful cancellation reply split on '|'. The seventh field is the base64 document,
// which is decoded and returned with CRLF line ends. The display lines show the timestamp, key,
// total, customer and QR signature, then the base64 text and the decoded document.
TEST(Cancelamento, RespostaDoCancelamento) {
    // The sample holds an LF and a non-ASCII letter, so both the line-end conversion and the UTF-8
    // text are exercised.
    const QByteArray b64 = QByteArray("<CFeCanc>\n<x>ç</x></CFeCanc>").toBase64();
    // Fields in order: the first three fields, the message, two empty fields, the base64 document,
    // timestamp, key and total. The cases append the customer and QR-signature fields after it.
    const QByteArray base = "777777|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado|||" +
                            b64 + "|20240102030405|CFe35240111222333000181599000040190000021234560|12.34|";
    // Closing block of every complete decode: the base64 text, then the decoded document split at
    // its line break, framed by dashed rules of 54 and 56 characters.
    const QStringList fim = {"",
                             "---- XML do CFeCanc emitido em BASE64 ----------------",
                             QString::fromLatin1(b64),
                             QString(54, '-'),
                             "",
                             "---- XML do CFeCanc emitido --------------------------",
                             "<CFeCanc>",
                             "<x>ç</x></CFeCanc>",
                             QString(56, '-')};
    // Heading and the three lines built from timestamp, key and total; a reply that stops after
    // the total yields only these.
    const QStringList inicio = {
        "", "---- Informações do CFeCanc emitido ------------------", "Data_Hora da emissão: 20240102030405",
        "Chave de Consulta: CFe35240111222333000181599000040190000021234560", "Total da CFe: 12.34"};
    const struct {
        const char *nome;
        QByteArray resposta;
        QStringList cliente;
    } casos[] = {
        {"doze linhas",
         base + "52998224725|QRSIG==",
         {"CPF_CNPJ do Cliente: 52998224725", "Assinatura QRCODE: QRSIG=="}},
        {"doze linhas sem cliente",
         base + "|QRSIG==",
         {"CPF_CNPJ do Cliente: ", "Assinatura QRCODE: QRSIG=="}},
        // Exactly 11 lines: no customer field, line 10 is the QR-code signature.
        {"onze linhas", base + "QRSIG==", {"CPF_CNPJ do Cliente: ", "Assinatura QRCODE: QRSIG=="}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto r = Cancelamento::decodificaCancelamento(c.resposta);
        EXPECT_TRUE(r.sucesso);
        EXPECT_EQ(r.mensagem, QStringLiteral("Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado"));
        EXPECT_TRUE(r.completo);
        // Full display is inicio, the two customer lines, a 54-dash rule and fim. With no
        // customer, the label is still printed with an empty value.
        EXPECT_EQ(r.linhas, inicio + c.cliente + QStringList{QString(54, '-')} + fim);
        // The LF inside the document becomes CRLF, and a CRLF is added at the end.
        EXPECT_EQ(r.documento, "<CFeCanc>\r\n<x>ç</x></CFeCanc>\r\n");
    }
    // Ten lines: the message box, then the lines up to the missing one; nothing saved.
    const auto curta = Cancelamento::decodificaCancelamento(base);
    EXPECT_TRUE(curta.mensagem);
    // The success message is still produced, but completo is false and linhas stops after the
    // total line.
    EXPECT_FALSE(curta.completo);
    EXPECT_EQ(curta.linhas, inicio);
    // The device's refusal and the busy reply are shown as the reply only.
    for (const QByteArray &r :
         {QByteArray("777777|07007|1218|Erro de validação do conteúdo: CF-e-SAT já consta como cancelado||"),
          QByteArray("777777|07098|0000|SAT em processamento. Tente novamente.||")})
        EXPECT_FALSE(Cancelamento::decodificaCancelamento(r).sucesso);
}
