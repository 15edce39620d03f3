// Page 9 (CancelarUltimaVenda) and page 8's cancellation document in the real window, on the test driver.
#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "logic/Cancelamento.h"
#include "pages/PaginaOperacao.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace {
// Chave is the key every test expects to see as chCanc. Both document builders and the fake sale
// reply carry it, so a mismatch shows up as a wrong key in the state or in a written file.
const QByteArray Chave = "CFe35240111222333000181599000040190000071234563";

// A CF-e as the module emits it, with a CPF customer.
QByteArray emitido(const QByteArray &dest = "<CPF>52998224725</CPF>") {
    // Builds the emitted CF-e with Chave as its Id. The dest parameter lets a test swap the
    // customer group. From this document page 9 produces cfeCanc(dest).
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"" + Chave +
           "\" versao=\"0.07\" versaoDadosEnt=\"0.07\"><ide><cUF>35</cUF><CNPJ>12345678000195</CNPJ>"
           "<signAC>SIG&amp;NAC</signAC><numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ>"
           "</emit><dest>" +
           dest + "</dest><det nItem=\"1\"><prod><cProd>1</cProd></prod></det></infCFe></CFe>";
}
// Builds the expected cancellation document. Its chCanc is Chave. Its ide keeps only the CNPJ,
// signAC and numeroCaixa of emitido's ide, so cUF is dropped. The emit, total and infAdic groups
// are empty. signAC stays escaped as &amp;, so the byte comparisons also check escaping.
QByteArray cfeCanc(const QByteArray &dest) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe chCanc=\"" + Chave +
           "\"><ide><CNPJ>12345678000195</CNPJ><signAC>SIG&amp;NAC</signAC><numeroCaixa>001</numeroCaixa></"
           "ide>"
           "<emit></emit><dest>" +
           dest + "</dest><total></total><infAdic></infAdic></infCFe></CFeCanc>";
}
} // namespace

// A sale of dados/venda.xml on page 8, answered with the emitted CF-e above and kept.
class PaginaCancelamento : public TesteDeJanela {
protected:
    // Runs one sale on page 8 through the test driver so the returned CF-e is kept. Tests that
    // need BtnGeraXmlCanc_8 or BtnNaveg_8 start from here.
    TFQuilora &vende() {
        TFQuilora &j = abreComDriver();
        const QString venda = pasta.caminho("dados/venda.xml");
        // Only the file name matters for later steps: "venda" becomes Resp_venda.xml and
        // C_venda.xml in the tests below.
        escreveArquivo(venda, "<CFe/>");
        // The reply is queued before BtnExecuta_8, because the driver answers the next call with
        // it. Its fields carry the emitted CF-e in base64 and Chave.
        drv->resposta("1|06000|0000|ok|||" + emitido().toBase64() + "|20240101120000|" + Chave +
                      "|1.00|52998224725|Q");
        clica(&j, "BtnEnviarDadosVenda");
        achar<QLineEdit>(&j, "EdtCFe")->setText(venda);
        // Mostrar comes first, then Executar sends the sale.
        clica(&j, "BtnMostra_8");
        clica(&j, "BtnExecuta_8");
        return j;
    }
};

TEST_F(PaginaCancelamento, ModoCFeEmitidoGeraOCFeCanc) {
    TFQuilora &j = abreComDriver();
    clica(&j, "BtnCancelarUltVenda");
    auto *check = achar<QCheckBox>(&j, "CheckCFe");
    EXPECT_EQ(check->text(), "Cancelamento usando XML do CFe emitido");
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(rotulo(j, "EdtXml_9"), "XML do CFeCanc.:");
    // With no file chosen, all five buttons stay disabled, whatever the mode.
    for (const char *b : {"BtnBrowser_9", "BtnValida_9", "BtnGeraCanc_9", "BtnBrowserCanc_9", "BtnNaveg_9"})
        EXPECT_FALSE(habilitado(j, b)) << b;
    EXPECT_FALSE(achar<QLabel>(&j, "LblchCanc")->isVisible());

    // The source is named Resp_v.xml, so the generated file is Canc_Resp_v.xml in Temp: "Canc_" is
    // prefixed to the source's name.
    const QString cfe = pasta.caminho("Retornos/Resp_v.xml");
    escreveArquivo(cfe, emitido());
    // A path is set before the switch, so the assertion on the next lines proves the switch
    // cleared it.
    achar<QLineEdit>(&j, "EdtXml_9")->setText(cfe);
    clica(check);
    EXPECT_EQ(rotulo(j, "EdtXml_9"), "CFe Emitido:");
    EXPECT_TRUE(achar<QLineEdit>(&j, "EdtXml_9")->text().isEmpty()); // every switch empties the path
    // The fake file dialog returns this path for the next choice and records the filters it was
    // given.
    dlg.proximoArquivo = cfe;
    clica(&j, "BtnEscolhe_9");
    EXPECT_EQ(dlg.filtrosVistos, QStringList{"Arquivos XML (*.xml)"});
    EXPECT_TRUE(habilitado(j, "BtnBrowser_9") && habilitado(j, "BtnValida_9") &&
                habilitado(j, "BtnGeraCanc_9"));
    // BtnBrowserCanc_9 waits for a generated CFeCanc.
    EXPECT_FALSE(habilitado(j, "BtnBrowserCanc_9"));

    // Mostrar before generating: the red line, no session number, Executar as it was.
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText(" cod123 ");
    // The session is saved to show that Mostrar without a generated CFeCanc draws no new number.
    const QString sessao = j.estado.NumSessao;
    clica(&j, "BtnMostra_9");
    EXPECT_EQ(memo(j, 9, false), QStringList{"Arquivo de CFeCanc ainda não foi gerado"});
    QTextCursor cursor(j.pagina(9)->MemoComando()->document()->firstBlock());
    // QTextCursor::charFormat reports the character before the cursor, so moving one step right
    // reads the first character's colour.
    cursor.movePosition(QTextCursor::Right);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(j.estado.NumSessao, sessao);
    EXPECT_FALSE(habilitado(j, "BtnExecuta_9"));

    clica(&j, "BtnGeraCanc_9");
    const QString gerado = pasta.caminho("Temp/Canc_Resp_v.xml");
    // The file on disk gets a trailing "\r\n", while estado.DadosCFe holds the document without
    // it.
    EXPECT_EQ(leArquivo(gerado), cfeCanc("<CPF>52998224725</CPF>") + "\r\n");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "CFeCanc gerado na pasta Temp com nome: Canc_Resp_v.xml");
    EXPECT_EQ(j.estado.ChaveCanc, Chave);
    EXPECT_EQ(j.estado.DadosCFe, cfeCanc("<CPF>52998224725</CPF>"));
    EXPECT_TRUE(achar<QLabel>(&j, "LblchCanc")->isVisible());
    EXPECT_EQ(achar<QLabel>(&j, "LblchCanc")->text(), QString::fromLatin1(Chave));
    ASSERT_TRUE(habilitado(j, "BtnBrowserCanc_9"));
    clica(&j, "BtnBrowserCanc_9");
    clica(&j, "BtnBrowser_9");
    // dlg.urls records the opened files in click order: the generated CFeCanc, then the emitted
    // CF-e.
    EXPECT_EQ(dlg.urls, (QList<QUrl>{QUrl::fromLocalFile(gerado), QUrl::fromLocalFile(cfe)}));

    clica(&j, "BtnMostra_9");
    // The preview shows NumSessao as held. The bytes sent below pass it through toInt and end the
    // data argument with "\n\r" before ")".
    EXPECT_EQ(memo(j, 9, false), QStringList{"CancelarUltimaVenda(" + j.estado.NumSessao + ",cod123," +
                                             Chave + "," + cfeCanc("<CPF>52998224725</CPF>") + ")"});
    clica(&j, "BtnExecuta_9");
    // This is evaluated after Executar, so it uses the new session number.
    EXPECT_EQ(drv->ultimaBytes(), "CancelarUltimaVenda(" + QByteArray::number(j.estado.NumSessao.toInt()) +
                                      ",cod123," + Chave + "," + cfeCanc("<CPF>52998224725</CPF>") + "\n\r)");

    // Choosing the same emitted CF-e again drops the CFeCanc generated for it.
    clicaAba(j.pagina(9)->PC(), 0);
    // Executar switched to the reply tab, so the test returns to tab 0 before choosing a file.
    dlg.proximoArquivo = cfe;
    clica(&j, "BtnEscolhe_9");
    // Choosing the file again deletes the generated CFeCanc from disk, not only from the buttons.
    EXPECT_FALSE(QFile::exists(gerado));
    EXPECT_FALSE(habilitado(j, "BtnBrowserCanc_9"));
    // Back to a ready CFeCanc: the other label, the path emptied, the key label hidden.
    clica(check);
    EXPECT_EQ(rotulo(j, "EdtXml_9"), "XML de Cancelam.:");
    EXPECT_TRUE(achar<QLineEdit>(&j, "EdtXml_9")->text().isEmpty());
    EXPECT_FALSE(achar<QLabel>(&j, "LblchCanc")->isVisible());
    // Back in ready-CFeCanc mode, generating is not offered.
    EXPECT_FALSE(habilitado(j, "BtnGeraCanc_9"));
}

TEST_F(PaginaCancelamento, CFeCancProntoEResposta07000) {
    TFQuilora &j = abreComDriver();
    clica(&j, "BtnCancelarUltVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("cod123");
    const QString pronto = pasta.caminho("Para_Cancelar/C_v.xml");
    // The ready file ends in "\r\n". Its data is later sent ending in "\n\r".
    escreveArquivo(pronto, cfeCanc("") + "\r\n");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(pronto);
    // Generating applies only in emitted-CF-e mode.
    EXPECT_FALSE(habilitado(j, "BtnGeraCanc_9"));
    clica(&j, "BtnMostra_9");
    // Mostrar reads chCanc from the loaded file into estado.ChaveCanc.
    EXPECT_EQ(j.estado.ChaveCanc, Chave);
    // A CFeCanc without chCanc: the key of the previous document stays in use.
    const QString semChave = pasta.caminho("Para_Cancelar/sem_chave.xml");
    escreveArquivo(semChave, "<CFeCanc><infCFe><ide/></infCFe></CFeCanc>");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(semChave);
    clica(&j, "BtnMostra_9");
    EXPECT_EQ(j.estado.ChaveCanc, Chave);
    // A file with no trailing line break also gets "\n\r" appended. So the loaded data ends with
    // "\n\r" whether or not the file had "\r\n".
    EXPECT_EQ(j.estado.DadosCFe, "<CFeCanc><infCFe><ide/></infCFe></CFeCanc>\n\r");

    // The module's reply with 11 lines: no customer field.
    const QByteArray canc = "<CFeCanc>\n<x>ç</x></CFeCanc>";
    // Split on '|' the reply gives 11 fields: two are empty, the seventh is the base64 CFeCanc,
    // then the key, the amount and the QR signature.
    const QByteArray r = "654321|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado|||" +
                         canc.toBase64() +
                         "|20240101120500|CFe35240111222333000181599000040190000081234560|12.34|QRSIG==";
    drv->resposta(r);
    // The test goes back to the file that has chCanc before executing.
    achar<QLineEdit>(&j, "EdtXml_9")->setText(pronto);
    clica(&j, "BtnExecuta_9");
    EXPECT_EQ(drv->ultimaBytes(), "CancelarUltimaVenda(" + QByteArray::number(j.estado.NumSessao.toInt()) +
                                      ",cod123," + Chave + "," + cfeCanc("") + "\n\r)");
    // The reply line, then the decoding (its lines are checked in the logic's own tests).
    const QStringList esperado =
        QStringList{QString::fromUtf8(r)} + Cancelamento::decodificaCancelamento(r).linhas;
    ASSERT_EQ(esperado.size(), 18);
    EXPECT_EQ(esperado[6], "CPF_CNPJ do Cliente: ");
    EXPECT_EQ(memo(j, 9), esperado);
    const QStringList textos = dlg.textos();
    EXPECT_EQ(textos, (QStringList{"Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado",
                                   "CFeCanc de retorno salvo na pasta Retornos com nome: RespCanc_C_v.xml"}));
    const QString salvo = pasta.caminho("Retornos/RespCanc_C_v.xml");
    // The saved copy turns the document's "\n" into "\r\n", adds a final "\r\n" and keeps "ç" as
    // UTF-8. Its name is "RespCanc_" plus the source's name C_v.xml.
    EXPECT_EQ(leArquivo(salvo), "<CFeCanc>\r\n<x>ç</x></CFeCanc>\r\n");
    ASSERT_TRUE(habilitado(j, "BtnNaveg_9"));
    clica(&j, "BtnNaveg_9");
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(salvo)});

    // The device's refusal: the reply line only; the button waits for the next success.
    dlg.caixas.clear();
    drv->resposta("654321|07007|1218|Erro de validação do conteúdo: CF-e-SAT já consta como cancelado||");
    // The test returns to the command tab before executing again.
    clicaAba(j.pagina(9)->PC(), 0);
    clica(&j, "BtnExecuta_9");
    EXPECT_EQ(memo(j, 9),
              QStringList{"654321|07007|1218|Erro de validação do conteúdo: CF-e-SAT já consta como "
                          "cancelado||"});
    EXPECT_TRUE(dlg.caixas.isEmpty());
    // The previous success's BtnNaveg_9 is turned off by the refusal.
    EXPECT_FALSE(habilitado(j, "BtnNaveg_9"));
}

TEST_F(PaginaCancelamento, PreviaDoIntegradorComComentariosDeTipo) {
    TFQuilora &j = abreNoIntegrador();
    // The leading space is kept. The command shows ", " before Chave, and the XML Valor holds it
    // unchanged.
    j.estado.ChaveCanc = " " + Chave;
    clica(&j, "BtnCancelarUltVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("cod123");
    clica(&j, "BtnMostra_9");
    const QStringList cmd = memo(j, 9, false);
    ASSERT_EQ(cmd.size(), 36);
    EXPECT_EQ(cmd[0], "CancelarUltimaVenda(" + j.estado.NumSessao + ",cod123, " + Chave + ",)");
    EXPECT_EQ(cmd.mid(10), (QStringList{"    <Metodo Nome=\"CancelarUltimaVenda\">",
                                        "      <Parametros>",
                                        "        <Parametro>",
                                        "          <Nome>numeroSessao</Nome>",
                                        "          <!--int-->",
                                        "          <Valor>" + j.estado.NumSessao + "</Valor>",
                                        "        </Parametro>",
                                        "        <Parametro>",
                                        "          <Nome>codigoDeAtivacao</Nome>",
                                        "          <!--string-->",
                                        "          <Valor>cod123</Valor>",
                                        "        </Parametro>",
                                        "        <Parametro>",
                                        "          <Nome>chave</Nome>",
                                        "          <!--string-->",
                                        "          <Valor> " + Chave + "</Valor>", // as held
                                        "        </Parametro>",
                                        "        <Parametro>",
                                        "          <Nome>dadosCancelamento</Nome>",
                                        "          <!--string-->",
                                        "          <Valor><![CDATA[]]></Valor>",
                                        "        </Parametro>",
                                        "      </Parametros>",
                                        "    </Metodo>",
                                        "  </Componente>",
                                        "</Integrador>"}));
}

TEST_F(PaginaCancelamento, CFeCancQueNaoPodeSerGravado) {
    TFQuilora &j = abreComDriver();
    // A file named Temp stands where the folder must go, so the CFeCanc cannot be written.
    escreveArquivo(pasta.caminho("Temp"), "um arquivo no lugar da pasta");
    const QString cfe = pasta.caminho("Retornos/Resp_v.xml");
    escreveArquivo(cfe, emitido());
    clica(&j, "BtnCancelarUltVenda");
    // The mode is switched before the path is set, since switching empties the path.
    clica(&j, "CheckCFe");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(cfe);
    clica(&j, "BtnGeraCanc_9");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].tipo, "erro");
    // The error box names the target path in native separators.
    EXPECT_TRUE(
        dlg.caixas[0].texto.contains(QDir::toNativeSeparators(pasta.caminho("Temp/Canc_Resp_v.xml"))));
    EXPECT_FALSE(habilitado(j, "BtnBrowserCanc_9"));
    // The blocking file is left as it was.
    EXPECT_EQ(leArquivo(pasta.caminho("Temp")), "um arquivo no lugar da pasta");
}

TEST_F(PaginaCancelamento, DocumentoDaPagina8SegueOLayout) {
    TFQuilora &j = vende();
    ASSERT_TRUE(habilitado(j, "BtnGeraXmlCanc_8"));
    dlg.caixas.clear();
    // These markers show that page 8's generation leaves the page 9 state untouched.
    j.estado.ChaveCanc = "antes";
    j.estado.DadosCFe = "antes";
    // Layout 0.07 (the start): an empty customer group; the source is Retornos/Resp_venda.xml.
    clica(&j, "BtnGeraXmlCanc_8");
    const QString saida = pasta.caminho("Para_Cancelar/C_venda.xml");
    EXPECT_EQ(leArquivo(saida), cfeCanc("") + "\r\n");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto,
              "XML para cancelamento gerado na pasta Para_Cancelar com nome: C_venda.xml");
    // After the layout change, the same source yields a CFeCanc that keeps the customer's CPF
    // group.
    clica(&j, "rgLayout_0");
    clica(&j, "BtnGeraXmlCanc_8");
    EXPECT_EQ(leArquivo(saida), cfeCanc("<CPF>52998224725</CPF>") + "\r\n");
    // Nothing kept for the next cancellation.
    EXPECT_EQ(j.estado.ChaveCanc, "antes");
    EXPECT_EQ(j.estado.DadosCFe, "antes");
}

TEST_F(PaginaCancelamento, BotoesDaRespostaUsamOArquivoDaUltimaVenda) {
    // An older sale's kept CF-e, of another key, under the name the user types next.
    escreveArquivo(pasta.caminho("dados/outra.xml"), "<CFe/>");
    // An older kept CF-e with a different key, filed under the "outra" name.
    escreveArquivo(pasta.caminho("Retornos/Resp_outra.xml"), QByteArray(emitido()).replace(Chave, "CFe0"));
    TFQuilora &j = vende();
    // The path typed after the sale is ignored: generation and browsing use the last sale's kept
    // CF-e.
    achar<QLineEdit>(&j, "EdtCFe")->setText(pasta.caminho("dados/outra.xml"));
    dlg.caixas.clear();
    clica(&j, "BtnGeraXmlCanc_8");
    EXPECT_EQ(dlg.textos(),
              QStringList{"XML para cancelamento gerado na pasta Para_Cancelar com nome: C_venda.xml"});
    EXPECT_TRUE(leArquivo(pasta.caminho("Para_Cancelar/C_venda.xml")).contains("chCanc=\"" + Chave + "\""));
    EXPECT_FALSE(QFile::exists(pasta.caminho("Para_Cancelar/C_outra.xml")));
    clica(&j, "BtnNaveg_8");
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(pasta.caminho("Retornos/Resp_venda.xml"))});
}

TEST_F(PaginaCancelamento, FonteSemChaveNaoGeraCFeCanc) {
    TFQuilora &j = abreComDriver();
    // The application's sale document instead of the returned CF-e: it has no key.
    const QString entrada = pasta.caminho("dados/venda.xml");
    // This document has no Id on infCFe, so there is no key to copy into chCanc.
    escreveArquivo(entrada, "<CFe><infCFe versaoDadosEnt=\"0.07\"><ide/></infCFe></CFe>");
    clica(&j, "BtnCancelarUltVenda");
    clica(&j, "CheckCFe");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(entrada);
    // The marker proves that a failed generation does not overwrite the key.
    j.estado.ChaveCanc = "antes";
    clica(&j, "BtnGeraCanc_9");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_TRUE(dlg.caixas[0].texto.contains("falta a chave de acesso")) << dlg.caixas[0].texto.toStdString();
    EXPECT_FALSE(QFile::exists(pasta.caminho("Temp/Canc_venda.xml")));
    EXPECT_EQ(j.estado.ChaveCanc, "antes");
    EXPECT_FALSE(habilitado(j, "BtnBrowserCanc_9"));
}

TEST_F(PaginaCancelamento, AnalisarOlhaOCFeCanc) {
    TFQuilora &j = abreComDriver();
    clica(&j, "BtnCancelarUltVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_9")->setText("codigo123");
    // Before any file is loaded, Analisar finds no valid CFeCanc.
    clica(&j, "BtnAnalisa_9");
    EXPECT_EQ(linhas(j.pagina(9)->MemoComando()->toPlainText()), QStringList{"Arquivo CFeCanc inválido."});
    const QString pronto = pasta.caminho("Para_Cancelar/C_v.xml");
    escreveArquivo(pronto, cfeCanc(""));
    achar<QLineEdit>(&j, "EdtXml_9")->setText(pronto);
    // Mostrar loads the file, which Analisar then checks.
    clica(&j, "BtnMostra_9");
    clica(&j, "BtnAnalisa_9");
    EXPECT_EQ(linhas(j.pagina(9)->MemoComando()->toPlainText()), QStringList{"Análise OK."});
}

TEST_F(PaginaCancelamento, ValidarXmlNasTresPaginas) {
    // Without schema files beside the program, each page says which schema it looked for.
    TFQuilora &j = abreComDriver();
    const QString arquivo = pasta.caminho("doc.xml");
    escreveArquivo(arquivo, emitido());
    // Each case gives the button that opens the page, its path field, its validate button, the
    // page number, the mode of page 9's checkbox and the expected last memo line.
    const struct {
        const char *abre, *caminho, *valida;
        int pagina;
        bool cfeEmitido;
        const char *linha;
    } casos[] = {
        {"BtnFimAFim", "EdtCFeTeste", "BtnValidar", 4, false, "Arquivo XSD não foi encontrado."},
        {"BtnEnviarDadosVenda", "EdtCFe", "BtnValida_8", 8, false,
         "Arquivo XSD para validação do CFe não foi encontrado."},
        {"BtnCancelarUltVenda", "EdtXml_9", "BtnValida_9", 9, false,
         "Arquivo XSD para validação do CFeCanc não foi encontrado."},
        {"BtnCancelarUltVenda", "EdtXml_9", "BtnValida_9", 9, true,
         "Arquivo XSD para validação do CFe não foi encontrado."},
    };
    for (const auto &cs : casos) {
        SCOPED_TRACE(cs.valida);
        clica(&j, cs.abre);
        // Each click flips the checkbox, so it is clicked only when its state differs from the
        // case. The path is set afterwards because switching empties it.
        if (cs.cfeEmitido != achar<QCheckBox>(&j, "CheckCFe")->isChecked())
            clica(&j, "CheckCFe");
        achar<QLineEdit>(&j, cs.caminho)->setText(arquivo);
        clica(&j, cs.valida);
        // Only the last memo line is compared, since it names the schema that was looked for.
        EXPECT_EQ(linhas(j.pagina(cs.pagina)->MemoComando()->toPlainText()).last(), cs.linha);
    }
}
