// The console installed for real: a program folder the user cannot write, as one that belongs to root.
// These tests run as an ordinary user (como-usuario.sh), to whom a folder without write permission is
// read-only.
#include "access/PerfilIni.h"
#include "access/Plataforma.h"
#include "comum/Apoio.h"
#include "instalado/Instalado.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray Chave = "CFe35240111222333000181599000040190000071234563";
// A CF-e as the module returns it, with the values a cancellation is generated from.
const QByteArray CFe = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"" + Chave +
                       "\" versao=\"0.07\"><ide><CNPJ>12345678000195</CNPJ><signAC>SIG</signAC>"
                       "<numeroCaixa>001</numeroCaixa></ide><emit/><dest><CPF>52998224725</CPF></dest>"
                       "</infCFe></CFe>";

} // namespace

using PastaSomenteLeitura = TesteDeJanela;

TEST_F(PastaSomenteLeitura, DadosVaoParaAPastaDoUsuario) {
    // A program folder that can be written keeps the files, and no user folder is made.
    EXPECT_EQ(Plataforma::pastaDados(), pasta.caminho() + "/");
    EXPECT_FALSE(QFileInfo::exists(pasta.usuario()));

    // Installed: the user's folder, made on the spot, its .ini a copy of the program folder's one that the
    // user can write; the program folder gets nothing.
    PastaPrograma instalada;
    const QByteArray ini = "[DEFAULT]\nACESSO=DLL\n[DLL]\nCAMINHO=/opt/fabricante/libmfe.so\n";
    escreveArquivo(instalada.ini(), ini);
    QFile::setPermissions(instalada.ini(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QStringList antes = conteudo(instalada.caminho());
    {
        SomenteLeitura protegida(instalada.caminho());
        EXPECT_EQ(Plataforma::pastaDados(), instalada.usuario());
        EXPECT_EQ(Plataforma::arquivoIni(), instalada.usuario("QuiloraVoda.ini"));
        EXPECT_EQ(leArquivo(Plataforma::arquivoIni()), ini);
        EXPECT_EQ(Plataforma::driverConfigurado(Plataforma::arquivoIni()), "/opt/fabricante/libmfe.so");
        QString erro;
        EXPECT_TRUE(PerfilIni::grava(Plataforma::arquivoIni(), "DEFAULT", "ACESSO", "INTEGRADOR", &erro))
            << erro.toStdString();
        EXPECT_EQ(conteudo(instalada.caminho()), antes);
    }
    // Decided once: the folder's permissions changing later does not move the files.
    EXPECT_EQ(Plataforma::pastaDados(), instalada.usuario());

    // A user's .ini that exists is the user's: the program folder's one does not replace it.
    PastaPrograma outra;
    escreveArquivo(outra.ini(), "[DEFAULT]\nACESSO=DLL\n");
    escreveArquivo(outra.usuario("QuiloraVoda.ini"), "[DEFAULT]\nACESSO=INTEGRADOR\n");
    SomenteLeitura protegida(outra.caminho());
    EXPECT_EQ(Plataforma::pastaDados(), outra.usuario());
    EXPECT_EQ(leArquivo(Plataforma::arquivoIni()), "[DEFAULT]\nACESSO=INTEGRADOR\n");
}

TEST_F(PastaSomenteLeitura, ConsoleInstaladoGuardaTudoNaPastaDoUsuario) {
    pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
    pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n");
    const QStringList antes = conteudo(pasta.caminho());
    SomenteLeitura protegida(pasta.caminho());
    const QString usuario = QDir::toNativeSeparators(pasta.usuario());

    // The driver binds at start-up: nothing is written back, so nothing fails.
    TFQuilora &j = abre();
    drv = std::make_unique<ControleDriver>(pasta.caminho(Plataforma::nomeDriver()));
    EXPECT_TRUE(dlg.caixas.isEmpty());
    EXPECT_TRUE(j.windowTitle().contains("Acesso pela DLL: libmfe.so"));
    EXPECT_EQ(achar<QLabel>(&j, "LblPastaDados")->text(), "Arquivos em: " + usuario);

    // Every message that names a kept file names the folder it is in.
    drv->resposta("123456|09000|Emitido com sucesso|||" + CFe.toBase64() + "|20240101120000|000007|CFe123");
    clica(&j, "BtnFimAFim");
    achar<QLineEdit>(&j, "EdtCodAtiv_4")->setText("cod123");
    clica(&j, "BtnMostra_4");
    clica(&j, "BtnExecuta_4");
    EXPECT_EQ(dlg.textos().value(dlg.caixas.size() - 1),
              "CFe de retorno salvo na pasta " + usuario + "Retornos");
    EXPECT_EQ(leArquivo(pasta.usuario("Retornos/Resp_CFeFimAFim.xml")), CFe + "\r\n");

    dlg.caixas.clear();
    QTemporaryDir documentos;
    const QString venda = documentos.filePath("venda.xml");
    escreveArquivo(venda, "<CFe/>");
    drv->resposta("123456|06000|0000|Emitido com sucesso|||" + CFe.toBase64() + "|20240101120000|" + Chave +
                  "|654.32|52998224725|QRSIG==");
    clica(&j, "BtnEnviarDadosVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("cod123");
    achar<QLineEdit>(&j, "EdtCFe")->setText(venda);
    clica(&j, "BtnMostra_8");
    clica(&j, "BtnExecuta_8");
    clica(&j, "BtnGeraXmlCanc_8");
    EXPECT_EQ(dlg.textos(),
              (QStringList{"CFe de retorno salvo na pasta " + usuario + "Retornos com nome: Resp_venda.xml",
                           "XML para cancelamento gerado na pasta " + usuario +
                               "Para_Cancelar com nome: C_venda.xml"}));

    dlg.caixas.clear();
    clica(&j, "BtnCancelarUltVenda");
    clica(&j, "CheckCFe");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(pasta.usuario("Retornos/Resp_venda.xml"));
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("cod123");
    clica(&j, "BtnGeraCanc_9");
    drv->resposta("654321|07000|0000|Cupom cancelado|||" + QByteArray("<CFeCanc/>").toBase64() +
                  "|20240101120500|" + Chave + "|12.34|52998224725|QRSIG==");
    clica(&j, "BtnMostra_9");
    clica(&j, "BtnExecuta_9");
    EXPECT_EQ(
        dlg.textos(),
        (QStringList{
            "CFeCanc gerado na pasta " + usuario + "Temp com nome: Canc_Resp_venda.xml", "Cupom cancelado",
            "CFeCanc de retorno salvo na pasta " + usuario + "Retornos com nome: RespCanc_Resp_venda.xml"}));
    for (const char *f : {"Retornos/Resp_venda.xml", "Para_Cancelar/C_venda.xml", "Temp/Canc_Resp_venda.xml",
                          "Retornos/RespCanc_Resp_venda.xml"})
        EXPECT_TRUE(QFileInfo::exists(pasta.usuario(f))) << f;

    // A change of mode by the user is written, into the user's .ini.
    clica(&j, "RadioAcesso_1");
    EXPECT_EQ(leArquivo(pasta.usuario("QuiloraVoda.ini")), "[DEFAULT]\nACESSO=INTEGRADOR\n");
    EXPECT_EQ(dlg.caixas.size(), 3);
    EXPECT_EQ(conteudo(pasta.caminho()), antes);
}
