// The real console against the real emulator library (DLL access) and the real Integrador emulator
// process (Integrador access), sharing one emulated device.
#include "Apoio.h"
#include "Emulado.h"
#include "Espera.h"
#include "PaginaOperacao.h"
#include "Plataforma.h"
#include "UIntegrador.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QString resposta(TFQuilora &j, int p) {
    return j.pagina(p)->MemoResposta()->toPlainText();
}

} // namespace

TEST_F(ConsoleEmulado, AcessoPelaDLL) {
    ini("DLL");
    TFQuilora j;
    ASSERT_TRUE(dlg.caixas.isEmpty());
    EXPECT_TRUE(j.windowTitle().endsWith("Acesso pela DLL: libmfe.so  --  Versão: 1.4.2"));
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
    TFQuilora j;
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
    const QString id = UIntegrador::estado().IdentificadorIntegrador;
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
    {
        AtrasoDialogo semAtraso(0);
        QTimer cancela;
        QObject::connect(&cancela, &QTimer::timeout, [&] {
            if (auto *b = j.findChild<QPushButton *>("BtnCancelarEspera");
                b && b->isVisible() && b->isEnabled())
                clica(b);
        });
        cancela.start(20);
        clica(&j, "BtnExecuta_0");
    }
    r = linhas(resposta(j, 0));
    EXPECT_EQ(r.first(), "---- Resposta XML Integrador -------------------------");
    EXPECT_EQ(r.last(), j.estado.NumSessao + "|08098|SAT em processamento. Tente novamente.||");
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(ConsoleEmulado, RespostaIlegivelViraCaixaDeErro) {
    ini("INTEGRADOR");
    QDir().mkpath(raiz + "/Input");
    QDir().mkpath(raiz + "/Output");
    QFile f(raiz + "/Output/lixo.xml");
    f.open(QIODevice::WriteOnly);
    f.write("<Integrador><nao fecha");
    f.close();
    TFQuilora j;
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, "erro");
    EXPECT_TRUE(dlg.caixas[0].texto.contains("lixo.xml"));
    EXPECT_TRUE(resposta(j, 0).isEmpty()); // the reply memo keeps its content
    EXPECT_EQ(j.pagina(0)->PC()->currentIndex(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(QFile::exists(raiz + "/Output/lixo.xml"));
}
