// The receipt and the device panel in the real window, on the test driver: the "Extrato" buttons follow the
// reply's "Abrir no Browser", and the status pages show their panel after a successful call.
#include "comum/Apoio.h"
#include "logic/PainelStatus.h"
#include "pages/PaginaOperacao.h"
#include "pages/PaginaStatus.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

using ExtratoJanela = TesteDeJanela;

TEST_F(ExtratoJanela, BotaoExtratoSegueOAbrirNoBrowserDaResposta) {
    TFQuilora &j = abreComDriver();
    const QByteArray doc = QByteArray("<CFe><infCFe/></CFe>").toBase64();
    const QByteArray canc = QByteArray("<CFeCanc><infCFe/></CFeCanc>").toBase64();
    const QString entrada = pasta.caminho("entrada.xml");
    escreveArquivo(entrada, "<CFe/>");
    const struct {
        int pagina;
        const char *botao, *edicao;
        QByteArray sucesso, recusa;
    } paginas[] = {
        {4, "BtnFimAFim", "EdtCFeTeste", "1|09000|ok|||" + doc + "|20240101120000|000007|CFe1",
         "1|09001|erro||"},
        {8, "BtnEnviarDadosVenda", "EdtCFe", "1|06000|0000|ok|||" + doc + "|20240101120000|CFe1|1.00||Q",
         "1|06001|1999|erro||"},
        {9, "BtnCancelarUltVenda", "EdtXml_9", "1|07000|0000|ok|||" + canc + "|20240101120500|CFe2|1.00|Q",
         "1|07007|1218|erro||"},
    };
    for (const auto &p : paginas) {
        const QString n = QString::number(p.pagina);
        clica(&j, p.botao);
        achar<QLineEdit>(&j, p.edicao)->setText(entrada);
        // Each step of the page, and whether the reply's buttons may act on a kept document after it.
        const struct {
            const QByteArray *resposta;
            bool habilitado;
        } passos[] = {{nullptr, false}, {&p.sucesso, true}, {&p.recusa, false}, {&p.sucesso, true}};
        for (const auto &passo : passos) {
            if (passo.resposta) {
                drv->resposta(*passo.resposta);
                clicaAba(j.pagina(p.pagina)->PC(), 0);
                clica(&j, "BtnMostra_" + n);
                clica(&j, "BtnExecuta_" + n);
            }
            EXPECT_EQ(habilitado(j, "BtnNaveg_" + n), passo.habilitado)
                << p.pagina << " " << j.estado.RetornoMFE.toStdString();
            EXPECT_EQ(habilitado(j, "BtnExtrato_" + n), passo.habilitado) << p.pagina;
        }
        // Beside it, on the reply's sub-page.
        EXPECT_TRUE(j.pagina(p.pagina)->PC()->widget(1)->isAncestorOf(achar<QWidget>(&j, "BtnExtrato_" + n)));
    }
}

namespace {
QByteArray quando(const QDateTime &t) {
    return t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

// A successful status reply: fields 5 to 27 (the MF-e's also 28 and 29, each ended by "|"), as given.
QByteArray respostaStatus(const std::map<int, QByteArray> &c, bool mfe) {
    QByteArray r = "123456|10000|Resposta com Sucesso||";
    for (int i = 5; i <= (mfe ? 29 : 27); ++i)
        r += "|" + (c.count(i) ? c.at(i) : QByteArray());
    return mfe ? r + "|" : r;
}
} // namespace

TEST_F(ExtratoJanela, PainelDasPaginasDeStatus) {
    TFQuilora &j = abreComDriver();
    const QDateTime agora = QDateTime::currentDateTime();
    // A device in trouble: memory three quarters full, certificate expiring, no communication for days, its
    // clock ten minutes ahead; the certificate's dates missing on one page.
    const std::map<int, QByteArray> campos = {
        {5, "900004019"},
        {13, "CONECTADO"},
        {15, "4 GB"},
        {16, "3 GB"},
        {17, quando(agora.addSecs(600))},
        {21, QByteArray(44, '0')},
        {22, QByteArray(44, '0')},
        {23, quando(agora.addSecs(-3600))},
        {24, quando(agora.addDays(-6))},
        {26, agora.date().addDays(10).toString(QStringLiteral("yyyyMMdd")).toLatin1()},
        {27, "0"},
        {28, "1"},
        {29, "35"},
    };
    using C = PainelStatus::Cor;
    const struct {
        const char *indicador;
        C cor5, cor15; // page 15's reply lacks the certificate's dates
    } esperado[] = {
        {"Estado", C::Verde, C::Verde},
        {"Rede", C::Verde, C::Verde},
        {"Memoria", C::Ambar, C::Ambar},
        {"Certificado", C::Vermelho, C::Neutra},
        {"UltimaComunicacao", C::Vermelho, C::Vermelho},
        {"CFeEmMemoria", C::Verde, C::Verde},
        {"Relogio", C::Vermelho, C::Vermelho},
    };
    for (const int pagina : {5, 15}) {
        const QString n = QString::number(pagina);
        std::map<int, QByteArray> c = campos;
        if (pagina == 15)
            c.erase(26);
        clica(&j, pagina == 5 ? "BtnConsultarStatus" : "BtnConsultarStatusMFE");
        clicaAba(j.pagina(pagina)->PC(), 0);
        achar<QLineEdit>(&j, "EdtCodAtiv_" + n)->setText("cod123");
        // A refusal leaves the panel as it is and shows the reply.
        drv->resposta("123456|10001|Código de ativação inválido||");
        clica(&j, "BtnMostra_" + n);
        clica(&j, "BtnExecuta_" + n);
        EXPECT_EQ(j.pagina(pagina)->PC()->currentIndex(), 1);
        EXPECT_EQ(achar<QLabel>(&j, "LblPainelEstado_" + n)->text(), "—");

        drv->resposta(respostaStatus(c, pagina == 15));
        clicaAba(j.pagina(pagina)->PC(), 0);
        clica(&j, "BtnExecuta_" + n);
        EXPECT_EQ(j.pagina(pagina)->PC()->currentWidget()->objectName(), "TSPainel_" + n);
        for (const auto &e : esperado) {
            const QString nome = QLatin1String(e.indicador) + "_" + n;
            const C cor = pagina == 5 ? e.cor5 : e.cor15;
            EXPECT_EQ(achar<QLabel>(&j, "LblPainelCor" + nome)->palette().color(QPalette::Window),
                      PainelDispositivo::cor(cor))
                << nome.toStdString();
            EXPECT_EQ(achar<QLabel>(&j, "LblPainel" + nome)->text() == "—", cor == C::Neutra)
                << nome.toStdString() << ": " << achar<QLabel>(&j, "LblPainel" + nome)->text().toStdString();
        }
        auto *barra = achar<QProgressBar>(&j, "BarPainelMemoria_" + n);
        EXPECT_TRUE(barra->isVisible());
        EXPECT_EQ(barra->value(), 750);
    }
}
