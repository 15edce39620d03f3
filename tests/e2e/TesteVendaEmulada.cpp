// A newcomer's first session against the emulated device, in both access modes: activate, associate the
// signature, test end to end with the built-in document, sell the example file.
#include "e2e/ConsoleEmulado.h"

#include <QFile>
#include <QPushButton>
#include <QTabWidget>

using VendaEmulada = ConsoleNosDoisAcessos;

TEST_P(VendaEmulada, AtivaAssociaTestaEVende) {
    TFQuilora &j = abre();
    ASSERT_TRUE(dlg.caixas.isEmpty());
    ativa(j);
    ASSERT_TRUE(resposta(j, 2).contains("|04000|"));
    associa(j);

    // The built-in test document is accepted on a freshly activated device.
    clica(&j, "BtnFimAFim");
    achar<QLineEdit>(&j, "EdtCodAtiv_4")->setText("codigo123");
    clica(&j, "BtnMostra_4");
    clica(&j, "BtnExecuta_4");
    ASSERT_EQ(codigoDaResposta(j), "09000") << j.estado.RetornoMFE.toStdString();
    const QStringList textos = dlg.textos();
    EXPECT_EQ(textos, (QStringList{"Usando XML FimAFim Padrão", "Usando XML FimAFim Padrão",
                                   "Emitido com sucesso", "CFe de retorno salvo na pasta Retornos"}));
    const QByteArray teste = leArquivo(pasta.caminho("Retornos/Resp_CFeFimAFim.xml"));
    EXPECT_EQ(teste, documentoDaResposta(j.estado.RetornoMFE, 5));
    EXPECT_TRUE(teste.startsWith("<?xml") && teste.contains("<xProd>MiniPc Orvalen</xProd>") &&
                teste.endsWith("\r\n"));
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnNaveg_4")->isEnabled());

    // The example sale, chosen through the shared dialog.
    dlg.caixas.clear();
    clica(&j, "BtnEnviarDadosVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("codigo123");
    dlg.proximoArquivo = QStringLiteral(QV_DADOS "/exemplos/venda.xml");
    clica(&j, "BtnEscolhe_8");
    clica(&j, "BtnMostra_8");
    clica(&j, "BtnExecuta_8");
    ASSERT_EQ(codigoDaResposta(j), "06000") << j.estado.RetornoMFE.toStdString();
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml");
    const QByteArray venda = leArquivo(pasta.caminho("Retornos/Resp_venda.xml"));
    EXPECT_EQ(venda, documentoDaResposta(j.estado.RetornoMFE, 6));
    EXPECT_TRUE(venda.contains("<xProd>Café torrado e moído 500 g</xProd>"));
    EXPECT_TRUE(venda.contains("<vCFe>71.78</vCFe>"));
    const QStringList memo = linhas(resposta(j, 8));
    EXPECT_TRUE(memo.contains("CPF_CNPJ do Cliente: 52998224725"));
    EXPECT_TRUE(memo.contains("Total da CFe: 71.78"));
    EXPECT_TRUE(resposta(j, 8).contains("<xProd>Café torrado e moído 500 g</xProd>")); // accents decoded
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnNaveg_8")->isEnabled());
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnGeraXmlCanc_8")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Acessos, VendaEmulada, ::testing::Values("DLL", "INTEGRADOR"));

// A sale whose file and folder names and item text have accents: the UTF-8 file reaches the device byte
// for byte (the emitted CF-e says "Pão francês"), and the reply is kept under the accented name.
TEST_P(VendaEmulada, VendaComAcentosNoTextoENoCaminho) {
    TFQuilora &j = abre();
    ativa(j);
    associa(j);
    QByteArray venda = leArquivo(QStringLiteral(QV_DADOS "/exemplos/venda.xml"));
    venda.replace("Café torrado e moído 500 g", "Pão francês");
    const QString arquivo = pasta.usuario(QStringLiteral("João/Vendas/pão francês.xml"));
    escreveArquivo(arquivo, venda);
    dlg.caixas.clear();
    clica(&j, "BtnEnviarDadosVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("codigo123");
    dlg.proximoArquivo = arquivo;
    clica(&j, "BtnEscolhe_8");
    clica(&j, "BtnMostra_8");
    clica(&j, "BtnExecuta_8");
    ASSERT_EQ(codigoDaResposta(j), "06000") << j.estado.RetornoMFE.toStdString();
    const QByteArray emitido = documentoDaResposta(j.estado.RetornoMFE, 6);
    EXPECT_TRUE(emitido.contains("<xProd>P\xC3\xA3o franc\xC3\xAAs</xProd>")) << emitido.toStdString();
    EXPECT_EQ(leArquivo(pasta.caminho(QStringLiteral("Retornos/Resp_pão francês.xml"))), emitido);
}
