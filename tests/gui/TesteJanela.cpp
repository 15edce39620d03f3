// The real window, driven by object name, on the offscreen platform.
#include "access/Plataforma.h"
#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "logic/Texto.h"
#include "pages/PaginaOperacao.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the real main window end to end: each test prepares a program folder (the .ini, a test
// driver, help files), opens the window, clicks widgets found by object name, and checks the
// title, the enabled operation buttons, the boxes the dialog recorder caught, the memos and the
// .ini left on disk. The title always starts with TituloInicial, and the access mode appends a
// suffix to it. Counting enabled operation buttons is how a test tells a usable access mode (16)
// from none (0). An operation runs in a fixed order: open its page from the left panel, then
// Mostrar, then Executar. DLL tests set the test driver's reply before Executar, and Integrador
// tests place a test Integrador over a folder so that it answers the request files.
const QString TituloInicial = QStringLiteral("QuiloraVoda - ORVALEN ");
// Appended to TituloInicial when the Integrador mode is in force, so the expected title there is
// TituloInicial + SufixoIntegrador.
const QString SufixoIntegrador = QStringLiteral("  --  Acesso pelo Integrador  --  ");

// The sixteen operation buttons of the left panel; 16 in the checks below means all of these are
// enabled.
QStringList botoesOperacao() {
    return {"BtnConsultarSAT",  "BtnConfInterface", "BtnConfInterfaceMFE", "BtnAtivarSAT",
            "BtnAssocAssin",    "BtnFimAFim",       "BtnConsultarStatus",  "BtnConsultarStatusMFE",
            "BtnTrocarCodigo",  "BtnExtrairLogs",   "BtnEnviarDadosVenda", "BtnCancelarUltVenda",
            "BtnConsNumSessao", "BtnBloquearSAT",   "BtnDesbloquearSAT",   "BtnAtualizarSoft"};
}

// Counts how many of the sixteen are enabled: 0 when no access mode could be set up, 16 when one
// works.
int botoesHabilitados(TFQuilora &j) {
    int n = 0;
    for (const QString &b : botoesOperacao())
        n += achar<QPushButton>(&j, b)->isEnabled() ? 1 : 0;
    return n;
}

} // namespace

using Janela = TesteDeJanela;

// With no .ini the window warns once, enables no operation, leaves both access radios unchecked,
// shows the error tab and writes no file.
TEST_F(Janela, PartidaSemIni) {
    TFQuilora &j = abre();
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, QStringLiteral("aviso"));
    EXPECT_EQ(dlg.caixas[0].texto,
              QStringLiteral("Atenção!!!\n\rPara correto funciomento selecione o modo de acesso\n\rao "
                             "módulo MFE a ser utilizado."));
    EXPECT_EQ(dlg.caixas[0].titulo, TituloInicial);
    EXPECT_EQ(dlg.botoes, QStringList{"Ok"});
    EXPECT_EQ(botoesHabilitados(j), 0);
    EXPECT_TRUE(achar<QWidget>(&j, "RadioAcesso")->isEnabled());
    EXPECT_FALSE(achar<QRadioButton>(&j, "RadioAcesso_0")->isChecked());
    EXPECT_FALSE(achar<QRadioButton>(&j, "RadioAcesso_1")->isChecked());
    EXPECT_TRUE(achar<QRadioButton>(&j, "rgLayout_1")->isChecked());
    EXPECT_EQ(achar<QLabel>(&j, "StatusBarPainel1")->text(), QStringLiteral("Versão: 1.0.0"));
    EXPECT_EQ(achar<QLabel>(&j, "StatusBarPainel0")->text(), QStringLiteral("Quilora - Orvalen Informática"));
    // A program folder that can be written keeps the files, as always.
    EXPECT_EQ(achar<QLabel>(&j, "LblPastaDados")->text(),
              "Arquivos em: " + QDir::toNativeSeparators(pasta.caminho() + "/"));
    // No access mode yet, so no operation page is current.
    EXPECT_EQ(j.PageControl()->currentWidget()->objectName(), QStringLiteral("TabErro"));
    EXPECT_EQ(j.windowTitle(), TituloInicial);
#ifndef Q_OS_WIN // under Wine (Windows style, DejaVu Sans) the contents need 796 pixels
    EXPECT_EQ(j.size(), QSize(768, 628));
#endif
    EXPECT_EQ(achar<QWidget>(&j, "PanelBtns")->width(), 164);
    // Only reading happens at start-up; the file appears only when a mode is chosen.
    EXPECT_FALSE(QFile::exists(pasta.ini()));
    auto *uf = achar<QComboBox>(&j, "cboUF");
    // All 27 states from AC to TO, with CE preselected.
    EXPECT_EQ(uf->count(), 27);
    EXPECT_EQ(uf->itemText(0), QStringLiteral("AC"));
    EXPECT_EQ(uf->itemText(26), QStringLiteral("TO"));
    EXPECT_EQ(uf->currentText(), QStringLiteral("CE"));
    EXPECT_EQ(achar<QFileDialog>(&j, "OpenDialog1")->windowTitle(), QStringLiteral("Selecione o XML"));
    // Every page exists with its frame.
    for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}) {
        auto *pg = j.pagina(p);
        ASSERT_NE(pg, nullptr);
        // The status pages add their panel.
        EXPECT_EQ(pg->PC()->count(), p == 5 || p == 15 ? 5 : 4);
        EXPECT_EQ(pg->PC()->tabText(2), QStringLiteral("Descrição"));
        // Every page except page 0 has an Analisa button.
        EXPECT_EQ(j.findChild<QPushButton *>(QStringLiteral("BtnAnalisa_%1").arg(p)) != nullptr, p != 0);
        EXPECT_NE(j.findChild<QWidget *>(QStringLiteral("PanelTitulo_%1").arg(p)), nullptr);
    }
}

// The mode value is matched by case: "dll" and an unknown value are handled like a file without a
// mode, with one warning and no buttons, while keys and section names may have any case (see
// IniEmQualquerCaixaEGravadoSemPerderNada).
TEST_F(Janela, ValoresDoIni) {
    struct {
        const char *ini;
        int caixas;
        int habilitados;
        bool integradorVisivel;
        QString titulo;
    } casos[] = {
        {"[DEFAULT]\nACESSO=dll\n", 1, 0, false, TituloInicial},
        {"[DEFAULT]\nACESSO=OUTRO\n", 1, 0, false, TituloInicial},
        {"lixo sem secao \x01\x02", 1, 0, false, TituloInicial},
        {"[DEFAULT]\nACESSO=INTEGRADOR\n", 0, 16, true, TituloInicial + SufixoIntegrador},
    };
    // The recorder is declared before the window so that boxes raised while the window is built
    // are caught for this case only.
    for (const auto &c : casos) {
        // A program folder and a console of its own for each case.
        PastaPrograma caso;
        caso.escreveIni(QString::fromLatin1(c.ini));
        GravadorDialogos caixas;
        TFQuilora j;
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(caixas.caixas.size(), c.caixas);
        EXPECT_EQ(botoesHabilitados(j), c.habilitados);
        EXPECT_EQ(j.windowTitle(), c.titulo);
        // Tab 3 holds the Integrador template and is shown only in Integrador mode, checked here
        // on the first and last pages.
        EXPECT_EQ(j.pagina(0)->PC()->isTabVisible(3), c.integradorVisivel);
        EXPECT_EQ(j.pagina(16)->PC()->isTabVisible(3), c.integradorVisivel);
    }
}

// Only two help files are present: pages that have one show the description tab and open on it,
// and the others hide it and open on tab 0 with an empty description.
TEST_F(Janela, SoAlgumasAjudasPresentes) {
    pasta.copiaAjudas({"ConsultarStatusOperacionalMFE.HLP", "ConfigurarInterfaceDeRedeMFE.HLP"});
    pasta.escreveIni("[DEFAULT]\nACESSO=INTEGRADOR\n");
    TFQuilora &j = abre();
    clica(&j, "BtnConsultarStatusMFE");
    EXPECT_EQ(j.PageControl()->currentWidget(), j.pagina(15));
    EXPECT_TRUE(j.pagina(15)->PC()->isTabVisible(2));
    EXPECT_EQ(j.pagina(15)->PC()->currentIndex(), 2);
    EXPECT_TRUE(j.pagina(15)->Descricao()->toPlainText().startsWith("ConsultarStatusOperacionalMFE"));
    // Page 16 gets its text too, although it is never opened in this test.
    EXPECT_TRUE(j.pagina(16)->Descricao()->toPlainText().startsWith("ConfigurarInterfaceDeRedeMFE"));
    clica(&j, "BtnConsultarSAT");
    EXPECT_FALSE(j.pagina(0)->PC()->isTabVisible(2));
    EXPECT_TRUE(j.pagina(0)->PC()->isTabVisible(3));
    EXPECT_EQ(j.pagina(0)->PC()->currentIndex(), 0);
    EXPECT_TRUE(j.pagina(0)->Descricao()->toPlainText().isEmpty());
}

// Installing the driver as version 9.8.7: choosing DLL puts the driver's name and version in the
// title and in versaoDLL, and each switch rewrites the mode in the .ini.
TEST_F(Janela, TrocaDeModoEDriver) {
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE), QStringLiteral("9.8.7"));
    TFQuilora &j = abre();
    // Drops the start-up warning about the missing .ini, so that only boxes raised by the switches
    // are counted.
    dlg.caixas.clear();
    const QString sufixoDll = "  --  Acesso pela DLL: " + Plataforma::nomeDriver() + "  --  Versão: 9.8.7";
    clica(&j, "RadioAcesso_0");
    EXPECT_EQ(j.windowTitle(), TituloInicial + sufixoDll);
    EXPECT_EQ(j.versaoDLL, QStringLiteral("Versão da DLL: 9.8.7"));
    EXPECT_EQ(botoesHabilitados(j), 16);
    EXPECT_FALSE(j.pagina(0)->PC()->isTabVisible(3));
    EXPECT_TRUE(pasta.leIni().contains("ACESSO=DLL"));
    clica(&j, "RadioAcesso_1");
    EXPECT_EQ(j.windowTitle(), TituloInicial + SufixoIntegrador);
    EXPECT_TRUE(j.versaoDLL.isEmpty());
    EXPECT_TRUE(j.pagina(5)->PC()->isTabVisible(3));
    EXPECT_TRUE(pasta.leIni().contains("ACESSO=INTEGRADOR"));
    clica(&j, "RadioAcesso_0");
    EXPECT_EQ(j.windowTitle(), TituloInicial + sufixoDll);
    EXPECT_EQ(j.PageControl()->currentWidget()->objectName(), QStringLiteral("TabErro"));
    EXPECT_TRUE(dlg.caixas.isEmpty()) << dlg.caixas.value(0).texto.toStdString();
    // The table order is fixed: ConsultarSAT is position 3; a missing export stays empty.
    EXPECT_NE(j.estado.funcoes.entrada(3), nullptr);
    EXPECT_EQ(j.estado.funcoes.entrada(3), j.estado.funcoes.entrada(QStringLiteral("ConsultarSAT")));
    EXPECT_EQ(j.estado.funcoes.entrada(QStringLiteral("AtualizarSoftwareSAT")), nullptr);
}

// No driver in the folder: choosing DLL says which file was not found, enables nothing and leaves
// the title bare, yet the choice is still saved to the .ini.
TEST_F(Janela, DriverAusente) {
    TFQuilora &j = abre();
    dlg.caixas.clear();
    clica(&j, "RadioAcesso_0");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "DLL: \"" + Plataforma::nomeDriver() + "\" Não encontrada");
    EXPECT_EQ(botoesHabilitados(j), 0);
    EXPECT_EQ(j.windowTitle(), TituloInicial);
    EXPECT_TRUE(j.NomeDLL.isEmpty());
    EXPECT_TRUE(pasta.leIni().contains("ACESSO=DLL"));
    // Clicking the selected item again does nothing; Integrador enables the buttons.
    clica(&j, "RadioAcesso_0");
    // Still one box: clicking the checked radio again made no second load attempt.
    EXPECT_EQ(dlg.caixas.size(), 1);
    clica(&j, "RadioAcesso_1");
    EXPECT_EQ(botoesHabilitados(j), 16);
}

// A file with the driver's name that is not a library: the .ini asks for DLL, so the load fails at
// start-up with the compatibility message.
TEST_F(Janela, DriverInvalido) {
    escreveArquivo(pasta.caminho(Plataforma::nomeDriver()), "isto nao e uma biblioteca");
    pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n");
    TFQuilora &j = abre();
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto,
              QStringLiteral("Atenção!!! Erro na carga da DLL.\n\rVerifique se DLL e o driver "
                             "instalado são compatíveis."));
    EXPECT_EQ(dlg.botoes, QStringList{"Ok"});
    EXPECT_EQ(botoesHabilitados(j), 0);
}

TEST_F(Janela, IniQueNaoPodeSerGravado) {
    QDir().mkpath(pasta.ini()); // a folder where the file should be: unreadable and unwritable
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    TFQuilora &j = abre();
    ASSERT_EQ(dlg.caixas.size(), 1); // read as no usable .ini
    clica(&j, "RadioAcesso_1");
    // Saving Integrador fails with an error box naming the .ini, and the mode is not applied: the
    // title stays bare and no button is enabled.
    ASSERT_EQ(dlg.caixas.size(), 2);
    EXPECT_EQ(dlg.caixas[1].tipo, QStringLiteral("erro"));
    EXPECT_TRUE(dlg.caixas[1].texto.contains(QStringLiteral("QuiloraVoda.ini")));
    EXPECT_EQ(j.windowTitle(), TituloInicial);
    EXPECT_EQ(botoesHabilitados(j), 0);
    // The window keeps working.
    clica(&j, "RadioAcesso_0");
    // Each later switch raises one more box and the window goes on.
    EXPECT_EQ(dlg.caixas.size(), 3);
}

// Executar stays disabled until Mostrar has shown the command with a session number; the driver
// receives that number as an integer, so leading zeros drop, for example "000123" becomes
// ConsultarSAT(123).
TEST_F(Janela, AberturaDePaginaMostrarEExecutar) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE_SEMCERT);
    ASSERT_TRUE(dlg.caixas.isEmpty());
    drv->resposta("123456|08000|SAT em operação|||");
    auto *p = j.pagina(0);
    clica(&j, "BtnConsultarSAT");
    EXPECT_FALSE(achar<QPushButton>(&j, "BtnExecuta_0")->isEnabled());
    clica(&j, "BtnMostra_0");
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnExecuta_0")->isEnabled());
    QString primeira = j.estado.NumSessao;
    EXPECT_EQ(p->MemoComando()->toPlainText(), QStringLiteral("ConsultarSAT(") + primeira + ")");
    clica(&j, "BtnExecuta_0");
    EXPECT_EQ(drv->ultima(), QStringLiteral("ConsultarSAT(%1)").arg(j.estado.NumSessao.toInt()));
    // The command memo follows the session of the call actually made, which may differ from the
    // first one drawn.
    EXPECT_EQ(p->MemoComando()->toPlainText(), QStringLiteral("ConsultarSAT(") + j.estado.NumSessao + ")");
    EXPECT_EQ(p->MemoResposta()->toPlainText(), QStringLiteral("123456|08000|SAT em operação|||"));
    // After a reply the page moves to its Resposta tab.
    EXPECT_EQ(p->PC()->currentIndex(), 1);
    // Reopening clears both memos and disables Executar.
    clica(&j, "BtnConsultarSAT");
    EXPECT_TRUE(p->MemoComando()->toPlainText().isEmpty());
    EXPECT_TRUE(p->MemoResposta()->toPlainText().isEmpty());
    EXPECT_FALSE(achar<QPushButton>(&j, "BtnExecuta_0")->isEnabled());
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnAnalisa_5")->isEnabled());
    // An entry the library does not export: a clear message naming it, no call, the window goes on.
    int antes = drv->chamadas();
    clica(&j, "BtnConsultarStatusMFE");
    clica(&j, "BtnMostra_15");
    clica(&j, "BtnExecuta_15");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, QStringLiteral("erro"));
    // The box names the function in quotes, so the user learns which export the library lacks.
    EXPECT_TRUE(dlg.caixas[0].texto.contains(QStringLiteral("\"ConsultarStatusOperacionalMFE\"")));
    EXPECT_EQ(drv->chamadas(), antes);
    // The busy cursor is restored even on this failure path.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Activation code pages pass the trimmed code.
    clica(&j, "BtnConsultarStatus");
    achar<QLineEdit>(&j, "EdtCodAtiv_5")->setText("  12345678 ");
    clica(&j, "BtnMostra_5");
    clica(&j, "BtnExecuta_5");
    // The code reaches the driver trimmed: "  12345678 " is passed as 12345678.
    EXPECT_EQ(drv->ultima(),
              QStringLiteral("ConsultarStatusOperacional(%1,12345678)").arg(j.estado.NumSessao.toInt()));
    EXPECT_EQ(dlg.caixas.size(), 1);
}

// RetornoMFE keeps the driver's bytes unchanged, while the memo decodes them as UTF-8: a byte that
// is not valid UTF-8 shows as U+FFFD, and an empty reply leaves the memo empty.
TEST_F(Janela, RespostasDoDriverNaTela) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    struct {
        QByteArray resposta;
        QString mostrado;
    } casos[] = {
        {"000001|08000|SAT em opera\xC3\xA7\xC3\xA3o|||", QStringLiteral("000001|08000|SAT em operação|||")},
        {"000001|08000|Sess\xE3o|||", QString::fromUtf16(u"000001|08000|Sess\uFFFDo|||")},
        {"", QString()},
    };
    for (const auto &c : casos) {
        drv->resposta(c.resposta);
        clica(&j, "BtnConsultarSAT");
        clica(&j, "BtnMostra_0");
        clica(&j, "BtnExecuta_0");
        EXPECT_EQ(j.estado.RetornoMFE, c.resposta);
        EXPECT_EQ(j.pagina(0)->MemoResposta()->toPlainText(), c.mostrado);
    }
}

// The driver holds its reply for 400 ms, and a 10 ms timer on the window's event loop watches for
// the wait dialog, so dialogoVisto turns true only if the loop kept running during the call.
TEST_F(Janela, ChamadaLentaNaoCongelaAJanela) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    drv->resposta("000001|08000|ok|||");
    drv->atraso(400);
    // Held for the whole call, so the wait dialog's showing is tested with a delay of 0.
    AtrasoDialogo semAtraso(0);
    // The wait dialog is seen by a timer of the window's own event loop: the loop ran during the call.
    bool dialogoVisto = false;
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (auto *d = j.findChild<QWidget *>(QStringLiteral("DlgEspera")))
            dialogoVisto = dialogoVisto || d->isVisible();
    });
    relogio.start(10);
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    relogio.stop();
    // Back to 0 so the delay does not carry over to any later call on this driver.
    drv->atraso(0);
    EXPECT_TRUE(dialogoVisto);
    EXPECT_EQ(j.pagina(0)->MemoResposta()->toPlainText(), QStringLiteral("000001|08000|ok|||"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

namespace {
// Lines of a template control and which of them are red.
std::vector<std::pair<QString, bool>> linhasColoridas(QTextEdit *re) {
    std::vector<std::pair<QString, bool>> r;
    for (QTextBlock b = re->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        c.movePosition(QTextCursor::Right);
        r.emplace_back(b.text(), c.charFormat().foreground().color() == QColor(255, 0, 0));
    }
    return r;
}
} // namespace

// Each page's Integrador template has a known number of lines and of red lines, the red ones being
// the values to replace, such as numeroIdentificador and numeroSessao, and every template ends
// with an uncolored </Integrador>.
TEST_F(Janela, ModelosDoIntegrador) {
    TFQuilora &j = abre();
    struct {
        int pagina, linhas, vermelhas;
    } casos[] = {{0, 16, 2}, {11, 20, 3}, {6, 32, 6}, {5, 20, 3}, {15, 20, 3}, {1, 28, 5}, {8, 28, 5}};
    for (const auto &c : casos) {
        auto l = linhasColoridas(achar<QTextEdit>(&j, QStringLiteral("REIntegrador_%1").arg(c.pagina)));
        EXPECT_EQ(int(l.size()), c.linhas) << c.pagina;
        EXPECT_EQ(std::count_if(l.begin(), l.end(), [](auto &x) { return x.second; }), c.vermelhas)
            << c.pagina;
        EXPECT_EQ(l.back(), std::make_pair(QStringLiteral("</Integrador>"), false)) << c.pagina;
    }
    auto l0 = linhasColoridas(j.pagina(0)->REIntegrador());
    EXPECT_EQ(l0[3], std::make_pair(QStringLiteral("    <Valor>numeroIdentificador</Valor>"), true));
    EXPECT_EQ(l0[10], std::make_pair(QStringLiteral("          <Valor>numeroSessao</Valor>"), true));
    for (int p : {5, 15}) {
        auto l = linhasColoridas(j.pagina(p)->REIntegrador());
        EXPECT_EQ(l[7].first, QStringLiteral("     <Parametros>"));
        EXPECT_EQ(l[10], std::make_pair(QStringLiteral("         <Valor>numeroSessao</Valor>"), true));
        EXPECT_EQ(l[13].first, QStringLiteral("         <Nome>codigoDeAtivacao</Nome>"));
        EXPECT_EQ(l[18].first, QStringLiteral("   </Componente>"));
    }
    EXPECT_EQ(linhasColoridas(j.pagina(16)->REIntegrador())[10].first,
              QStringLiteral("          <Valor>numeroSessao)</Valor>"));
    EXPECT_EQ(linhasColoridas(j.pagina(8)->REIntegrador())[22].first,
              QStringLiteral("          <Valor>NrDoc</Valor>"));
    EXPECT_EQ(linhasColoridas(j.pagina(4)->REIntegrador())[18].first,
              QStringLiteral("          <Valor><![CDATA[dadosVenda]]></Valor>"));
    EXPECT_EQ(linhasColoridas(j.pagina(3)->REIntegrador())[18].first,
              QStringLiteral("          <Valor>CNPJvalue</Valor>"));
}

TEST_F(Janela, TextoComQuebrasEUmaLinhaDaResposta) {
    // The Integrador folder points to a subfolder that does not exist, so the client fails before
    // any request is written.
    pasta.escreveIni(QStringLiteral("[DEFAULT]\nACESSO=INTEGRADOR\n[INTEGRADOR]\nPASTA=%1\n")
                         .arg(pasta.caminho(QStringLiteral("sem-integrador"))));
    TFQuilora &j = abre();
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    // The client's failure text breaks with LF CR: one line of the memo, shown on two rows, none empty.
    auto *memo = j.pagina(0)->MemoResposta();
    // A single block: the LF CR break stays inside one paragraph rather than starting a new one.
    EXPECT_EQ(memo->document()->blockCount(), 1);
    EXPECT_EQ(linhas(memo->toPlainText()),
              QStringList({"Diretórios do Integrador não estão presentes.",
                           "Verifique se o Integrador está devidamente instalado."}));
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

// The same three replies go first through the DLL and then through the Integrador: a successful
// status adds a decoded block after the reply line, in which the MFE page gives its fields longer
// names and has no closing dashes, and a refusal adds nothing.
TEST_F(Janela, StatusDecodificadoNosDoisAcessos) {
    const QString raiz = pasta.caminho(QStringLiteral("Integrador"));
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    pasta.escreveIni(QStringLiteral("[DEFAULT]\nACESSO=DLL\n[INTEGRADOR]\nPASTA=%1\n").arg(raiz));
    TFQuilora &j = abre();
    ControleDriver drv(pasta.caminho(Plataforma::nomeDriver()));
    const struct {
        int pagina;
        const char *botao, *operacao;
        QByteArray resposta;
        QStringList bloco; // the lines after the reply line
    } casos[] = {
        {5,
         "BtnConsultarStatus",
         "ConsultarStatusOperacional",
         "000001|10000|Resposta com Sucesso|||SERIE|DHCP",
         {"", "---- Status ----------------------------------", " NSERIE ........... SERIE",
          " TIPO_LAN ......... DHCP", QString(46, '-')}},
        {15,
         "BtnConsultarStatusMFE",
         "ConsultarStatusOperacionalMFE",
         "000001|10000|Resposta com Sucesso|||SERIE|DHCP|",
         {"", "---- Status ----------------------------------", " Número de Série ............ SERIE",
          " Tipo de Rede ............... DHCP"}},
        {15, "BtnConsultarStatusMFE", "ConsultarStatusOperacionalMFE", "000001|10001|Código inválido||", {}},
    };
    auto executa = [&](const auto &c) {
        SCOPED_TRACE(c.pagina);
        clica(&j, c.botao);
        achar<QLineEdit>(&j, QStringLiteral("EdtCodAtiv_%1").arg(c.pagina))->setText(" 12345678 ");
        clica(&j, QStringLiteral("BtnMostra_%1").arg(c.pagina));
        clica(&j, QStringLiteral("BtnExecuta_%1").arg(c.pagina));
        const QStringList memo = linhas(j.pagina(c.pagina)->MemoResposta()->toPlainText());
        // The memo's tail is the reply line plus the block; for page 5, whose block has 5 lines,
        // that is the last 6 lines.
        EXPECT_EQ(memo.mid(memo.size() - c.bloco.size() - 1),
                  QStringList(Texto::paraExibicao(c.resposta)) + c.bloco);
        // A successful status opens the device panel; another reply stays on "Resposta".
        EXPECT_EQ(j.pagina(c.pagina)->PC()->currentIndex(), c.resposta.contains("|10000|") ? 4 : 1);
        return memo;
    };
    for (const auto &c : casos) {
        drv.resposta(c.resposta);
        const QStringList memo = executa(c);
        // Through the DLL the memo holds nothing else: for the refusal that is one line.
        EXPECT_EQ(memo.size(), c.bloco.size() + 1);
        EXPECT_EQ(drv.ultima(),
                  QStringLiteral("%1(%2,12345678)").arg(c.operacao).arg(j.estado.NumSessao.toInt()));
    }
    // From here on the same cases run through the Integrador, which answers from raiz.
    clica(&j, "RadioAcesso_1");
    IntegradorDeTeste integrador(raiz);
    for (const auto &c : casos) {
        integrador.retorno = c.resposta;
        const QStringList memo = executa(c);
        // The reply file comes first, re-indented, with the reply string in it.
        EXPECT_EQ(memo.first(), QStringLiteral("---- Resposta XML Integrador -------------------------"));
        EXPECT_TRUE(memo.contains("    <retorno>" + Texto::paraExibicao(c.resposta) + "</retorno>"));
        // The line just before the reply line is the 54-dash rule that closes the XML section.
        EXPECT_EQ(memo.value(memo.size() - c.bloco.size() - 2), QString(54, '-'));
    }
    // One request answered per case.
    EXPECT_EQ(integrador.respondidas, 3);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(Janela, IniEmQualquerCaixaEGravadoSemPerderNada) {
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    const QString raiz = pasta.caminho(QStringLiteral("Integrador"));
    const QString antes = QStringLiteral("; escolhido pelo técnico\r\n[Default]\r\nAcesso = INTEGRADOR\r\n"
                                         "Outra=1\r\n\r\n[integrador]\r\npasta=%1\r\n")
                              .arg(raiz);
    pasta.escreveIni(antes);
    TFQuilora &j = abre();
    EXPECT_TRUE(dlg.caixas.isEmpty());
    EXPECT_EQ(j.windowTitle(), TituloInicial + SufixoIntegrador);
    // The folder comes from the lower-case section [integrador] and key pasta.
    EXPECT_EQ(j.pastaIntegrador(), raiz);
    // Choosing DLL changes that one value; comments, other keys and sections, order and line ends stay.
    clica(&j, "RadioAcesso_0");
    EXPECT_EQ(pasta.leIni(), QString(antes).replace("Acesso = INTEGRADOR", "Acesso = DLL"));
    clica(&j, "RadioAcesso_1");
    EXPECT_EQ(pasta.leIni(), antes);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(Janela, PartidaNaoRegravaOAcessoDoIni) {
    // Start-up only reads the mode: the file keeps its time (a write would make it now) and its text.
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE), QStringLiteral("9.8.7"));
    for (const char *acesso : {"DLL", "INTEGRADOR"}) {
        SCOPED_TRACE(acesso);
        pasta.escreveIni(QStringLiteral("[DEFAULT]\r\nACESSO=%1\r\n").arg(QLatin1String(acesso)));
        // A fixed old time, so that any rewrite at start-up would show as a newer modification
        // time.
        const QDateTime antigo(QDate(2001, 2, 3), QTime(4, 5, 6));
        {
            // setFileTime needs an open file; the block closes it before the window reads it.
            QFile f(pasta.ini());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) &&
                        f.setFileTime(antigo, QFileDevice::FileModificationTime));
        }
        GravadorDialogos caixas;
        TFQuilora j;
        EXPECT_TRUE(caixas.caixas.isEmpty());
        EXPECT_EQ(botoesHabilitados(j), 16);
        // Both the time and the text must survive for either mode.
        EXPECT_EQ(QFileInfo(pasta.ini()).lastModified(), antigo);
        EXPECT_EQ(pasta.leIni(), QStringLiteral("[DEFAULT]\r\nACESSO=%1\r\n").arg(QLatin1String(acesso)));
    }
}

TEST_F(Janela, DriverIndicadoNoIni) {
    // The vendor's driver where its installer put it: [DLL] CAMINHO=, absolute or from the program folder.
    // A path that does not lead to a library never falls back on the one beside the executable.
#ifdef Q_OS_WIN
    const QString fora = pasta.usuario("fabricante/fabricante.dll");
    // On Windows the outside copy is the built DLL, and elsewhere it is the test driver under a
    // versioned name.
    escreveArquivo(fora, leArquivo(QStringLiteral(QV_BIN "/libmfe_teste-2.3.dll")));
#else
    const QString fora = pasta.usuario("fabricante/libfabricante.so.2.3");
    escreveArquivo(fora, leArquivo(QStringLiteral(QV_DRIVER_TESTE)));
#endif
    // A relative CAMINHO is taken from the program folder, so this copy is reached as
    // drivers/libmfe.so.
    escreveArquivo(pasta.caminho("drivers/libmfe.so"), leArquivo(QStringLiteral(QV_DRIVER_TESTE)));
    escreveArquivo(pasta.caminho("quebrado.so"), "isto nao e uma biblioteca");
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE), QStringLiteral("9.8.7"));
    const QString naoCarregou =
        QStringLiteral("Atenção!!! Erro na carga da DLL.\n\rVerifique se DLL e o driver "
                       "instalado são compatíveis.");
    // For each CAMINHO, the expected title suffix and box: the version shown differs by file (2.3,
    // empty, 9.8.7), an empty value uses the driver beside the executable, a path to nothing gives
    // "Não encontrada" with no fallback, and a non-library gives the load error.
    const struct {
        QString caminho, sufixo, caixa;
    } casos[] = {
        {fora, "  --  Acesso pela DLL: " + QDir::toNativeSeparators(fora) + "  --  Versão: 2.3", {}},
        {"drivers/libmfe.so",
         "  --  Acesso pela DLL: " + QDir::toNativeSeparators("drivers/libmfe.so") + "  --  Versão: ",
         {}},
        {"", "  --  Acesso pela DLL: " + Plataforma::nomeDriver() + "  --  Versão: 9.8.7", {}},
        {pasta.usuario("nada/libmfe.so"),
         {},
         "DLL: \"" + QDir::toNativeSeparators(pasta.usuario("nada/libmfe.so")) + "\" Não encontrada"},
        {"quebrado.so", {}, naoCarregou},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho.toStdString());
        pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n[DLL]\nCAMINHO=" + c.caminho + "\n");
        GravadorDialogos caixas;
        TFQuilora j;
        // Exactly one box when a failure is expected, and none otherwise.
        EXPECT_EQ(caixas.textos(), c.caixa.isEmpty() ? QStringList() : QStringList{c.caixa});
        EXPECT_EQ(j.windowTitle(), TituloInicial + c.sufixo);
        // A failed load leaves every operation disabled.
        EXPECT_EQ(botoesHabilitados(j), c.caixa.isEmpty() ? 16 : 0);
    }
}
