// The call history in the window: every Executar recorded with its secrets masked, the history window
// (table, filter, detail, CSV), the status bar's notices, "Recuperar", and a console without history.
#include "comum/Apoio.h"
#include "historico/Historico.h"
#include "logic/Respostas.h"
#include "pages/FormHistorico.h"
#include "pages/PaginaOperacao.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using HistoricoNaJanela = TesteDeJanela;

namespace {
const QByteArray Cfe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFe><infCFe Id=\"CFe35\"/></CFe>";

QByteArray respostaVenda(const QString &sessao) {
    return sessao.toLatin1() + "|06000|0000|Emitido com sucesso + conteúdo notas.|||" + Cfe.toBase64() +
           "|20250101120000|CFe35250111222333000181590000000000011234567890|5.00||" + QByteArray(344, 'A');
}

FormHistorico &abreHistorico(TFQuilora &j) {
    clica(&j, "BtnHistorico");
    return *achar<FormHistorico>(&j, "FormHistorico");
}

QString detalhe(FormHistorico &f) {
    return f.MemoDetalheHistorico()->toPlainText();
}

// An operation's page opened from the left panel, then Mostrar and Executar.
void executa(TFQuilora &j, const QString &botao, int pagina) {
    clica(&j, botao);
    clica(&j, "BtnMostra_" + QString::number(pagina));
    clica(&j, "BtnExecuta_" + QString::number(pagina));
}

// The sale page with a document and a code, executed.
void vende(TFQuilora &j, const QString &pasta, const QString &codigo) {
    escreveArquivo(pasta + "/venda.xml", Cfe);
    clica(&j, "BtnEnviarDadosVenda");
    digita(achar<QLineEdit>(&j, "EdtCodAtiv_8"), codigo);
    achar<QLineEdit>(&j, "EdtCFe")->setText(pasta + "/venda.xml");
    clica(&j, "BtnMostra_8");
    clica(&j, "BtnExecuta_8");
}

// A click on a row of the table, through the window.
void clicaLinha(QTableView *t, int linha) {
    const QRect r = t->visualRect(t->model()->index(linha, 0));
    QTest::mouseClick(t->window()->windowHandle(), Qt::LeftButton, {},
                      t->viewport()->mapTo(t->window(), r.center()));
}

// Clicks "Cancelar" of the wait dialog as soon as it shows, for the life of the guard.
class CancelaEspera {
public:
    explicit CancelaEspera(TFQuilora &j) : semAtraso_(0) {
        QObject::connect(&relogio_, &QTimer::timeout, [&j] {
            if (auto *b = j.findChild<QPushButton *>("BtnCancelarEspera");
                b && b->isVisible() && b->isEnabled())
                clica(b);
        });
        relogio_.start(20);
    }

private:
    AtrasoDialogo semAtraso_;
    QTimer relogio_;
};
} // namespace

TEST_F(HistoricoNaJanela, CadaExecutarFicaNoHistorico) {
    TFQuilora &j = abreComDriver();
    // The sale's reply carries the session the page drew.
    QObject::connect(j.pagina(8)->BtnMostra(), &QPushButton::clicked,
                     [&] { drv->resposta(respostaVenda(j.estado.NumSessao)); });
    vende(j, pasta.caminho(), "CodigoJanela55");
    ASSERT_TRUE(QFile::exists(pasta.caminho("Retornos/Resp_venda.xml")));
    const QString sessaoVenda = j.estado.NumSessao;
    // An input that cannot become its argument makes no call, and no row.
    clica(&j, "BtnConsNumSessao");
    achar<QLineEdit>(&j, "EdtSessao")->setText("abc");
    clica(&j, "BtnMostra_10");
    clica(&j, "BtnExecuta_10");
    drv->resposta("000001|08000|SAT em operação||");
    executa(j, "BtnConsultarSAT", 0);

    FormHistorico &f = abreHistorico(j);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.modelo()->rowCount(), 2);
    // Newest first and selected, with the whole request and reply below.
    EXPECT_EQ(f.modelo()->linha(0).operacao, "ConsultarSAT");
    EXPECT_EQ(f.selecionado(), f.modelo()->id(0));
    EXPECT_TRUE(detalhe(f).contains("000001|08000|SAT em operação||"));
    // The sale: its code masked, its document as sent, the file its page kept.
    clicaLinha(f.TabelaHistorico(), 1);
    const QString venda = detalhe(f);
    EXPECT_TRUE(venda.contains("EnviarDadosVenda")) << venda.toStdString();
    EXPECT_TRUE(venda.contains("Sessão: " + sessaoVenda));
    EXPECT_TRUE(venda.contains("codigoDeAtivacao = ********"));
    EXPECT_TRUE(venda.contains("<CFe><infCFe Id=\"CFe35\"/></CFe>"));
    EXPECT_TRUE(venda.contains("Arquivos: " + pasta.caminho("Retornos/Resp_venda.xml")));
    EXPECT_EQ(f.modelo()->data(f.modelo()->index(1, Historico::ModeloHistorico::Codigo)).toString(), "06000");
    // The code field offers the last code used, hidden; it is nowhere in the database.
    auto *codigo = achar<QLineEdit>(&f, "EdtCodigoHistorico");
    EXPECT_EQ(codigo->text(), "CodigoJanela55");
    EXPECT_EQ(codigo->echoMode(), QLineEdit::Password);
    const QString banco = pasta.caminho(Historico::NomeArquivo);
    const QByteArray bytes = leArquivo(banco) + leArquivo(banco + "-wal");
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains("CodigoJanela55"));
    // Nothing is pending: "Recuperar" waits for a call without reply.
    EXPECT_FALSE(habilitado(j, "BtnRecuperar"));
    EXPECT_FALSE(achar<QLabel>(&j, "LblPendentes")->isVisible());
    EXPECT_FALSE(achar<QLabel>(&j, "LblHistorico")->isVisible());
}

TEST_F(HistoricoNaJanela, FiltroOperacaoEExportacao) {
    TFQuilora &j = abreComDriver();
    drv->resposta("000001|08000|SAT em operação||");
    for (int i = 0; i < 3; ++i)
        executa(j, "BtnConsultarSAT", 0);
    drv->resposta("000002|10001|Código de ativação inválido||");
    clica(&j, "BtnConsultarStatus");
    digita(achar<QLineEdit>(&j, "EdtCodAtiv_5"), "errado");
    clica(&j, "BtnMostra_5");
    clica(&j, "BtnExecuta_5");

    FormHistorico &f = abreHistorico(j);
    auto *cbo = achar<QComboBox>(&f, "CboOperacaoHistorico");
    ASSERT_EQ(cbo->count(), 3);
    EXPECT_EQ(cbo->itemText(0), "Todas");
    EXPECT_EQ(f.modelo()->rowCount(), 4);
    // Typed into the filter: the rows whose operation, session, code, message or reply hold it.
    digita(achar<QLineEdit>(&f, "EdtFiltroHistorico"), "10001");
    EXPECT_EQ(f.modelo()->rowCount(), 1);
    EXPECT_EQ(f.modelo()->linha(0).operacao, "ConsultarStatusOperacional");
    EXPECT_EQ(f.selecionado(), f.modelo()->id(0)) << "the first row that passes is selected";
    achar<QLineEdit>(&f, "EdtFiltroHistorico")->clear();
    cbo->setCurrentText("ConsultarSAT");
    EXPECT_EQ(f.modelo()->rowCount(), 3);

    // "Exportar CSV": the rows shown, to the file chosen.
    dlg.proximoArquivo = pasta.caminho("exportado.csv");
    clica(&f, "BtnExportarHistorico");
    EXPECT_EQ(dlg.filtrosVistos, QStringList{"CSV (*.csv)"});
    const QString csv = QString::fromUtf8(leArquivo(dlg.proximoArquivo));
    EXPECT_EQ(csv.count("\r\n"), 4);
    EXPECT_EQ(csv.count(";ConsultarSAT;"), 3);
    ASSERT_FALSE(dlg.caixas.isEmpty());
    EXPECT_EQ(dlg.caixas.last().texto,
              "Histórico exportado para \"" + QDir::toNativeSeparators(dlg.proximoArquivo) + "\".");
    // Cancelled: nothing written, nothing said.
    const int caixas = dlg.caixas.size();
    dlg.proximoArquivo.clear();
    clica(&f, "BtnExportarHistorico");
    EXPECT_EQ(dlg.caixas.size(), caixas);
}

TEST_F(HistoricoNaJanela, VendaSemRespostaRecuperadaPeloIntegrador) {
    TFQuilora &j = abreNoIntegrador(); // nobody answers: the sale is cancelled while it waits
    {
        CancelaEspera cancela(j);
        vende(j, pasta.caminho(), "CodigoIntegr77");
    }
    const int sessao = j.estado.NumSessao.toInt();
    auto *pendentes = achar<QLabel>(&j, "LblPendentes");
    EXPECT_TRUE(pendentes->isVisible());
    EXPECT_EQ(pendentes->text(), "1 chamada(s) sem resposta — ver Histórico");

    // The status bar's notice opens the history, on the sale.
    clica(pendentes);
    FormHistorico &f = *achar<FormHistorico>(&j, "FormHistorico");
    ASSERT_TRUE(f.isVisible());
    EXPECT_EQ(f.modelo()->linha(0).situacao, "cancelado");
    EXPECT_TRUE(habilitado(j, "BtnRecuperar"));

    // First the device is busy: the sale stays without reply. (The sale's own request, never taken, goes.)
    for (const QString &n : QDir(raiz + "/Input").entryList(QDir::Files))
        QFile::remove(raiz + "/Input/" + n);
    IntegradorDeTeste integrador(raiz);
    integrador.retorno = "000001|11098|SAT em processamento. Tente novamente.||";
    clica(&f, "BtnRecuperar");
    EXPECT_EQ(integrador.respondidas, 1);
    EXPECT_TRUE(detalhe(f).contains("não devolveu a resposta")) << detalhe(f).toStdString();
    EXPECT_TRUE(habilitado(j, "BtnRecuperar"));
    EXPECT_TRUE(pendentes->isVisible());
    EXPECT_TRUE(dlg.caixas.isEmpty()) << "no dialog: the outcome is in the detail pane";

    // Then it gives the sale's reply back: kept as the sale's page keeps it.
    integrador.retorno = respostaVenda(QStringLiteral("%1").arg(sessao, 6, 10, QLatin1Char('0')));
    clica(&f, "BtnRecuperar");
    const QString texto = detalhe(f);
    EXPECT_TRUE(texto.contains("recuperada")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml"));
    EXPECT_EQ(leArquivo(pasta.caminho("Retornos/Resp_venda.xml")), Respostas::comQuebrasCRLF(Cfe));
    // The query went as ConsultarNumeroSessao for the sale's session, with the code typed.
    const QByteArray requisicao = integrador.requisicoes.last();
    EXPECT_TRUE(requisicao.contains("ConsultarNumeroSessao"));
    EXPECT_TRUE(requisicao.contains("CodigoIntegr77"));
    EXPECT_TRUE(requisicao.contains(">" + QByteArray::number(sessao) + "<"));
    EXPECT_FALSE(habilitado(j, "BtnRecuperar"));
    EXPECT_FALSE(pendentes->isVisible());
    const int linha = f.modelo()->linhaDe(f.selecionado());
    EXPECT_EQ(f.modelo()->linha(linha).situacao, "recuperado");
    EXPECT_EQ(f.modelo()->linha(linha).operacao, "EnviarDadosVenda");
    EXPECT_EQ(f.modelo()->linha(0).operacao, "ConsultarNumeroSessao") << "the query is a row of its own";
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(HistoricoNaJanela, SemHistoricoAsChamadasContinuam) {
    // Each way the database cannot be used: the bar says why, once, and the call is made all the same.
    const struct {
        const char *caso;
        std::function<std::function<void()>(PastaPrograma &)> prepara; // returns what undoes it
        const char *motivo;
    } casos[] = {
#ifdef Q_OS_LINUX // another user's identity: see ComoOutroUsuario
        // (A folder the console may not write at all is the store's test: the console then keeps its
        // files, the history among them, in the user's data folder.)
        {"arquivo de outro usuário",
         [](PastaPrograma &p) -> std::function<void()> {
             escreveArquivo(p.caminho(Historico::NomeArquivo), {});
             QFile::setPermissions(p.caminho(Historico::NomeArquivo), QFile::ReadOwner | QFile::WriteOwner);
             QFile::setPermissions(p.caminho(), QFile::Permissions(0x7777));
             auto outro = std::make_shared<ComoOutroUsuario>();
             return [outro]() mutable { outro.reset(); };
         },
         "não pôde ser aberto"},
#endif
        {"travado por outro programa",
         [](PastaPrograma &p) -> std::function<void()> {
             auto trava = std::make_shared<TravaDeBanco>(p.caminho(Historico::NomeArquivo));
             return [trava]() mutable { trava.reset(); };
         },
         "em uso por outro programa"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        PastaPrograma p;
        p.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
        p.escreveIni("[DEFAULT]\nACESSO=DLL\n");
        ControleDriver d(p.caminho(Plataforma::nomeDriver()));
        d.resposta("000001|08000|SAT em operação||");
        auto desfaz = c.prepara(p);
        {
            TFQuilora j;
            auto *lbl = achar<QLabel>(&j, "LblHistorico");
            EXPECT_FALSE(lbl->isHidden());
            EXPECT_TRUE(lbl->text().startsWith("Sem histórico de chamadas: ")) << lbl->text().toStdString();
            EXPECT_TRUE(lbl->text().contains(c.motivo)) << lbl->text().toStdString();
            const QString antes = lbl->text();
            executa(j, "BtnConsultarSAT", 0);
            executa(j, "BtnConsultarSAT", 0);
            EXPECT_TRUE(j.pagina(0)->MemoResposta()->toPlainText().contains("08000|SAT em operação"));
            EXPECT_EQ(lbl->text(), antes);
            // The history window opens and says why it is empty.
            clica(&j, "BtnHistorico");
            auto *f = achar<FormHistorico>(&j, "FormHistorico");
            EXPECT_TRUE(f->MemoDetalheHistorico()->toPlainText().contains(c.motivo));
            EXPECT_FALSE(f->findChild<QPushButton *>("BtnRecuperar")->isEnabled());
            EXPECT_FALSE(f->findChild<QPushButton *>("BtnExportarHistorico")->isEnabled());
        }
        desfaz();
    }
    EXPECT_TRUE(dlg.caixas.isEmpty()) << dlg.textos().join("\n").toStdString();
}

TEST_F(HistoricoNaJanela, ArquivoDanificadoPostoDeLado) {
    escreveArquivo(pasta.caminho(Historico::NomeArquivo), QByteArray(4096, '\x5a'));
    TFQuilora &j = abreComDriver();
    auto *lbl = achar<QLabel>(&j, "LblHistorico");
    EXPECT_TRUE(lbl->text().startsWith("O histórico anterior estava danificado e foi guardado como"))
        << lbl->text().toStdString();
    EXPECT_EQ(QDir(pasta.caminho()).entryList({"historico-danificado-*.sqlite"}).size(), 1);
    drv->resposta("000001|08000|SAT em operação||");
    executa(j, "BtnConsultarSAT", 0);
    EXPECT_EQ(abreHistorico(j).modelo()->rowCount(), 1);
}
