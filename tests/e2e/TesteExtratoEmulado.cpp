// The extrato from the pages, against the emulated device: the sale's receipt from page 8 saved as PDF and
// printed, the options, files that give no receipt, and the cancellation's receipt from page 9.
#include "e2e/ConsoleEmulado.h"
#include "logic/FormatoBR.h"
#include "pages/FormExtrato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <algorithm>

namespace {
#ifndef Q_OS_WIN
// The text of a PDF, as a reader of it gets it.
QString textoPdf(const QString &arquivo) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
#endif

FormExtrato *formExtrato(TFQuilora &j) {
    auto *f = j.findChild<FormExtrato *>(QStringLiteral("FormExtrato"));
    if (!f || !f->isVisible() || !f->modelo())
        throw std::runtime_error("FormExtrato não está aberto com um extrato");
    return f;
}
} // namespace

class ExtratoEmulado : public ConsoleEmulado {
protected:
    void SetUp() override {
        ConsoleEmulado::SetUp();
        ini(QStringLiteral("DLL"));
    }
};

TEST_F(ExtratoEmulado, VendaSalvaImprimeERecusaOQueNaoEExtrato) {
    TFQuilora &j = abre();
    ativa(j);
    associa(j);
    EXPECT_FALSE(habilitado(j, "BtnExtrato_8"));
    vende(j);
    ASSERT_TRUE(habilitado(j, "BtnExtrato_8"));
    dlg.caixas.clear();
    clica(&j, "BtnExtrato_8");
    FormExtrato *f = formExtrato(j);
    EXPECT_TRUE(dlg.caixas.isEmpty()) << dlg.textos().join('\n').toStdString();
    const auto venda = Extrato::le(leArquivo(pasta.caminho("Retornos/Resp_venda.xml")));
    ASSERT_TRUE(venda);
    const QString total = FormatoBR::dinheiro(venda->total);

    // Salvar PDF: the name offered beside the kept document, the PDF where the user chose.
    const QString pdf = pasta.caminho("extratos/venda.pdf");
    QDir().mkpath(pasta.caminho("extratos"));
    dlg.proximoArquivo = pdf;
    clica(f, "BtnSalvarPdf");
    EXPECT_EQ(dlg.filtrosVistos, QStringList{"Arquivos PDF (*.pdf)"});
#ifndef Q_OS_WIN // read back by the build machine's pdftotext, which Windows programs cannot run
    const QString texto = textoPdf(pdf);
    EXPECT_TRUE(texto.contains("CUPOM FISCAL ELETRÔNICO - SAT")) << texto.toStdString();
    EXPECT_TRUE(
        QRegularExpression("TOTAL R\\$\\s+" + QRegularExpression::escape(total)).match(texto).hasMatch())
        << texto.toStdString();
#else
    EXPECT_TRUE(leArquivo(pdf).startsWith("%PDF-"));
#endif
    EXPECT_EQ(dlg.caixas.size(), 1);
    // A PDF that cannot be written: the reason in an error box, nothing left behind.
    dlg.caixas.clear();
    dlg.proximoArquivo = pasta.caminho("extratos/venda.pdf/x.pdf");
    clica(f, "BtnSalvarPdf");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, "erro");
    EXPECT_TRUE(dlg.caixas[0].texto.contains("x.pdf")) << dlg.caixas[0].texto.toStdString();

    // The options lay the receipt out again; "Imprimir" draws the same receipt on the printer.
    achar<QComboBox>(f, "CboLarguraExtrato")->setCurrentIndex(1);
    clica(f, "ChkResumido");
    EXPECT_EQ(f->modelo()->opcoes.largura, Extrato::Largura::Mm58);
    EXPECT_EQ(f->modelo()->bloco(Extrato::Parte::Itens), nullptr);
    dlg.impressaoEm = pasta.caminho("extratos/impresso.pdf");
    clica(f, "BtnImprimir");
    EXPECT_EQ(dlg.impressoes, 1);
#ifndef Q_OS_WIN
    EXPECT_TRUE(textoPdf(dlg.impressaoEm).contains("TOTAL R$")) << textoPdf(dlg.impressaoEm).toStdString();
#else
    EXPECT_TRUE(leArquivo(dlg.impressaoEm).startsWith("%PDF-"));
#endif

    // Files that give no receipt: a message each, and the receipt shown stays.
    escreveArquivo(pasta.caminho("texto.xml"), "isto não é XML");
    escreveArquivo(pasta.caminho("status.xml"), j.estado.RetornoMFE);
    escreveArquivo(pasta.caminho("venda-da-aplicacao.xml"), leArquivo(QV_DADOS "/exemplos/venda.xml"));
    escreveArquivo(pasta.caminho("externa.xml"),
                   "<!DOCTYPE CFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><CFe>&x;</CFe>");
    const struct {
        const char *arquivo, *mensagem;
    } ruins[] = {
        {"nada.xml", "nada.xml"},   {"texto.xml", "XML"},
        {"status.xml", "XML"},      {"venda-da-aplicacao.xml", "infCFe"},
        {"externa.xml", "DOCTYPE"},
    };
    const QStringList antes = f->modelo()->texto();
    for (const auto &r : ruins) {
        dlg.caixas.clear();
        dlg.proximoArquivo = pasta.caminho(r.arquivo);
        clica(f, "BtnAbrirExtrato");
        ASSERT_EQ(dlg.caixas.size(), 1) << r.arquivo;
        EXPECT_TRUE(dlg.caixas[0].texto.contains(QString::fromUtf8(r.mensagem)))
            << r.arquivo << ": " << dlg.caixas[0].texto.toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->modelo()->texto(), antes) << r.arquivo;
    }
}

TEST_F(ExtratoEmulado, CancelamentoPeloCFeEmitido) {
    TFQuilora &j = abre();
    ativa(j);
    associa(j);
    vende(j);
    clica(&j, "BtnCancelarUltVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("codigo123");
    clica(&j, "CheckCFe");
    dlg.proximoArquivo = pasta.caminho("Retornos/Resp_venda.xml");
    clica(&j, "BtnEscolhe_9");
    clica(&j, "BtnGeraCanc_9");
    EXPECT_FALSE(habilitado(j, "BtnExtrato_9"));
    clica(&j, "BtnMostra_9");
    clica(&j, "BtnExecuta_9");
    ASSERT_EQ(codigoDaResposta(j), "07000") << j.estado.RetornoMFE.toStdString();
    ASSERT_TRUE(habilitado(j, "BtnExtrato_9"));
    clica(&j, "BtnExtrato_9");
    FormExtrato *f = formExtrato(j);
    const QStringList texto = f->modelo()->texto();
    EXPECT_TRUE(texto.filter("CANCELAMENTO").size() >= 1) << texto.join('\n').toStdString();
    // The page knew the cancelled sale: its block carries the sale's QR code.
    const Extrato::Bloco *cancelado = f->modelo()->bloco(Extrato::Parte::Cancelado);
    ASSERT_TRUE(cancelado);
    EXPECT_TRUE(std::any_of(cancelado->linhas.begin(), cancelado->linhas.end(),
                            [](const Extrato::Linha &l) { return l.tipo == Extrato::Elemento::QRCode; }));
    EXPECT_TRUE(achar<QPushButton>(f, "BtnCFeCancelado")->isEnabled());
}
