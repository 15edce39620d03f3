// Receipts of documents the emulated device emits, drawn to PNG and PDF and read back as a customer's
// phone and a reader of the PDF would: zbarimg decodes the QR code and the barcodes, pdftotext the text.
#include "comum/Impressao.h"
#include "emulator/Codigos.h"
#include "emulator/Dispositivo.h"
#include "extrato/Renderizador.h"
#include "logic/FormatoBR.h"
#include "xmlutil/XmlDoc.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace Extrato;

namespace Extrato {
void PrintTo(Largura l, std::ostream *os) {
    *os << (l == Largura::Mm80 ? "80 mm" : "58 mm");
}
} // namespace Extrato

namespace {

const std::string CnpjContribuinte = emulador::cnpjComDigitos("112223330001");
const std::string CnpjSoftwareHouse = emulador::cnpjComDigitos("167161140001");
const std::string Assinatura = emulador::base64(std::string(256, '\x5a'));
const std::string Codigo = "senha1234";

// An emulated device of the test's own, activated and associated, at a fixed moment.
class Equipamento {
public:
    explicit Equipamento(int ambiente) {
        cfg_.ambiente = ambiente;
        exige(chama("AtivarSAT", {Codigo, CnpjContribuinte}, {1, 35}), "04000");
        exige(chama("AssociarAssinatura", {Codigo, CnpjSoftwareHouse + CnpjContribuinte, Assinatura}),
              "13000");
    }

    // The emitted CF-e of a sale.
    QByteArray vende(const std::string &venda) {
        return documento(chama("EnviarDadosVenda", {Codigo, venda}), "06000");
    }

    // The emitted CFeCanc of the last sale, whose CF-e is given.
    QByteArray cancela(const QByteArray &cfe) {
        const std::string chave = "CFe" + Extrato::le(cfe)->chave.toStdString();
        const std::string canc =
            "<CFeCanc><infCFe chCanc=\"" + chave + "\"><ide><CNPJ>" + CnpjSoftwareHouse + "</CNPJ><signAC>" +
            Assinatura +
            "</signAC><numeroCaixa>001</numeroCaixa></ide><emit/><dest><CPF>11144477735</CPF>"
            "</dest><total/><infAdic/></infCFe></CFeCanc>";
        return documento(chama("CancelarUltimaVenda", {Codigo, chave, canc}), "07000");
    }

private:
    std::string chama(const std::string &op, const std::vector<std::string> &t,
                      const std::vector<int> &n = {}) {
        emulador::Dispositivo d(estado_, cfg_, Agora);
        return d.chama(op, ++sessao_, t, n);
    }
    static void exige(const std::string &resposta, const std::string &codigo) {
        ASSERT_EQ(emulador::divide(resposta, '|').at(1), codigo) << resposta;
    }
    static QByteArray documento(const std::string &resposta, const std::string &codigo) {
        const std::vector<std::string> c = emulador::divide(resposta, '|');
        EXPECT_EQ(c.at(1), codigo) << resposta;
        std::string xml;
        EXPECT_TRUE(emulador::deBase64(c.at(6), xml));
        return QByteArray::fromStdString(xml);
    }

    static constexpr std::time_t Agora = 1765630000; // 13/12/2025
    emulador::Estado estado_;
    emulador::Configuracao cfg_;
    int sessao_ = 0;
};

// The devices are made once (each makes an RSA key): a production one and one in test condition.
Equipamento &producao() {
    static Equipamento e(1);
    return e;
}
Equipamento &emTeste() {
    static Equipamento e(2);
    return e;
}

struct Forma {
    const char *nome;
    bool teste = false;
    std::string dest;        // the dest group's content
    std::string entrega;     // an entrega group, or nothing
    bool ajustes = false;    // item discount and surcharge, a service with its ISSQN deduction
    std::string descAcrEntr; // the subtotal's discount or surcharge
    std::vector<std::pair<std::string, std::string>> pagamentos; // cMP, vMP
    std::string infCpl;
};

std::string item(int n, const std::string &descricao, const std::string &qtd, const std::string &vUn,
                 const std::string &extra = {}, const std::string &imposto = {}) {
    return "<det nItem=\"" + std::to_string(n) + "\"><prod><cProd>" + std::to_string(1000 + n) +
           "</cProd><xProd>" + descricao + "</xProd><CFOP>5102</CFOP><uCom>UN</uCom><qCom>" + qtd +
           "</qCom><vUnCom>" + vUn + "</vUnCom><indRegra>A</indRegra>" + extra + "</prod><imposto>" +
           (imposto.empty()
                ? "<vItem12741>0.35</vItem12741><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00"
                  "</pICMS></ICMS00></ICMS><PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS><COFINSNT>"
                  "<CST>04</CST></COFINSNT></COFINS>"
                : imposto) +
           "</imposto></det>";
}

// The application's sale document of a shape.
std::string venda(const Forma &f) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.07\"><ide><CNPJ>"
      << CnpjSoftwareHouse << "</CNPJ><signAC>" << Assinatura
      << "</signAC><numeroCaixa>001</numeroCaixa></ide>"
      << "<emit><CNPJ>" << CnpjContribuinte
      << "</CNPJ><IE>111222333444</IE><IM>98765</IM><indRatISSQN>N</indRatISSQN></emit><dest>" << f.dest
      << "</dest>" << f.entrega;
    o << item(1, "Agua mineral 500 ml", "3.0000", "2.50");
    if (f.ajustes) {
        o << item(2, "Cafe torrado 500 g", "1.0000", "18.90", "<vDesc>1.90</vDesc>");
        o << item(3, "Pao de queijo", "0.5000", "32.00", "<vOutro>0.40</vOutro>");
        o << item(4, "Instalacao de filtro", "1.0000", "50.00", {},
                  "<vItem12741>7.00</vItem12741><PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS><COFINSSN>"
                  "<CST>49</CST></COFINSSN></COFINS><ISSQN><vDeducISSQN>5.00</vDeducISSQN><vAliq>5.00</vAliq>"
                  "<cNatOp>01</cNatOp><indIncFisc>2</indIncFisc></ISSQN>");
    }
    o << "<total>";
    if (!f.descAcrEntr.empty())
        o << "<DescAcrEntr>" << f.descAcrEntr << "</DescAcrEntr>";
    o << "<vCFeLei12741>9.15</vCFeLei12741></total><pgto>";
    for (const auto &[c, v] : f.pagamentos)
        o << "<MP><cMP>" << c << "</cMP><vMP>" << v << "</vMP></MP>";
    o << "</pgto>";
    if (!f.infCpl.empty())
        o << "<infAdic><infCpl>" << f.infCpl << "</infCpl></infAdic>";
    o << "</infCFe></CFe>";
    return o.str();
}

const Forma Formas[] = {
    {"sem consumidor, um pagamento exato", false, "", "", false, "", {{"01", "7.50"}}, ""},
    {"com consumidor, ajustes, ISSQN, vários pagamentos e troco",
     false,
     "<CPF>11144477735</CPF><xNome>Maria da Silva</xNome>",
     "<entrega><xLgr>Rua das Flores</xLgr><nro>42</nro><xBairro>Centro</xBairro><xMun>Sao "
     "Paulo</xMun><UF>SP</UF>"
     "</entrega>",
     true,
     "<vDescSubtot>2.00</vDescSubtot>",
     {{"01", "50.00"}, {"03", "30.00"}, {"04", "20.00"}},
     "Volte sempre"},
    {"consumidor CNPJ e acréscimo no subtotal",
     false,
     "<CNPJ>11222333000181</CNPJ>",
     "",
     false,
     "<vAcresSubtot>0.75</vAcresSubtot>",
     {{"10", "5.00"}, {"99", "5.00"}},
     ""},
    {"ambiente de teste", true, "<CPF>11144477735</CPF>", "", true, "", {{"01", "100.00"}}, ""},
};

// What a tool writes on its standard output; the test fails when it does not run.
QString roda(const QString &programa, const QStringList &argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    const bool terminou = p.waitForFinished(60000);
    EXPECT_TRUE(terminou && p.exitStatus() == QProcess::NormalExit)
        << programa.toStdString()
        << " não rodou (test.sh instala zbar-tools e poppler-utils): " << p.errorString().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Sorted, each once: zbar reports two barcodes of the same digits in one image as one symbol (the first
// halves of a sale's and its cancellation's keys are alike).
QStringList distintos(QStringList l) {
    l.removeDuplicates();
    l.sort();
    return l;
}

// Every code zbarimg finds in an image.
QStringList leCodigos(const QString &imagem) {
    return distintos(roda(QStringLiteral("zbarimg"), {"--raw", "-q", "--nodbus", "-Sdisable",
                                                      "-Sqrcode.enable", "-Scode128.enable", imagem})
                         .split(QLatin1Char('\n'), Qt::SkipEmptyParts));
}

// The codes the receipt must carry, as the model built them.
QStringList codigosDoModelo(const Modelo &m) {
    QStringList r;
    for (const Bloco &b : m.blocos)
        for (const Linha &l : b.linhas)
            if (l.tipo != Elemento::Texto)
                r << QString::fromUtf8(l.dados);
    return r;
}

QString texto(const xmlutil::Documento &d, const char *caminho) {
    return QString::fromStdString(d.texto(d.primeiro(caminho)));
}

// The key's 11 groups in order, whatever the blanks and line breaks between them.
QRegularExpression grupos(const QString &chave) {
    QStringList g;
    for (int i = 0; i < 44; i += 4)
        g << chave.mid(i, 4);
    return QRegularExpression(g.join(QStringLiteral("\\s+")));
}

void contem(const QString &texto, const QRegularExpression &padrao) {
    EXPECT_TRUE(padrao.match(texto).hasMatch()) << "falta " << padrao.pattern().toStdString() << " em:\n"
                                                << texto.toStdString();
}

QRegularExpression valor(const QString &rotulo, const QString &v) {
    return QRegularExpression(QRegularExpression::escape(rotulo) + QStringLiteral("\\s+") +
                              QRegularExpression::escape(v));
}

} // namespace

class ExtratoEmitido : public ::testing::TestWithParam<Largura> {
protected:
    QTemporaryDir pasta;
    QString arquivo(const QString &nome) const { return pasta.filePath(nome); }

    // The codes of a receipt read back from its PNG and from its PDF drawn at the printer's resolution.
    void codigosLidos(const Modelo &m) {
        QString erro;
        ASSERT_TRUE(Renderizador::salvaPng(m, arquivo("e.png"), &erro)) << erro.toStdString();
        ASSERT_TRUE(Renderizador::salvaPdf(m, arquivo("e.pdf"), &erro)) << erro.toStdString();
        roda(QStringLiteral("pdftoppm"), {"-r", "203", "-gray", "-png", arquivo("e.pdf"), arquivo("pdf")});
        const QStringList esperado = distintos(codigosDoModelo(m));
        EXPECT_EQ(leCodigos(arquivo("e.png")), esperado);
        EXPECT_EQ(leCodigos(arquivo("pdf-1.png")), esperado);
    }
};

TEST_P(ExtratoEmitido, VendasDeVariasFormas) {
    const Largura largura = GetParam();
    for (const Forma &f : Formas) {
        SCOPED_TRACE(f.nome);
        const QByteArray cfe = (f.teste ? emTeste() : producao()).vende(venda(f));
        const std::optional<Modelo> m = extrato(cfe, {largura, false});
        ASSERT_TRUE(m);
        // One barcode of 44 digits where it fits, two of 22 on 58 mm; always one QR code.
        const QStringList codigos = codigosDoModelo(*m);
        EXPECT_EQ(codigos.size(), largura == Largura::Mm80 ? 2 : 3);
        codigosLidos(*m);

        // The text of the PDF, against the document's values.
        const xmlutil::Documento d = xmlutil::Documento::deTextoOuErro(cfe.toStdString());
        const QString pdf = roda(QStringLiteral("pdftotext"), {"-layout", arquivo("e.pdf"), "-"});
        const QString numero = f.teste ? QStringLiteral("000000") : texto(d, "//CFe/infCFe/ide/nCFe");
        contem(pdf, valor(QStringLiteral("Extrato No."), numero));
        contem(pdf, QRegularExpression(QStringLiteral("CUPOM FISCAL ELETRÔNICO - SAT")));
        contem(pdf, grupos(Extrato::le(cfe)->chave));
        contem(pdf,
               valor(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(texto(d, "//CFe/infCFe/total/vCFe"))));
        for (xmlNode *det : xmlutil::filhosElementos(d.primeiro("//CFe/infCFe"))) {
            if (xmlutil::nomeDe(det) != "det")
                continue;
            xmlNode *prod = xmlutil::filhosElementos(det).front();
            QString descricao, vProd;
            for (xmlNode *c : xmlutil::filhosElementos(prod)) {
                if (xmlutil::nomeDe(c) == "xProd")
                    descricao = QString::fromStdString(d.texto(c));
                if (xmlutil::nomeDe(c) == "vProd")
                    vProd = FormatoBR::dinheiro(QString::fromStdString(d.texto(c)));
            }
            contem(pdf, QRegularExpression(QRegularExpression::escape(descricao) +
                                           QStringLiteral("[^\\n]*\\n?[^\\n]*") +
                                           QRegularExpression::escape(vProd)));
        }
        const QString troco = texto(d, "//CFe/infCFe/pgto/vTroco");
        if (troco != QLatin1String("0.00"))
            contem(pdf, valor(QStringLiteral("Troco R$"), FormatoBR::dinheiro(troco)));
        if (f.teste)
            // pdftotext -layout may close up letters one blank apart
            contem(pdf, QRegularExpression(QStringLiteral("=\\s*T\\s*E\\s*S\\s*T\\s*E\\s*=")));
        if (!f.entrega.empty())
            contem(pdf, QRegularExpression(QStringLiteral("DADOS PARA ENTREGA")));
    }
}

TEST_P(ExtratoEmitido, CancelamentoComESemOCFe) {
    const Forma &f = Formas[1];
    const QByteArray cfe = producao().vende(venda(f));
    const QByteArray canc = producao().cancela(cfe);
    const QString chaveVenda = Extrato::le(cfe)->chave, chaveCanc = Extrato::le(canc)->chave;
    for (const bool comCFe : {true, false}) {
        SCOPED_TRACE(comCFe ? "com o CF-e" : "só o CFeCanc");
        QString erro;
        const std::optional<Modelo> m =
            extrato(canc, {GetParam(), false}, comCFe ? cfe : QByteArray(), &erro);
        ASSERT_TRUE(m) << erro.toStdString();
        // Barcodes of both keys; the QR codes of both documents, or only the cancellation's.
        const QStringList codigos = codigosDoModelo(*m);
        int qrs = 0;
        for (const QString &c : codigos)
            qrs += c.contains(QLatin1Char('|'));
        EXPECT_EQ(qrs, comCFe ? 2 : 1);
        codigosLidos(*m);
        const QString pdf = roda(QStringLiteral("pdftotext"), {"-layout", arquivo("e.pdf"), "-"});
        for (const char *t : {"CANCELAMENTO", "DADOS DO CUPOM FISCAL ELETRÔNICO CANCELADO",
                              "DADOS DO CUPOM FISCAL ELETRÔNICO DE CANCELAMENTO"})
            contem(pdf, QRegularExpression(
                            QString::fromUtf8(t).replace(QLatin1Char(' '), QStringLiteral("\\s+"))));
        contem(pdf, grupos(chaveVenda));
        contem(pdf, grupos(chaveCanc));
        contem(pdf, valor(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(Extrato::le(canc)->total)));
    }
}

INSTANTIATE_TEST_SUITE_P(Larguras, ExtratoEmitido, ::testing::Values(Largura::Mm80, Largura::Mm58),
                         [](const auto &i) {
                             return std::string(i.param == Largura::Mm80 ? "80mm" : "58mm");
                         });

TEST(ExtratoDesenhado, PapelEResolucao) {
    const QByteArray cfe = producao().vende(venda(Formas[0]));
    for (const auto &[largura, pontos, mm] :
         {std::tuple{Largura::Mm80, 640, 80.0}, {Largura::Mm58, 463, 58.0}}) {
        const Modelo m = *extrato(cfe, {largura, false});
        // One pixel per printer dot at 203 dpi.
        const QImage img = Renderizador::imagem(m);
        EXPECT_EQ(img.width(), pontos);
        EXPECT_NEAR(img.dotsPerMeterX() * 0.0254, 203, 0.01);
        // The PDF page is the paper's width (the grid's 640 or 463 dots, in whole points).
        QTemporaryDir pasta;
        QFile f(pasta.filePath("e.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Renderizador::pdf(m));
        f.close();
        const QString info = roda(QStringLiteral("pdfinfo"), {f.fileName()});
        const QRegularExpressionMatch t =
            QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(info);
        ASSERT_TRUE(t.hasMatch()) << info.toStdString();
        EXPECT_NEAR(t.captured(1).toDouble() * 25.4 / 72, mm, 0.2);
        EXPECT_NEAR(t.captured(2).toDouble() * 25.4 / 72, Renderizador::Diagramacao(m).alturaMm(), 0.2);
        // Text and rectangles only: no picture in the PDF (pdfimages lists its two header lines).
        EXPECT_EQ(roda(QStringLiteral("pdfimages"), {"-list", f.fileName()}).count(QLatin1Char('\n')), 2);
    }
}

// A receipt longer than a page is cut between lines: every page keeps whole codes and lines.
TEST(ExtratoDesenhado, ReciboLongoEmPaginas) {
    const QByteArray cfe = producao().vende(venda(Formas[1]));
    const Modelo m = *extrato(cfe, {Largura::Mm80, false});
    const Renderizador::Diagramacao d(m);
    const QList<Renderizador::Faixa> paginas = d.paginas(300);
    ASSERT_GT(paginas.size(), 3);
    EXPECT_EQ(paginas.first().inicio, 0);
    EXPECT_EQ(paginas.last().fim, d.altura());
    for (qsizetype i = 1; i < paginas.size(); ++i)
        EXPECT_EQ(paginas[i].inicio, paginas[i - 1].fim);

    QTemporaryDir pasta;
    QFile f(pasta.filePath("e.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Renderizador::pdf(m, 40)); // 40 mm pages
    f.close();
    const QString info = roda(QStringLiteral("pdfinfo"), {f.fileName()});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+([5-9]|\\d\\d)\\n")).match(info).hasMatch())
        << info.toStdString();
    roda(QStringLiteral("pdftoppm"), {"-r", "203", "-gray", "-png", f.fileName(), pasta.filePath("p")});
    QStringList lidos;
    for (const QString &png : QDir(pasta.path()).entryList({"p-*.png"}))
        lidos << leCodigos(pasta.filePath(png));
    EXPECT_EQ(distintos(lidos), distintos(codigosDoModelo(m)));
    contem(roda(QStringLiteral("pdftotext"), {"-layout", f.fileName(), "-"}),
           valor(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(Extrato::le(cfe)->total)));
}

TEST(ExtratoDesenhado, ArquivoQueNaoSePodeGravar) {
    const Modelo m = *extrato(producao().vende(venda(Formas[0])), {});
    QTemporaryDir pasta;
    QFile bloqueio(pasta.filePath("arquivo"));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    QString erro;
    // A folder where a file is: the writing fails with a sentence, and nothing crashes.
    EXPECT_FALSE(Renderizador::salvaPdf(m, pasta.filePath("arquivo/e.pdf"), &erro));
    EXPECT_FALSE(erro.isEmpty());
    erro.clear();
    EXPECT_FALSE(Renderizador::salvaPng(m, pasta.filePath("arquivo/e.png"), &erro));
    EXPECT_FALSE(erro.isEmpty());
}

// A QR code no symbol can hold (a signature far longer than a device writes): the place says why, the rest
// of the receipt is drawn.
TEST(ExtratoDesenhado, CodigoQueNaoSePodeGerar) {
    QByteArray cfe = producao().vende(venda(Formas[0]));
    const int inicio = cfe.indexOf("<assinaturaQRCODE>") + 18;
    cfe.insert(inicio, QByteArray(4000, 'A'));
    const Modelo m = *extrato(cfe, {});
    const Renderizador::Diagramacao d(m);
    ASSERT_EQ(d.avisos().size(), 1);
    QTemporaryDir pasta;
    QString erro;
    ASSERT_TRUE(Renderizador::salvaPdf(m, pasta.filePath("e.pdf"), &erro)) << erro.toStdString();
    const QString pdf = roda(QStringLiteral("pdftotext"), {"-layout", pasta.filePath("e.pdf"), "-"});
    contem(pdf, QRegularExpression(QStringLiteral("\\[código não gerado: ")));
    contem(pdf, valor(QStringLiteral("TOTAL R$"), FormatoBR::dinheiro(Extrato::le(cfe)->total)));
    // The barcode is still there.
    roda(QStringLiteral("pdftoppm"),
         {"-r", "203", "-gray", "-png", pasta.filePath("e.pdf"), pasta.filePath("p")});
    EXPECT_EQ(leCodigos(pasta.filePath("p-1.png")), QStringList{Extrato::le(cfe)->chave});
}
