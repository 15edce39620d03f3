// Cancelling the sale just made, against the emulated device, by both routes and in both access modes;
// the device refusing a second cancellation and one of an older sale.
#include "e2e/ConsoleEmulado.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

class CancelamentoEmulado : public ConsoleNosDoisAcessos {
protected:
    void cancela(TFQuilora &j) {
        clicaAba(j.pagina(9)->PC(), 0);
        clica(&j, "BtnMostra_9");
        clica(&j, "BtnExecuta_9");
    }
};

TEST_P(CancelamentoEmulado, PelasDuasRotas) {
    TFQuilora &j = abre();
    ativa(j);
    associa(j);

    // Route 1: page 8 writes the cancellation document, page 9 sends it as it is.
    vende(j);
    const QByteArray chave = Respostas::listaLinhas(j.estado.RetornoMFE).value(8);
    clica(&j, "BtnGeraXmlCanc_8");
    const QString paraCancelar = pasta.caminho("Para_Cancelar/C_venda.xml");
    ASSERT_TRUE(leArquivo(paraCancelar).contains("chCanc=\"" + chave + "\""));
    clica(&j, "BtnCancelarUltVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("codigo123");
    dlg.proximoArquivo = paraCancelar;
    clica(&j, "BtnEscolhe_9");
    dlg.caixas.clear();
    cancela(j);
    ASSERT_EQ(codigoDaResposta(j), "07000") << j.estado.RetornoMFE.toStdString();
    EXPECT_EQ(j.estado.ChaveCanc, chave);
    const QString retorno = pasta.caminho("Retornos/RespCanc_C_venda.xml");
    EXPECT_EQ(leArquivo(retorno), documentoDaResposta(j.estado.RetornoMFE, 6));
    EXPECT_TRUE(leArquivo(retorno).contains("<CFeCanc>"));
    ASSERT_EQ(dlg.caixas.size(), 2);
    EXPECT_EQ(dlg.caixas[1].texto,
              "CFeCanc de retorno salvo na pasta Retornos com nome: RespCanc_C_venda.xml");
    EXPECT_TRUE(achar<QPushButton>(&j, "BtnNaveg_9")->isEnabled());
    // The same cancellation again: refused by the device, shown as the reply.
    cancela(j);
    EXPECT_EQ(codigoDaResposta(j), "07007");
    EXPECT_TRUE(j.estado.RetornoMFE.contains("|1218|"));
    EXPECT_FALSE(achar<QPushButton>(&j, "BtnNaveg_9")->isEnabled());

    // Route 2: two sales; the older one cannot be cancelled, the last one can, from the emitted CF-e.
    vende(j);
    QFile::copy(pasta.caminho("Retornos/Resp_venda.xml"), pasta.caminho("Retornos/Resp_anterior.xml"));
    vende(j);
    clica(&j, "BtnCancelarUltVenda");
    clica(&j, "CheckCFe");
    auto cancelaPeloEmitido = [&](const char *emitido) {
        dlg.proximoArquivo = pasta.caminho(QStringLiteral("Retornos/") + emitido);
        clicaAba(j.pagina(9)->PC(), 0);
        clica(&j, "BtnEscolhe_9");
        clica(&j, "BtnGeraCanc_9");
        cancela(j);
    };
    cancelaPeloEmitido("Resp_anterior.xml");
    EXPECT_EQ(codigoDaResposta(j), "07007");
    EXPECT_TRUE(j.estado.RetornoMFE.contains("|1412|"));
    EXPECT_FALSE(QFile::exists(pasta.caminho("Retornos/RespCanc_Resp_anterior.xml")));
    cancelaPeloEmitido("Resp_venda.xml");
    ASSERT_EQ(codigoDaResposta(j), "07000") << j.estado.RetornoMFE.toStdString();
    EXPECT_TRUE(leArquivo(pasta.caminho("Retornos/RespCanc_Resp_venda.xml")).contains("<CFeCanc>"));
}

INSTANTIATE_TEST_SUITE_P(Acessos, CancelamentoEmulado, ::testing::Values("DLL", "INTEGRADOR"));
