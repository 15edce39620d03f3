// The real console against the real emulator library (DLL access) and the real Integrador emulator
// process (Integrador access), sharing one emulated device.
#include "access/Plataforma.h"
#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "logic/Texto.h"
#include "pages/PaginaOperacao.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "e2e/ConsoleEmulado.h"

namespace {
// Executar, with "Cancelar" of the wait dialog clicked as soon as the dialog shows it.
void executaECancela(TFQuilora &j, const char *executar) {
    AtrasoDialogo semAtraso(0);
    QTimer cancela;
    QObject::connect(&cancela, &QTimer::timeout, [&] {
        if (auto *b = j.findChild<QPushButton *>("BtnCancelarEspera"); b && b->isVisible() && b->isEnabled())
            clica(b);
    });
    cancela.start(20);
    clica(&j, executar);
}
} // namespace

TEST_F(ConsoleEmulado, AcessoPelaDLL) {
    ini("DLL");
    TFQuilora &j = abre();
    ASSERT_TRUE(dlg.caixas.isEmpty());
    EXPECT_TRUE(
        j.windowTitle().endsWith("Acesso pela DLL: " + Plataforma::nomeDriver() + "  --  Versão: 1.4.2"));
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    EXPECT_EQ(resposta(j, 0), j.estado.NumSessao + "|08000|SAT em operação||");
    ativa(j);
    EXPECT_TRUE(resposta(j, 2).startsWith(j.estado.NumSessao + "|04000|Ativado corretamente||"));
    clica(&j, "BtnConsultarStatus");
    achar<QLineEdit>(&j, "EdtCodAtiv_5")->setText("codigo123");
    clica(&j, "BtnMostra_5");
    clica(&j, "BtnExecuta_5");
    QStringList campos = resposta(j, 5).split('|');
    ASSERT_GE(campos.size(), 28);
    EXPECT_EQ(campos[1], "10000");
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(ConsoleEmulado, AcessoPeloIntegrador) {
    ini("INTEGRADOR");
    ProcessoIntegrador integrador(raiz, dispositivo);
    ASSERT_EQ(integrador.p.state(), QProcess::Running);
    TFQuilora &j = abre();
    ASSERT_TRUE(dlg.caixas.isEmpty());
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    // The preview names the identifier that the request file will carry.
    QStringList cmd = linhas(j.pagina(0)->MemoComando()->toPlainText());
    ASSERT_EQ(cmd.size(), 20);
    EXPECT_EQ(cmd[0], "ConsultarSAT(" + j.estado.NumSessao + ")");
    EXPECT_EQ(cmd[2], "------------  XML Integrador  ------------------------------");
    EXPECT_EQ(cmd[14], "          <Valor>" + j.estado.NumSessao + "</Valor>");
    clica(&j, "BtnExecuta_0");
    const QString id = j.estado.IdentificadorIntegrador;
    EXPECT_EQ(linhas(j.pagina(0)->MemoComando()->toPlainText())[7], "    <Valor>" + id + "</Valor>");
    QStringList r = linhas(resposta(j, 0));
    ASSERT_GE(r.size(), 6);
    EXPECT_EQ(r.first(), "---- Resposta XML Integrador -------------------------");
    EXPECT_EQ(r[1], "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    EXPECT_EQ(r[2], "<Integrador>");
    EXPECT_EQ(r[3], "  <Identificador>");
    EXPECT_EQ(r[4], "    <Valor>" + id + "</Valor>");
    EXPECT_TRUE(r.contains("    <retorno>" + j.estado.NumSessao + "|08000|SAT em operação||</retorno>"));
    EXPECT_EQ(r[r.size() - 2], QString(54, '-'));
    EXPECT_EQ(r.last(), j.estado.NumSessao + "|08000|SAT em operação||");
    EXPECT_EQ(j.pagina(0)->PC()->currentIndex(), 1);
    EXPECT_TRUE(QDir(raiz + "/Output").entryList({"*.xml"}).isEmpty()); // the reply was taken

    // Activated through the Integrador, the device is activated for the driver library too.
    ativa(j);
    EXPECT_TRUE(resposta(j, 2).contains(j.estado.NumSessao + "|04000|Ativado corretamente||"));
    clica(&j, "RadioAcesso_0");
    clica(&j, "BtnConsultarStatusMFE");
    achar<QLineEdit>(&j, "EdtCodAtiv_15")->setText("codigo123");
    clica(&j, "BtnMostra_15");
    clica(&j, "BtnExecuta_15");
    EXPECT_EQ(resposta(j, 15).split('|').value(1), "10000");
    EXPECT_EQ(resposta(j, 15).split('|').value(29), "35");

    // No Integrador: "Cancelar" ends the wait as a time-out does; the last reply XML is shown again.
    EXPECT_EQ(integrador.para(), 0);
    clica(&j, "RadioAcesso_1");
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    executaECancela(j, "BtnExecuta_0");
    r = linhas(resposta(j, 0));
    EXPECT_EQ(r.first(), "---- Resposta XML Integrador -------------------------");
    EXPECT_EQ(r.last(), j.estado.NumSessao + "|08098|SAT em processamento. Tente novamente.||");
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

namespace {
// The status block of a page after its reply line: the labelled lines ("label ... value") and the
// others, in order.
struct Bloco {
    QStringList linhas;
    QList<std::pair<QString, QString>> rotulados; // label, value
};

Bloco blocoStatus(TFQuilora &j, int p) {
    static const QRegularExpression rotulada(QStringLiteral("^ (\\S.*?) \\.+ (.*)$"));
    const QStringList memo = linhas(resposta(j, p));
    Bloco b;
    b.linhas = memo.mid(memo.indexOf(Texto::paraExibicao(j.estado.RetornoMFE)) + 1);
    for (const QString &l : b.linhas)
        if (const auto m = rotulada.match(l); m.hasMatch())
            b.rotulados.push_back({m.captured(1), m.captured(2)});
    return b;
}
} // namespace

// Every field of the emulated device's two status replies reaches its line, in both access modes.
TEST_F(ConsoleEmulado, StatusDoEmuladorDecodificadoNosDoisAcessos) {
    ini("DLL");
    ProcessoIntegrador integrador(raiz, dispositivo);
    TFQuilora &j = abre();
    ativa(j);
    // Two network configurations, the second with quotes the device escapes in its reply.
    QLibrary driver(pasta.caminho(Plataforma::nomeDriver()));
    auto configura = reinterpret_cast<const char *(*)(int, const char *, const char *)>(
        driver.resolve("ConfigurarInterfaceDeRedeMFE"));
    ASSERT_NE(configura, nullptr);
    ASSERT_TRUE(
        QByteArray(configura(424242, "codigo123",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><config><tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan></config>|<config><tipoInter>WIFI</tipoInter>"
                             "<tipoLan>DHCP</tipoLan><ssid>Caf\xC3\xA9 \"Central\"</ssid></config>"))
            .contains("|12000|"));
    for (const char *acesso : {"RadioAcesso_0", "RadioAcesso_1"}) {
        SCOPED_TRACE(acesso);
        clica(&j, acesso);
        clica(&j, "BtnConsultarStatus");
        achar<QLineEdit>(&j, "EdtCodAtiv_5")->setText("codigo123");
        clica(&j, "BtnMostra_5");
        clica(&j, "BtnExecuta_5");
        const QList<QByteArray> campos5 = j.estado.RetornoMFE.split('|');
        Bloco b = blocoStatus(j, 5);
        ASSERT_EQ(campos5.size(), 28);
        EXPECT_EQ(campos5[1], "10000");
        ASSERT_EQ(b.linhas.size(), 2 + 23 + 1);
        ASSERT_EQ(b.rotulados.size(), 23);
        for (int i = 5; i < 27; ++i)
            EXPECT_EQ(b.rotulados[i - 5].second, Texto::paraExibicao(campos5[i])) << i;
        EXPECT_EQ(b.rotulados.last(), std::make_pair(QString("ESTADO_OPERACAO"), QString("DESBLOQUEADO")));
        EXPECT_EQ(b.linhas.last(), QString(46, '-'));

        clica(&j, "BtnConsultarStatusMFE");
        achar<QLineEdit>(&j, "EdtCodAtiv_15")->setText("codigo123");
        clica(&j, "BtnMostra_15");
        clica(&j, "BtnExecuta_15");
        const QList<QByteArray> campos = j.estado.RetornoMFE.split('|');
        ASSERT_EQ(campos.size(), 59); // fields 0 to 57, each ended by a "|"
        b = blocoStatus(j, 15);
        // All 53 fields but the four left out when empty or zero and the two unused networks.
        ASSERT_EQ(b.rotulados.size(), 53 - 6);
        const std::map<QString, QString> valores(b.rotulados.begin(), b.rotulados.end());
        EXPECT_EQ(valores.at("Número de Série"), Texto::paraExibicao(campos[5]));
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} - \\d\\d:\\d\\d:\\d\\d$")
                        .match(valores.at("Horário Atual"))
                        .hasMatch());
        EXPECT_EQ(valores.at("Estado"), "DESBLOQUEADO");
        EXPECT_EQ(valores.at("Ambiente"), "TESTES");
        EXPECT_EQ(valores.at("UF"), "SP (35)");
        EXPECT_EQ(valores.at("Canal de Comunic. em uso"), "ETHERNET");
        EXPECT_EQ(valores.at("Horário da Violação"), "00/00/0000 - 00:00:00");
        EXPECT_EQ(valores.at("MAC da interface ETHERNET"), Texto::paraExibicao(campos[45]));
        EXPECT_EQ(b.rotulados.last(), std::make_pair(QString("Cupons pendentes de envio"), QString("0")));
        const QStringList rede2 = {" Configuração da rede 2 ..... ",    " ",
                                   "<?xml version=\"1.0\"?>",           "<config>",
                                   "  <tipoInter>WIFI</tipoInter>",     "  <tipoLan>DHCP</tipoLan>",
                                   "  <ssid>Café \"Central\"</ssid>",   "</config>",
                                   " Operadora do Celular ....... VIVO"};
        EXPECT_EQ(b.linhas.mid(b.linhas.indexOf(rede2.first()), rede2.size()), rede2);
        EXPECT_EQ(b.linhas.value(b.linhas.indexOf(" Configuração da rede 1 ..... ") + 3), "<config>");
    }
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

// A file in Output that is not XML does not keep a request from its own reply; it stays, and it is named
// when a wait ends without a reply.
TEST_F(ConsoleEmulado, RespostaIlegivelNaoImpedeAProprioRetorno) {
    ini("INTEGRADOR");
    ProcessoIntegrador integrador(raiz, dispositivo);
    escreveArquivo(raiz + "/Output/lixo.xml", "<Integrador><nao fecha");
    TFQuilora &j = abre();
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    EXPECT_TRUE(dlg.caixas.isEmpty());
    EXPECT_EQ(linhas(resposta(j, 0)).last(), j.estado.NumSessao + "|08000|SAT em operação||");
    // The next request too.
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    EXPECT_EQ(linhas(resposta(j, 0)).last(), j.estado.NumSessao + "|08000|SAT em operação||");
    EXPECT_TRUE(QFile::exists(raiz + "/Output/lixo.xml"));

    // Without an Integrador the wait ends (Cancelar) with the unreadable file named.
    integrador.para();
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    executaECancela(j, "BtnExecuta_0");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, "erro");
    EXPECT_TRUE(dlg.caixas[0].texto.contains("lixo.xml"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFile::exists(raiz + "/Output/lixo.xml"));
}

// A reply text that ends in a backslash: the page shows the reply file as it is, and the reply string.
TEST_F(ConsoleEmulado, RespostaComBarraNoFimEExibida) {
    ini("INTEGRADOR");
    QDir().mkpath(raiz + "/Input");
    QDir().mkpath(raiz + "/Output");
    TFQuilora &j = abre();
    // An Integrador of the test's: it answers the request file with a reply text ending in "\".
    QTimer responde;
    QObject::connect(&responde, &QTimer::timeout, [&] {
        for (const QString &n : QDir(raiz + "/Input").entryList({"*.xml"})) {
            const QString id = n.mid(QStringLiteral("ConsultarMFe").size(), 8);
            QFile::remove(raiz + "/Input/" + n);
            QFile r(raiz + "/Output/r" + id + ".xml");
            r.open(QIODevice::WriteOnly);
            r.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>" +
                    id.toUtf8() + "</Valor></Identificador><Resposta><retorno>" +
                    j.estado.NumSessao.toUtf8() +
                    "|08000|SAT em opera\xC3\xA7\xC3\xA3o|\\</retorno></Resposta></Integrador>");
        }
    });
    responde.start(10);
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    responde.stop();
    EXPECT_TRUE(dlg.caixas.isEmpty());
    const QStringList r = linhas(resposta(j, 0));
    EXPECT_TRUE(r.contains("    <retorno>" + j.estado.NumSessao + "|08000|SAT em operação|\\</retorno>"));
    EXPECT_EQ(r.last(), j.estado.NumSessao + "|08000|SAT em operação|\\");
    EXPECT_EQ(j.pagina(0)->PC()->currentIndex(), 1);
}

// The Integrador emulator refuses a request with an entity bomb (UTF-16, so nothing in its bytes reads
// "<!DOCTYPE") and answers with a short error reply.
TEST_F(ConsoleEmulado, IntegradorEmuladorRecusaRequisicaoHostil) {
    ProcessoIntegrador integrador(raiz, dispositivo);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_FIXTURES "/hostis/requisicao-utf16-bomba.xml"),
                            raiz + "/Input/ConsultarStatusOperacional00000079.xml"));
    QDeadlineTimer prazo(10000);
    QStringList saida;
    while (saida.isEmpty() && !prazo.hasExpired()) {
        integrador.p.waitForReadyRead(50);
        saida = QDir(raiz + "/Output").entryList({"*.xml"});
    }
    ASSERT_EQ(saida.size(), 1);
    QFile r(raiz + "/Output/" + saida[0]);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_LT(r.size(), 4096);
    const QByteArray d = r.readAll();
    EXPECT_TRUE(d.contains("<Erro>"));
    EXPECT_TRUE(d.contains("&lt;!DOCTYPE&gt;"));
}
