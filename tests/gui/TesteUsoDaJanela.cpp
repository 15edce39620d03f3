// The window as a user meets it: the wait dialog answers mouse and keyboard, filled memos open on their
// first line, the left panel stays readable in any font and any window size, the help texts match the pages.
#include "access/Catalogo.h"
#include "access/Plataforma.h"
#include "comum/Apoio.h"
#include "logic/Contagem.h"
#include "pages/Espera.h"
#include "pages/PaginaOperacao.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Every button of the left panel, top to bottom.
QList<QPushButton *> botoesDoPainel(TFQuilora &j) {
    QList<QPushButton *> r;
    for (int pag : Catalogo::ordemBotoes())
        r << achar<QPushButton>(&j, QLatin1String(Catalogo::porPagina(pag).botao));
    r << achar<QPushButton>(&j, "BtnSair");
    return r;
}

// The room the style leaves for a push button's caption.
QRect areaDaLegenda(QPushButton *b) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.rect = b->rect();
    opt.text = b->text();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
}

void mostra(TFQuilora &j) {
    j.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&j));
}

// The windowing system gives the window another size, as a user dragging its edge or a window manager
// would; the window has laid itself out again when this returns.
void redimensiona(TFQuilora &j, QSize s) {
    j.windowHandle()->resize(s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return j.size() == s; }, 5000));
    QCoreApplication::processEvents(); // the layout requests that the resize posted
}

// A control lies wholly inside the visible part of the window.
bool inteiroNaJanela(QWidget *w, TFQuilora &j) {
    if (!w->isVisible())
        return false;
    QRect r(w->mapTo(&j, QPoint(0, 0)), w->size());
    QRect visivel(QPoint(0, 0), j.size());
    for (QWidget *p = w->parentWidget(); p && p != &j; p = p->parentWidget())
        visivel &= QRect(p->mapTo(&j, QPoint(0, 0)), p->size());
    return visivel.contains(r);
}

} // namespace

using UsoDaJanela = TesteDeJanela;

TEST_F(UsoDaJanela, LegendasDoPainelCabemNosBotoes) {
    pasta.escreveIni("[DEFAULT]\nACESSO=INTEGRADOR\n");
    TFQuilora &j = abre();
    mostra(j);
    // The designed size holds once the window is shown and laid out, whatever font it fell back to.
#ifndef Q_OS_WIN // under Wine (Windows style, DejaVu Sans) the contents need 796 pixels
    EXPECT_EQ(j.size(), QSize(768, 628));
#endif
    EXPECT_EQ(achar<QWidget>(&j, "PanelBtns")->width(), 164);
    for (QPushButton *b : botoesDoPainel(j)) {
        SCOPED_TRACE(b->text().toStdString());
        const QRect area = areaDaLegenda(b);
        // A few pixels of air on either side: a caption touching the frame reads as cut.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 6, area.width())
            << QFontInfo(b->font()).family().toStdString() << " " << area.width();
        EXPECT_LE(b->fontMetrics().height(), area.height());
        EXPECT_TRUE(inteiroNaJanela(b, j));
    }
}

TEST_F(UsoDaJanela, FonteQueCabeEstreitaQualquerFamilia) {
    const QStringList textos{"ConsultarStatusOperacionalMFE", "ConfigurarInterfaceDeRedeMFE", "Sair"};
    const int largura = 150;
    QStringList familias{QApplication::font().family()};
    for (const char *f : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Sans Condensed", "Nimbus Sans"})
        if (QFontDatabase::hasFamily(QLatin1String(f)))
            familias << QLatin1String(f);
    for (const QString &familia : familias) {
        SCOPED_TRACE(familia.toStdString());
        QFont base(familia);
        base.setPointSize(8);
        const QFont f = fonteQueCabe(base, textos, largura);
        const QFontMetrics fm(f);
        for (const QString &t : textos)
            EXPECT_LE(fm.horizontalAdvance(t), largura) << t.toStdString();
        EXPECT_GE(f.pointSizeF(), 6); // still readable
        // Room enough: the font is left as it is.
        EXPECT_EQ(fonteQueCabe(base, textos, 1000), base);
    }
}

TEST_F(UsoDaJanela, JanelaReduzidaNaoEsmagaOPainel) {
    pasta.escreveIni("[DEFAULT]\nACESSO=INTEGRADOR\n");
    TFQuilora &j = abre();
    mostra(j);
    auto *acesso = achar<QGroupBox>(&j, "RadioAcesso");
    auto *layout = achar<QGroupBox>(&j, "rgLayout");
    QList<QWidget *> painel{acesso, layout};
    for (QPushButton *b : botoesDoPainel(j))
        painel << b;
    auto legivel = [&] {
        for (QWidget *w : painel) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_GE(w->height(), w->sizeHint().height());
        }
        for (int i = 1; i < painel.size(); ++i)
            EXPECT_LE(painel[i - 1]->geometry().bottom(), painel[i]->geometry().top())
                << painel[i]->objectName().toStdString();
        for (const char *r : {"RadioAcesso_0", "RadioAcesso_1", "rgLayout_0", "rgLayout_1"}) {
            auto *b = achar<QWidget>(&j, r);
            EXPECT_TRUE(QRect(QPoint(0, 0), b->parentWidget()->size()).contains(b->geometry())) << r;
        }
    };
    // At its minimum size the window still shows everything, with no scroll bar.
    const QSize minimo = j.minimumSize();
#ifndef Q_OS_WIN // under Wine (Windows style, DejaVu Sans) the contents need 796 pixels
    EXPECT_LE(minimo.width(), 768);
    EXPECT_LE(minimo.height(), 628);
#endif
    redimensiona(j, minimo);
    legivel();
    for (QWidget *w : painel)
        EXPECT_TRUE(inteiroNaJanela(w, j)) << w->objectName().toStdString();
    auto *rolagem = achar<QAbstractScrollArea>(&j, "RolagemConteudo");
    EXPECT_FALSE(rolagem->verticalScrollBar()->isVisible());
    EXPECT_FALSE(rolagem->horizontalScrollBar()->isVisible());
    // Made smaller than that by the windowing system, the panel keeps its sizes and the content scrolls.
    redimensiona(j, QSize(500, 300));
    legivel();
    EXPECT_TRUE(rolagem->verticalScrollBar()->isVisible());
    rolagem->verticalScrollBar()->setValue(rolagem->verticalScrollBar()->maximum());
    EXPECT_TRUE(inteiroNaJanela(achar<QWidget>(&j, "BtnSair"), j));
}

TEST_F(UsoDaJanela, CancelarDaJanelaDeEsperaAtendeMouseETeclado) {
    TFQuilora &j = abreNoIntegrador(); // no Integrador answers there
    AtrasoDialogo semAtraso(0);
    // AtualizarSoftwareSAT waits 30 min 30 s for an answer: only "Cancelar" ends it within the test.
    struct {
        const char *como;
        std::function<void(QPushButton *)> age;
    } casos[] = {
        {"clique", [](QPushButton *b) { clica(b); }},
        {"Esc", [](QPushButton *b) { tecla(b, Qt::Key_Escape); }},
        {"Espaço", [](QPushButton *b) { tecla(b, Qt::Key_Space); }},
        {"Enter", [](QPushButton *b) { tecla(b, Qt::Key_Return); }},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.como);
        QString tempo;
        bool atendeu = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            auto *b = j.findChild<QPushButton *>("BtnCancelarEspera");
            if (!b || !b->isVisible() || !b->isEnabled())
                return;
            vigia.stop();
            tempo = achar<QLabel>(b->window(), "LblTempoEspera")->text();
            caso.age(b);
            atendeu = !b->isEnabled();
            if (!atendeu)
                b->click(); // ends the wait all the same, so that the failure shows at once
        });
        vigia.start(10);
        clica(&j, "BtnAtualizarSoft");
        clica(&j, "BtnMostra_13");
        clica(&j, "BtnExecuta_13");
        EXPECT_TRUE(atendeu);
        // What the dialog showed: minutes past a minute, and the two times add up to the wait.
        QRegularExpressionMatch m =
            QRegularExpression("^Tempo decorrido: (\\d+) s\nTempo restante: (\\d+) min (\\d\\d) s$")
                .match(tempo);
        ASSERT_TRUE(m.hasMatch()) << tempo.toStdString();
        EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt() * 60 + m.captured(3).toInt(), 30 * 60 + 30);
        EXPECT_TRUE(j.pagina(13)->MemoResposta()->toPlainText().endsWith(
            j.estado.NumSessao + "|14098|SAT em processamento. Tente novamente.||"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(UsoDaJanela, TempoDaJanelaDeEspera) {
    using std::chrono::seconds;
    struct {
        qint64 ms;
        std::optional<seconds> limite;
        const char *texto;
    } casos[] = {
        {0, seconds(14), "Tempo decorrido: 0 s\nTempo restante: 14 s"},
        {1999, seconds(14), "Tempo decorrido: 1 s\nTempo restante: 13 s"},
        {60000, seconds(14), "Tempo decorrido: 14 s\nTempo restante: 0 s"},
        {328400, seconds(1830), "Tempo decorrido: 5 min 28 s\nTempo restante: 25 min 02 s"},
        {59999, seconds(330), "Tempo decorrido: 59 s\nTempo restante: 4 min 31 s"},
        {60000, std::nullopt, "Tempo decorrido: 1 min 00 s"},
        {3725000, std::nullopt, "Tempo decorrido: 62 min 05 s"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Contagem::textoTempo(c.ms, c.limite), QString::fromUtf8(c.texto)) << c.ms;
}

namespace {

// The user clicks a sub-page's tab.
void abreAba(TFQuilora &j, int pagina, int aba) {
    clicaAba(j.pagina(pagina)->PC(), aba);
    ASSERT_EQ(j.pagina(pagina)->PC()->currentIndex(), aba);
}

// Where a filled text opens: caret on the first character, scrolled to the top left.
template <typename Edit> void verificaInicio(Edit *m) {
    SCOPED_TRACE(m->objectName().toStdString());
    EXPECT_TRUE(m->isVisible());
    EXPECT_EQ(m->textCursor().position(), 0);
    EXPECT_EQ(m->verticalScrollBar()->value(), 0);
    EXPECT_EQ(m->horizontalScrollBar()->value(), 0);
}

} // namespace

TEST_F(UsoDaJanela, MemosPreenchidosAbremNoInicio) {
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    TFQuilora &j = abre();
    mostra(j);
    // A reply longer and wider than its memo, as a status or a log comes back.
    QByteArray longa = "000001|10000|Resposta com Sucesso|||" + QByteArray(400, 'x');
    for (int i = 0; i < 120; ++i)
        longa += "\nlinha " + QByteArray::number(i) + "|" + QByteArray(200, 'y');
    clica(&j, "RadioAcesso_0");
    ControleDriver drv(pasta.caminho(Plataforma::nomeDriver()));
    ASSERT_TRUE(drv.lib.isLoaded());
    drv.resposta(longa);
    clica(&j, "BtnConsultarStatus");
    clica(&j, "BtnMostra_5");
    clica(&j, "BtnExecuta_5");
    QPlainTextEdit *resposta = j.pagina(5)->MemoResposta();
    // A successful status opens the device panel; the user turns to "Resposta".
    ASSERT_EQ(j.pagina(5)->PC()->currentWidget()->objectName(), "TSPainel_5");
    abreAba(j, 5, 1);
    EXPECT_GT(resposta->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(resposta->horizontalScrollBar()->maximum(), 0);
    verificaInicio(resposta);
    // The user scrolls away; the next call opens on the new reply's first line again.
    resposta->verticalScrollBar()->setValue(50);
    resposta->horizontalScrollBar()->setValue(100);
    abreAba(j, 5, 0);
    clica(&j, "BtnExecuta_5");
    abreAba(j, 5, 1);
    verificaInicio(resposta);

    // Integrador access: the command line above its preview, the reference template from its declaration.
    clica(&j, "RadioAcesso_1");
    redimensiona(j, j.minimumSize());
    clica(&j, "BtnTrocarCodigo");
    clica(&j, "BtnMostra_6");
    verificaInicio(j.pagina(6)->MemoComando());
    clica(&j, "BtnAnalisa_6");
    verificaInicio(j.pagina(6)->MemoComando());
    abreAba(j, 6, 3);
    verificaInicio(j.pagina(6)->REIntegrador());
}

TEST_F(UsoDaJanela, AjudasConferemComAsPaginas) {
    pasta.copiaAjudas();
    pasta.escreveIni("[DEFAULT]\nACESSO=INTEGRADOR\n");
    TFQuilora &j = abre();
    const QRegularExpression codigo("\\b\\d{5}\\b");
    for (const auto &op : Catalogo::operacoes()) {
        SCOPED_TRACE(op.arquivoAjuda);
        clica(&j, QLatin1String(op.botao));
        PaginaOperacao *p = j.pagina(op.pagina);
        ASSERT_EQ(p->PC()->currentIndex(), 2);
        const QString texto = p->Descricao()->toPlainText();
        const QStringList l = linhas(texto);
        EXPECT_EQ(l.value(0), QLatin1String(op.nome));
        // The parameters, each once, in the order of the call.
        QStringList esperados{"numeroSessao"};
        for (const auto &par : op.parametros)
            esperados << QLatin1String(par.nomeDll);
        QStringList listados;
        for (const QString &x : l)
            if (x.startsWith(QChar(0x2022)))
                listados << x.mid(1).section(QLatin1Char(':'), 0, 0).trimmed();
        EXPECT_EQ(listados, esperados);
        // Only the buttons the page has.
        EXPECT_EQ(texto.contains("Analisar"), p->BtnAnalisa() != nullptr);
        // Result codes of this operation only, and the wait of its Integrador method.
        const QString familia = QLatin1String(op.codigoOcupado).left(2);
        for (auto it = codigo.globalMatch(texto); it.hasNext();) {
            const QString c = it.next().captured();
            EXPECT_TRUE(c.startsWith(familia)) << c.toStdString();
        }
        EXPECT_TRUE(texto.contains(QStringLiteral("método %1 ").arg(QLatin1String(op.metodo))));
        EXPECT_TRUE(
            texto.contains("aguardada por até " + Contagem::duracao(op.esperaMin * 60 + op.esperaSeg) + "."));
        EXPECT_TRUE(
            texto.contains(QLatin1String(op.codigoOcupado) + " SAT em processamento. Tente novamente."));
        EXPECT_EQ(texto.contains("nrDocumento"), op.comNrDocumento);
    }
}

namespace {
// The real file dialog, opened on the file's folder, with its name typed in: the completion list opens
// under the name. The dialog is then accepted while the list is still open, as the windowing system
// leaves it when Return takes the typed name.
class DigitaNoDialogoDeArquivo : public GravadorDialogos {
public:
    QString escolheArquivo(QFileDialog *d) override {
        QTimer::singleShot(0, d, [this, d] {
            d->setDirectory(QFileInfo(caminho).path());
            digita(d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")), QFileInfo(caminho).fileName());
            listaAberta = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
            QMetaObject::invokeMethod(d, "accept");
        });
        return Dialogos::escolheArquivo(d);
    }
    QString caminho;
    bool listaAberta = false;
};
} // namespace

TEST_F(UsoDaJanela, CaminhoDigitadoNoDialogoNaoPerdeOCliqueSeguinte) {
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n");
    DigitaNoDialogoDeArquivo dlg;
    dlg.caminho = pasta.caminho(QStringLiteral("venda.xml"));
    escreveArquivo(dlg.caminho, "<CFe/>");
    TFQuilora &j = abre();
    mostra(j);
    clica(&j, "BtnEnviarDadosVenda");
    clica(&j, "BtnEscolhe_8");
    EXPECT_TRUE(dlg.listaAberta);
    EXPECT_EQ(achar<QLineEdit>(&j, "EdtCFe")->text(), dlg.caminho);
    // The first click after the dialog reaches its button.
    clica(&j, "BtnMostra_8");
    EXPECT_TRUE(j.pagina(8)->MemoComando()->toPlainText().startsWith("EnviarDadosVenda("));
}
