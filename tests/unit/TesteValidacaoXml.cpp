// What "Validar xml" writes in the command memo of pages 4, 8 and 9: lines, colour, and whether the memo
// is cleared first; and where the schemas are looked for.
#include "comum/Impressao.h"
#include "logic/ValidacaoXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ValidacaoXml;

namespace {

// The current directory for the life of the object.
class DiretorioAtual {
public:
    // Saves the current path before switching to d, so the destructor can restore it. Without
    // this, one test's change of directory would carry over into the next test in the same
    // process.
    explicit DiretorioAtual(const QString &d) : antes_(QDir::currentPath()) { QDir::setCurrent(d); }
    ~DiretorioAtual() { QDir::setCurrent(antes_); }

private:
    // The directory that was current at construction, put back by the destructor.
    QString antes_;
};

// Creates missing parent folders, then writes the bytes and returns the same path, so the call can
// be passed straight to valida. A file that cannot be opened gives only a non-fatal expectation
// failure.
QString grava(const QString &caminho, const QByteArray &texto) {
    QDir().mkpath(QFileInfo(caminho).path());
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
    return caminho;
}

// A minimal one-line sale document. Only versaoDadosEnt changes, plus an optional tail placed
// after infCFe inside CFe; the tests put a Signature there to make it an emitted document.
QByteArray cfe(const char *versao, const QByteArray &extra = {}) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"") + versao +
           "\"><ide><CNPJ>47115926000196</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>"
           "<numeroCaixa>099</numeroCaixa></ide><emit><CNPJ>20304050000170</CNPJ><IE>203040506070</IE>"
           "<indRatISSQN>N</indRatISSQN></emit><dest/><det "
           "nItem=\"1\"><prod><cProd>001</cProd><xProd>X</xProd>"
           "<CFOP>5001</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>1.00</vUnCom><indRegra>A</indRegra>"
           "</prod><imposto><ICMS><ICMS40><Orig>0</Orig><CST>40</CST></ICMS40></ICMS><PIS><PISSN><CST>49</"
           "CST>"
           "</PISSN></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN></COFINS></imposto></det><total/"
           "><pgto><MP>"
           "<cMP>01</cMP><vMP>1.00</vMP></MP></pgto></infCFe>" +
           extra + "</CFe>";
}

// A signature in the xmldsig namespace with an empty SignedInfo. Passed to cfe as extra, it turns
// a sale into the emitted form.
const QByteArray Assinatura =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature>";

// A cancellation document with numeroCaixa 099; ErrosEmVermelhoOuVerde changes this to 99 to make
// the schema reject it.
const QByteArray Cancelamento =
    "<CFeCanc><infCFe "
    "chCanc=\"CFe35261214200166000166599000040190000010413314\"><ide><CNPJ>47115926000196</CNPJ>"
    "<signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO "
    "SAT</signAC><numeroCaixa>099</numeroCaixa></ide><emit/>"
    "<dest/><total/></infCFe></CFeCanc>";

// A program folder with our schemas beside it, and the current directory somewhere else.
class ValidarXml : public ::testing::Test {
protected:
    // Copies the four schema files, for both layouts and both document kinds, into
    // programa/Schemas, the folder next to the program. The current directory outro has no Schemas
    // folder unless a test writes one.
    void SetUp() override {
        QDir(programa.path()).mkdir(QStringLiteral("Schemas"));
        for (const char *x :
             {"CFeRecebido.xsd", "CFeRecebido_7.xsd", "CancRecebido.xsd", "CancRecebido_7.xsd"})
            QFile::copy(QStringLiteral(QV_DADOS "/Schemas/") + QLatin1String(x),
                        programa.filePath(QStringLiteral("Schemas/")) + QLatin1String(x));
    }
    // Documents go in a folder apart from the program folder and the current directory, so a
    // schema search can never pick them up.
    QString arquivo(const char *nome, const QByteArray &texto) {
        return grava(docs.filePath(QLatin1String(nome)), texto);
    }
    // Three separate temporary folders: the program, the documents and the current directory.
    QTemporaryDir programa, docs, outro;
    // Declared after outro, so it is built after outro exists and destroyed before it. The earlier
    // directory is therefore restored before outro is removed.
    DiretorioAtual cwd{outro.path()};
};

} // namespace

// Each type gives a line naming the layout and schema kind, then an OK line. The sale's OK line
// names CFe, the test document's names nothing, and the cancellation's names CFeCanc.
TEST_F(ValidarXml, DocumentoValidoNosDoisLayouts) {
    const QString p = programa.path();
    // A 0.07 sale with layout V007 clears the memo first, is valid, and stays in the normal window
    // text colour.
    const Memo sete = valida(Tipo::CFeVenda, arquivo("v7.xml", cfe("0.07")), LayoutCFe::V007, false, p);
    EXPECT_TRUE(sete.limpa);
    EXPECT_TRUE(sete.valido);
    EXPECT_EQ(sete.cor, Cor::TextoJanela);
    EXPECT_EQ(sete.linhas, (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.07 ..."),
                                        QStringLiteral("Validação do XML do CFe OK.")}));
    const Memo seis = valida(Tipo::CFeTeste, arquivo("v6.xml", cfe("0.06")), LayoutCFe::V006, false, p);
    EXPECT_EQ(seis.linhas, (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.06 ..."),
                                        QStringLiteral("Validação do XML OK.")}));
    // The cancellation uses the cancellation schema of the chosen layout, 0.06 here.
    const Memo canc = valida(Tipo::Cancelamento, arquivo("c.xml", Cancelamento), LayoutCFe::V006, false, p);
    EXPECT_EQ(canc.cor, Cor::TextoJanela);
    EXPECT_TRUE(canc.valido);
    EXPECT_EQ(canc.linhas,
              (QStringList{QStringLiteral("Submetendo ao XSD de cancelamento do layout 0.06 ..."),
                           QStringLiteral("Validação do XML do CFeCanc OK.")}));
}

// Errors are red for sale and test documents, and green for a cancellation that fails the CFeCanc
// schema.
TEST_F(ValidarXml, ErrosEmVermelhoOuVerde) {
    const QString p = programa.path();
    // The layout picks the schema: a 0.06 document against 0.07 is wrong.
    const Memo m = valida(Tipo::CFeVenda, arquivo("v6.xml", cfe("0.06")), LayoutCFe::V007, false, p);
    EXPECT_EQ(m.cor, Cor::Vermelho);
    EXPECT_FALSE(m.valido);
    EXPECT_EQ(m.linhas,
              (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.07 ..."),
                           QStringLiteral("Atributo 'versaoDadosEnt' de 'infCFe' (linha 1): o valor "
                                          "'0.06' não é um dos valores permitidos (0.07).")}));
    // Cancellation errors are green on page 9.
    const Memo c = valida(Tipo::Cancelamento, arquivo("c.xml", QByteArray(Cancelamento).replace("099", "99")),
                          LayoutCFe::V007, false, p);
    // Shortening 099 to 99 breaks the cancellation schema. The memo then holds the submission line
    // and one error line, in green.
    EXPECT_EQ(c.cor, Cor::Verde);
    EXPECT_FALSE(c.valido);
    EXPECT_EQ(c.linhas.size(), 2);
    // A document that is not well-formed: the parser's message, its position on a line of its own.
    const Memo r = valida(Tipo::CFeTeste, arquivo("r.xml", "<CFe>"), LayoutCFe::V007, false, p);
    EXPECT_EQ(r.cor, Cor::Vermelho);
    // Three lines: the submission line, the parser's code and message, then the line and character
    // position.
    ASSERT_EQ(r.linhas.size(), 3);
    EXPECT_TRUE(r.linhas.at(1).startsWith(QStringLiteral("Código de Erro: ")))
        << r.linhas.at(1).toStdString();
    EXPECT_TRUE(r.linhas.at(2).startsWith(QStringLiteral("Linha: 1 | Posição do Caracter: ")));
}

// An emitted document, one with a Signature, passes only as a cancellation with the fourth
// argument true. Sale and test types reject it with the "neither valid nor invalid" message.
TEST_F(ValidarXml, CFeEmitidoSoPassaNoCancelamento) {
    const QString p = programa.path();
    const QString emitido = arquivo("emitido.xml", cfe("0.07", Assinatura));
    // With the fourth argument true, a cancellation checks the emitted CFe against the 0.07 sale
    // schema, as the first line shows, not against the cancellation schema.
    const Memo nove = valida(Tipo::Cancelamento, emitido, LayoutCFe::V007, true, p);
    EXPECT_EQ(nove.cor, Cor::TextoJanela);
    EXPECT_EQ(nove.linhas, (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.07 ..."),
                                        QStringLiteral("Validação do XML do CFe OK.")}));
    for (Tipo tipo : {Tipo::CFeTeste, Tipo::CFeVenda}) {
        const Memo m = valida(tipo, emitido, LayoutCFe::V007, true, p);
        EXPECT_EQ(m.cor, Cor::Vermelho);
        ASSERT_EQ(m.linhas.size(), 2);
        EXPECT_TRUE(m.linhas.at(1).startsWith(QStringLiteral("O nó não e válido nem inválido")));
    }
    // With another error besides, the cancellation keeps it all in red.
    const Memo dois =
        valida(Tipo::Cancelamento, arquivo("e2.xml", cfe("0.06", Assinatura)), LayoutCFe::V007, true, p);
    // A 0.06 version together with the signature gives two error lines, and they are red. In the
    // shown cases green appears only when the fourth argument is false.
    EXPECT_EQ(dois.cor, Cor::Vermelho);
    EXPECT_EQ(dois.linhas.size(), 3);
}

TEST_F(ValidarXml, ArquivoOuEsquemaAusente) {
    const QString p = programa.path();
    const QString falta = docs.filePath(QStringLiteral("nao-existe.xml"));
    const QStringList naoExiste{QStringLiteral("Arquivo: ") + falta + QStringLiteral(" não existe.")};
    for (Tipo tipo : {Tipo::CFeTeste, Tipo::CFeVenda, Tipo::Cancelamento}) {
        // A missing document gives a single line naming it, in red, for every type.
        const Memo m = valida(tipo, falta, LayoutCFe::V007, false, p);
        EXPECT_EQ(m.limpa, tipo == Tipo::CFeVenda) << int(tipo); // only the sale clears the memo first
        EXPECT_EQ(m.cor, Cor::Vermelho) << int(tipo);
        EXPECT_EQ(m.linhas, naoExiste) << int(tipo);
    }
    const QString doc = arquivo("v.xml", cfe("0.07"));
    // Deleting the program's Schemas folder leaves no schema anywhere, since outro has none
    // either.
    QDir(programa.filePath(QStringLiteral("Schemas"))).removeRecursively();
    // For a cancellation, the fourth argument picks the CFe or the CFeCanc schema message. Only
    // the sale clears the memo, and only the CFeCanc case is green.
    const struct {
        Tipo tipo;
        bool cfe, limpa;
        Cor cor;
        const char *linha;
    } casos[] = {
        {Tipo::CFeTeste, true, false, Cor::Vermelho, "Arquivo XSD não foi encontrado."},
        {Tipo::CFeVenda, true, true, Cor::Vermelho, "Arquivo XSD para validação do CFe não foi encontrado."},
        {Tipo::Cancelamento, true, false, Cor::Vermelho,
         "Arquivo XSD para validação do CFe não foi encontrado."},
        {Tipo::Cancelamento, false, false, Cor::Verde,
         "Arquivo XSD para validação do CFeCanc não foi encontrado."},
    };
    for (const auto &c : casos) {
        const Memo m = valida(c.tipo, doc, LayoutCFe::V007, c.cfe, p);
        EXPECT_EQ(m.limpa, c.limpa) << c.linha;
        EXPECT_EQ(m.cor, c.cor) << c.linha;
        EXPECT_EQ(m.linhas, QStringList{QString::fromUtf8(c.linha)}) << c.linha;
    }
}

TEST_F(ValidarXml, EsquemaNoDiretorioAtualAntesDoDoPrograma) {
    const QString p = programa.path();
    // Beside the program only: found although the current directory is elsewhere.
    EXPECT_EQ(localizaEsquema(QStringLiteral("CFeRecebido_7.xsd"), p),
              QDir(p).filePath(QStringLiteral("Schemas/CFeRecebido_7.xsd")));
    // With layout 0.06 every name is the one without "_7".
    QFile::remove(programa.filePath(QStringLiteral("Schemas/CFeRecebido.xsd")));
    EXPECT_EQ(valida(Tipo::CFeVenda, arquivo("v.xml", cfe("0.06")), LayoutCFe::V006, false, p).linhas,
              QStringList{QStringLiteral("Arquivo XSD para validação do CFe não foi encontrado.")});
    // The current directory's copy comes first, even a broken one.
    grava(QDir(outro.path()).filePath(QStringLiteral("Schemas/CFeRecebido_7.xsd")), "quebrado");
    EXPECT_EQ(localizaEsquema(QStringLiteral("CFeRecebido_7.xsd"), p),
              QDir(outro.path()).filePath(QStringLiteral("Schemas/CFeRecebido_7.xsd")));
    const Memo m = valida(Tipo::CFeVenda, arquivo("v7.xml", cfe("0.07")), LayoutCFe::V007, false, p);
    EXPECT_EQ(m.cor, Cor::Vermelho);
    // Two lines: the submission line and the message that the schema is not well-formed.
    ASSERT_EQ(m.linhas.size(), 2);
    EXPECT_TRUE(
        m.linhas.at(1).startsWith(QStringLiteral("O esquema CFeRecebido_7.xsd não é um XML bem formado")));
}
