// Pages 4 (TesteFimAFim) and 8 (EnviarDadosVenda) in the real window, on the test driver and on a
// stand-in Integrador.
#include "access/Plataforma.h"
#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "logic/Venda.h"
#include "pages/PaginaOperacao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Padrao holds the built-in test document as text, so that it can be joined into expected memo
// lines, which are QStrings.
const QString Padrao = QString::fromUtf8(Venda::cfeTestePadrao());

// A CF-e as a module returns it, with an accent and CR LF / LF line ends mixed.
const QByteArray CFeRetornado = "<?xml version=\"1.0\"?>\r\n<CFe>\n<xProd>Pão de açúcar</xProd>\r\n</CFe>";
// On saving, every line is expected to end in CR LF. Compared with CFeRetornado, the lone LF after
// <CFe> becomes CR LF, and a CR LF is added after the last line, which had no line end.
const QByteArray CFeSalvo = "<?xml version=\"1.0\"?>\r\n<CFe>\r\n<xProd>Pão de açúcar</xProd>\r\n</CFe>\r\n";
// This is the same document as the memo is expected to show it: one entry per line, with no line
// ends, whatever form the ends had in the reply.
const QStringList CFeNoMemo = {"<?xml version=\"1.0\"?>", "<CFe>", "<xProd>Pão de açúcar</xProd>", "</CFe>"};

// Split on '|', the base64 CF-e is the sixth field. The date and the two fields after it are not
// expected to appear in the page 4 memo.
QByteArray respostaTeste() {
    return "123456|09000|Emitido com sucesso|||" + CFeRetornado.toBase64() + "|20240101120000|000007|CFe123";
}
// This reply has twelve fields with the base64 CF-e as the seventh. The last five fields (date,
// key, total, customer number, QR signature) reappear as labelled lines in the page 8 memo.
QByteArray respostaVenda() {
    return "123456|06000|0000|Emitido com sucesso + conteúdo notas|||" + CFeRetornado.toBase64() +
           "|20240101120000|CFe35240111222333000181599000040190000071234563|654.32|52998224725|QRSIG==";
}
} // namespace

using PaginasVenda = TesteDeJanela;

// Right after opening, only the two "..." chooser buttons are enabled; every browser, validate and
// cancel button waits for a file or a reply.
TEST_F(PaginasVenda, ControlesLegendasEEstadoInicial) {
    TFQuilora &j = abre();
    const struct {
        const char *nome, *legenda;
        bool habilitado;
    } botoes[] = {
        {"BtnEscolhe_4", "...", true},
        {"BtnBrowser", "Abrir no Browser", false},
        {"BtnValidar", "Validar xml", false},
        {"BtnNaveg_4", "Abrir no Browser", false},
        {"BtnEscolhe_8", "...", true},
        {"BtnBrowser_8", "Abrir no Browser", false},
        {"BtnValida_8", "Validar xml", false},
        {"BtnNaveg_8", "Abrir no Browser", false},
        {"BtnGeraXmlCanc_8", "Gerar XML para Cancelamento", false},
    };
    // Each button's name is streamed into its expectations, so a failure says which button broke.
    for (const auto &b : botoes) {
        auto *w = achar<QPushButton>(&j, b.nome);
        EXPECT_EQ(w->text(), QString::fromUtf8(b.legenda)) << b.nome;
        EXPECT_EQ(w->isEnabled(), b.habilitado) << b.nome;
    }
    // The reply-side buttons live on the Resposta sub-page.
    EXPECT_TRUE(j.pagina(4)->PC()->widget(1)->isAncestorOf(achar<QWidget>(&j, "BtnNaveg_4")));
    // BtnGeraXmlCanc_8 must be a descendant of widget(1) of page 8's PC(), just as BtnNaveg_4 is
    // on page 4.
    EXPECT_TRUE(j.pagina(8)->PC()->widget(1)->isAncestorOf(achar<QWidget>(&j, "BtnGeraXmlCanc_8")));
    // Both activation-code edits and both path edits start empty.
    for (const char *e : {"EdtCodAtiv_4", "EdtCFeTeste", "EdtCodAtiv_8", "EdtCFe"})
        EXPECT_TRUE(achar<QLineEdit>(&j, e)->text().isEmpty()) << e;
    // Only labels with a buddy are collected, in child order, so the expectation fixes both the
    // captions and their order on page 8.
    QStringList legendas;
    for (auto *l : j.pagina(8)->findChildren<QLabel *>())
        if (l->buddy())
            legendas << l->text();
    EXPECT_EQ(legendas, (QStringList{"Código de Ativação:", "CFe a Transmitir:"}));
}

// Page 4 is driven through the built-in document, then a chosen file, then a path to nowhere. At
// each stage the test checks the command, the bytes sent, the message boxes, the memo, the saved
// return and the button states.
TEST_F(PaginasVenda, TesteFimAFimComDocumentoPadraoEComArquivo) {
    TFQuilora &j = abreComDriver();
    drv->resposta(respostaTeste());
    clica(&j, "BtnFimAFim");
    // The spaces around the code are expected to be trimmed: the command below carries plain
    // cod123.
    achar<QLineEdit>(&j, "EdtCodAtiv_4")->setText("  cod123 ");
    // No file named: the built-in document, said so.
    clica(&j, "BtnMostra_4");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "Usando XML FimAFim Padrão");
    // With false, memo reads the command side; the later calls without it read the reply.
    EXPECT_EQ(memo(j, 4, false),
              QStringList{"TesteFimAFim(" + j.estado.NumSessao + ",cod123," + Padrao + ")"});
    dlg.caixas.clear();
    clica(&j, "BtnExecuta_4");
    // The session number is compared after a round trip through toInt, so these bytes match only
    // if NumSessao carries no leading zeros or spaces.
    EXPECT_EQ(drv->ultimaBytes(), "TesteFimAFim(" + QByteArray::number(j.estado.NumSessao.toInt()) +
                                      ",cod123," + Venda::cfeTestePadrao() + ")");
    // The message again (Executar runs Mostrar), the reply's message, then the saving.
    const QStringList textos = dlg.textos();
    // Exactly three boxes, in this order; an extra box or a different order fails.
    EXPECT_EQ(textos, (QStringList{"Usando XML FimAFim Padrão", "Emitido com sucesso",
                                   "CFe de retorno salvo na pasta Retornos"}));
    // The expected reply memo is the raw reply line, a blank entry, the CF-e header, the decoded
    // document one line per entry, and a rule of 54 dashes.
    const QStringList decodificado = QStringList{QString::fromUtf8(respostaTeste()), "",
                                                 "---- CFe de retorno ----------------------------------"} +
                                     CFeNoMemo + QStringList{QString(54, '-')};
    EXPECT_EQ(memo(j, 4), decodificado);
    // After Executar, index 1, the reply side, is the current one.
    EXPECT_EQ(j.pagina(4)->PC()->currentIndex(), 1);
    // Page 4 always saves under this fixed name in the Retornos folder of the test folder.
    const QString salvo = pasta.caminho("Retornos/Resp_CFeFimAFim.xml");
    EXPECT_EQ(leArquivo(salvo), CFeSalvo);
    // ASSERT stops here if the button stayed disabled, since clicking a disabled button would
    // prove nothing.
    ASSERT_TRUE(habilitado(j, "BtnNaveg_4"));
    clica(&j, "BtnNaveg_4");
    // The opened URL is recorded by dlg as a local-file URL of the saved return.
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(salvo)});

    // A file chosen through the shared dialog: its lines end in LF CR, and both buttons beside it follow it.
    const QString arquivo = pasta.caminho("entradas/um nome bem comprido para passar de trinta e dois.xml");
    // The file holds one CR LF, one LF and no final line end, and its name is well over 32
    // characters.
    escreveArquivo(arquivo, "<CFe>\r\n<a>ç</a>\n</CFe>");
    // dlg hands this path back on the next file request.
    dlg.proximoArquivo = arquivo;
    // Executar left index 1 current, so the test returns to index 0 before choosing.
    clicaAba(j.pagina(4)->PC(), 0);
    clica(&j, "BtnEscolhe_4");
    EXPECT_EQ(dlg.filtrosVistos, QStringList{"Arquivos XML (*.xml)"});
    EXPECT_EQ(achar<QLineEdit>(&j, "EdtCFeTeste")->text(), arquivo); // longer than the 32 typed characters
    // Both buttons beside the path become enabled once the path names an existing file.
    EXPECT_TRUE(habilitado(j, "BtnBrowser") && habilitado(j, "BtnValidar"));
    // "Abrir no Browser" beside the path opens the returned test CF-e, not the chosen file.
    dlg.urls.clear();
    clica(&j, "BtnBrowser");
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(salvo)});
    // Shown one line per line of the file; sent with the LF CR line ends as read.
    clica(&j, "BtnMostra_4");
    // Each file line becomes one memo entry: the first shares its entry with the command head, the
    // last with the closing parenthesis.
    EXPECT_EQ(memo(j, 4, false),
              (QStringList{"TesteFimAFim(" + j.estado.NumSessao + ",cod123,<CFe>", "<a>ç</a>", "</CFe>)"}));
    dlg.caixas.clear();
    drv->resposta("123456|09001|Código de ativação inválido||");
    clica(&j, "BtnExecuta_4");
    // No box at all: a file is named, so there is no built-in notice, and this failure reply's
    // message is not shown in a box.
    EXPECT_TRUE(dlg.caixas.isEmpty());
    // Each line of the file, the last included, is sent followed by LF CR, whatever its line end
    // was on disk.
    EXPECT_TRUE(drv->ultimaBytes().endsWith(",cod123,<CFe>\n\r<a>ç</a>\n\r</CFe>\n\r)"));
    // A non-success code leaves only the raw reply line, with no CF-e section.
    EXPECT_EQ(memo(j, 4), QStringList{"123456|09001|Código de ativação inválido||"});
    EXPECT_FALSE(habilitado(j, "BtnNaveg_4")); // disabled by Executar, not enabled again

    // The path pointing nowhere: the built-in document again, not the file read before.
    clicaAba(j.pagina(4)->PC(), 0);
    // Appending x makes the path name no existing file.
    achar<QLineEdit>(&j, "EdtCFeTeste")->setText(arquivo + "x");
    EXPECT_FALSE(habilitado(j, "BtnBrowser") || habilitado(j, "BtnValidar"));
    clica(&j, "BtnMostra_4");
    // DadosCFe falls back to the built-in document rather than keeping the chosen file's content
    // read earlier.
    EXPECT_EQ(j.estado.DadosCFe, Venda::cfeTestePadrao());
    // Reopening the page also resets the document.
    achar<QLineEdit>(&j, "EdtCFeTeste")->setText(arquivo);
    clica(&j, "BtnMostra_4");
    // With the real path back, Mostrar loads the file's content again.
    EXPECT_NE(j.estado.DadosCFe, Venda::cfeTestePadrao());
    clica(&j, "BtnFimAFim");
    // Clicking BtnFimAFim again restores the built-in document in DadosCFe, even though the path
    // edit still names the file.
    EXPECT_EQ(j.estado.DadosCFe, Venda::cfeTestePadrao());
    EXPECT_EQ(achar<QLineEdit>(&j, "EdtCFeTeste")->text(), arquivo); // inputs stay
}

// Page 8's path edit limits typing to 32 characters, but text set in code is not cut.
TEST_F(PaginasVenda, CaminhoDigitadoTemNoMaximo32Caracteres) {
    TFQuilora &j = abreComDriver();
    clica(&j, "BtnEnviarDadosVenda");
    auto *e = achar<QLineEdit>(&j, "EdtCFe");
    // Of 40 typed characters, only the first 32 are kept.
    digita(e, QString(40, 'a'));
    EXPECT_EQ(e->text(), QString(32, 'a'));
    // A longer path set by the dialog can still be shortened by hand.
    e->setText(QString(50, 'b'));
    e->setFocus();
    // The cursor moves to the end without selecting, so Backspace removes exactly one character.
    e->end(false);
    tecla(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), QString(49, 'b'));
    // At 49 characters, still over 32, a typed key is refused and the text stays at 49.
    tecla(e, Qt::Key_C);
    EXPECT_EQ(e->text(), QString(49, 'b'));
}

TEST_F(PaginasVenda, RetornoQueNaoPodeSerGravado) {
    TFQuilora &j = abreComDriver();
    // A plain file named Retornos occupies the place of the folder, so the return cannot be
    // written.
    escreveArquivo(pasta.caminho("Retornos"), "um arquivo onde deveria haver a pasta");
    drv->resposta(respostaTeste());
    clica(&j, "BtnFimAFim");
    clica(&j, "BtnMostra_4");
    dlg.caixas.clear();
    clica(&j, "BtnExecuta_4");
    // Three boxes appear: the built-in document notice from Mostrar, the reply message, then the
    // save error.
    ASSERT_EQ(dlg.caixas.size(), 3);
    EXPECT_EQ(dlg.caixas[2].tipo, "erro");
    // The error names the target path in native separators.
    EXPECT_TRUE(
        dlg.caixas[2].texto.contains(QDir::toNativeSeparators(pasta.caminho("Retornos/Resp_CFeFimAFim.xml"))))
        << dlg.caixas[2].texto.toStdString();
    // The memo keeps the decoded document; nothing is enabled; the window goes on.
    EXPECT_EQ(memo(j, 4).mid(3, CFeNoMemo.size()), CFeNoMemo);
    EXPECT_FALSE(habilitado(j, "BtnNaveg_4"));
    EXPECT_EQ(j.pagina(4)->PC()->currentIndex(), 1);
    // The failed save leaves no override cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The blocking file is not overwritten.
    EXPECT_EQ(leArquivo(pasta.caminho("Retornos")), "um arquivo onde deveria haver a pasta");
}

TEST_F(PaginasVenda, EnviarDadosVenda) {
    TFQuilora &j = abreComDriver();
    clica(&j, "BtnEnviarDadosVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("cod123");
    // No file: no message, and an empty document.
    clica(&j, "BtnMostra_8");
    // Unlike page 4, page 8 has no built-in fallback: no notice, and DadosCFe is empty.
    EXPECT_TRUE(dlg.caixas.isEmpty());
    EXPECT_EQ(memo(j, 8, false), QStringList{"EnviarDadosVenda(" + j.estado.NumSessao + ",cod123,)"});
    EXPECT_TRUE(j.estado.DadosCFe.isEmpty());

    const QString venda = pasta.caminho("dados/venda.xml");
    escreveArquivo(venda, "<CFe>\n<x/>\n</CFe>\n");
    auto *edt = achar<QLineEdit>(&j, "EdtCFe");
    edt->setText(venda + "  ");
    // Existence for the browser is tested on the trimmed path, the path is opened as typed; the path
    // edit's own rule looks at the text as typed.
    EXPECT_FALSE(habilitado(j, "BtnBrowser_8"));
    // Without the trailing spaces, both buttons beside the path become enabled.
    edt->setText(venda);
    ASSERT_TRUE(habilitado(j, "BtnBrowser_8") && habilitado(j, "BtnValida_8"));
    clica(&j, "BtnBrowser_8");
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(venda)});

    drv->resposta(respostaVenda());
    clica(&j, "BtnExecuta_8");
    // The file's final LF does not add an empty fourth line: three lines go out, each followed by
    // LF CR.
    EXPECT_TRUE(drv->ultimaBytes().endsWith(",cod123,<CFe>\n\r<x/>\n\r</CFe>\n\r)"));
    // After the raw line comes a labelled block of reply fields 8 to 12, closed by 54 dashes. The
    // base64 field follows in its own block, closed by 53 dashes, then the decoded document.
    QStringList esperado = {QString::fromUtf8(respostaVenda()),
                            "",
                            "---- Informações do CFe emitido ----------------------",
                            "Data_Hora da emissão: 20240101120000",
                            "Chave de Consulta: CFe35240111222333000181599000040190000071234563",
                            "Total da CFe: 654.32",
                            "CPF_CNPJ do Cliente: 52998224725",
                            "Assinatura QRCODE: QRSIG==",
                            QString(54, '-'),
                            "",
                            "---- XML do CFe emitido em BASE64 -------------------",
                            QString::fromLatin1(CFeRetornado.toBase64()),
                            QString(53, '-'),
                            "",
                            "---- XML do CFe emitido -----------------------------"};
    EXPECT_EQ(memo(j, 8), esperado + CFeNoMemo + QStringList{QString(53, '-')});
    ASSERT_EQ(dlg.caixas.size(), 1);
    // The return is named "Resp_" plus the chosen file's name, here venda.xml.
    EXPECT_EQ(dlg.caixas[0].texto, "CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml");
    const QString salvo = pasta.caminho("Retornos/Resp_venda.xml");
    EXPECT_EQ(leArquivo(salvo), CFeSalvo);
    // Both reply buttons become enabled only after a successful decode and save.
    EXPECT_TRUE(habilitado(j, "BtnNaveg_8") && habilitado(j, "BtnGeraXmlCanc_8"));
    dlg.urls.clear();
    clica(&j, "BtnNaveg_8");
    EXPECT_EQ(dlg.urls, QList<QUrl>{QUrl::fromLocalFile(salvo)});
    clicaAba(j.pagina(8)->PC(), 0);

    // A success reply short of its 12 lines: the lines up to the missing one, nothing saved or enabled.
    dlg.caixas.clear();
    QFile::remove(salvo);
    // Cutting at the last pipe drops the QR signature, leaving 11 fields.
    drv->resposta(respostaVenda().left(respostaVenda().lastIndexOf('|')));
    clica(&j, "BtnExecuta_8");
    EXPECT_TRUE(dlg.caixas.isEmpty());
    // Seven entries: reply, blank, header and four labelled lines; the QR line is the one that
    // cannot be built.
    EXPECT_EQ(memo(j, 8).size(), 7); // the reply, then up to the customer line
    EXPECT_FALSE(QFile::exists(salvo));
    // The buttons enabled by the previous run are disabled again and stay so.
    EXPECT_FALSE(habilitado(j, "BtnNaveg_8") || habilitado(j, "BtnGeraXmlCanc_8"));
    // The busy reply: the reply line only.
    drv->resposta("123456|06098|0000|SAT em processamento. Tente novamente.||");
    clicaAba(j.pagina(8)->PC(), 0);
    clica(&j, "BtnExecuta_8");
    EXPECT_EQ(memo(j, 8), QStringList{"123456|06098|0000|SAT em processamento. Tente novamente.||"});
}

// An empty, a non-XML, a Latin-1 and a 10 MiB file are each read and sent with no box, and the
// error reply keeps the memo to one line.
TEST_F(PaginasVenda, ArquivosRuinsNaoTravamAPagina) {
    TFQuilora &j = abreComDriver();
    drv->resposta("123456|06010|1999|Erro de validação do conteúdo: XML mal formado||");
    clica(&j, "BtnEnviarDadosVenda");
    clica(&j, "BtnMostra_8");
    const struct {
        const char *nome;
        QByteArray conteudo;
    } casos[] = {
        {"vazio.xml", ""},
        {"texto.xml", "isto nao e xml"},
        {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><CFe>\xE7</CFe>"},
        {"grande.xml", QByteArray(10 * 1024 * 1024, 'a')},
    };
    for (const auto &cs : casos) {
        SCOPED_TRACE(cs.nome);
        const QString p = pasta.caminho(cs.nome);
        escreveArquivo(p, cs.conteudo);
        achar<QLineEdit>(&j, "EdtCFe")->setText(p);
        dlg.caixas.clear();
        clicaAba(j.pagina(8)->PC(), 0);
        clica(&j, "BtnExecuta_8"); // Executar runs Mostrar, which reads the file
        EXPECT_TRUE(dlg.caixas.isEmpty());
        // A one-line file without a final line end gains two bytes, the LF CR after its line. For
        // example, "isto nao e xml" has 14 bytes and gives 16. An empty file stays empty, and the
        // Latin-1 byte is kept unconverted.
        EXPECT_EQ(j.estado.DadosCFe.size(), cs.conteudo.isEmpty() ? 0 : cs.conteudo.size() + 2);
        EXPECT_EQ(memo(j, 8).size(), 1);
    }
#ifdef Q_OS_LINUX
    // A file that cannot be read: said so, and the call still goes out with an empty document.
    achar<QLineEdit>(&j, "EdtCFe")->setText("/proc/self/mem");
    dlg.caixas.clear();
    clicaAba(j.pagina(8)->PC(), 0);
    // Counting calls shows that exactly one call goes out despite the read failure.
    const int antes = drv->chamadas();
    clica(&j, "BtnExecuta_8");
    ASSERT_EQ(dlg.caixas.size(), 1);
    EXPECT_EQ(dlg.caixas[0].texto, "Erro ao tentar acessar o arquivo: /proc/self/mem");
    EXPECT_EQ(drv->chamadas(), antes + 1);
    // The document part is empty: the code's comma is followed directly by the closing
    // parenthesis.
    EXPECT_TRUE(drv->ultimaBytes().endsWith(",)"));
#endif
}

// Through the Integrador, the command preview gains an XML envelope, and the reply memo opens with
// its own header.
TEST_F(PaginasVenda, AcessoPeloIntegrador) {
    TFQuilora &j = abreNoIntegrador();
    IntegradorDeTeste integrador(raiz);
    integrador.retorno = respostaTeste();
    clica(&j, "BtnFimAFim");
    achar<QLineEdit>(&j, "EdtCodAtiv_4")->setText("cod123");
    clica(&j, "BtnMostra_4");
    // The identifier is read back from estado, so the expected envelope uses whatever value the
    // window generated.
    const QString id = j.estado.IdentificadorIntegrador;
    const QStringList cabeca = {"",
                                "------------  XML Integrador  ------------------------------",
                                "",
                                "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                "<Integrador>",
                                "  <Identificador>",
                                "    <Valor>" + id + "</Valor>",
                                "  </Identificador>",
                                "  <Componente Nome=\"MF-e\">"};
    const QStringList parametros = {"      <Parametros>",
                                    "        <Parametro>",
                                    "          <Nome>numeroSessao</Nome>",
                                    "          <Valor>" + j.estado.NumSessao + "</Valor>",
                                    "        </Parametro>",
                                    "        <Parametro>",
                                    "          <Nome>codigoDeAtivacao</Nome>",
                                    "          <Valor>cod123</Valor>",
                                    "        </Parametro>",
                                    "        <Parametro>",
                                    "          <Nome>dadosVenda</Nome>"};
    const QStringList fim = {"        </Parametro>", "      </Parametros>", "    </Metodo>",
                             "  </Componente>", "</Integrador>"};
    // On page 4 the envelope's last parameter is dadosVenda, holding the built-in document
    // unchanged inside CDATA.
    EXPECT_EQ(memo(j, 4, false),
              QStringList{"TesteFimAFim(" + j.estado.NumSessao + ",cod123," + Padrao + ")"} + cabeca +
                  QStringList{"    <Metodo Nome=\"TesteFimAFim\">"} + parametros +
                  QStringList{"          <Valor><![CDATA[" + Padrao + "]]></Valor>"} + fim);
    clica(&j, "BtnExecuta_4");
    QStringList r = memo(j, 4);
    ASSERT_GT(r.size(), 8);
    EXPECT_EQ(r.first(), "---- Resposta XML Integrador -------------------------");
    // The raw reply line must be found after the Integrador header and must directly follow a
    // 54-dash rule. The decoded CF-e starts three entries later, past the blank entry and the CF-e
    // header.
    const qsizetype linhaResposta = r.indexOf(QString::fromUtf8(respostaTeste()));
    ASSERT_GT(linhaResposta, 0);
    EXPECT_EQ(r[linhaResposta - 1], QString(54, '-'));
    EXPECT_EQ(r.mid(linhaResposta + 3, CFeNoMemo.size()), CFeNoMemo);
    EXPECT_EQ(leArquivo(pasta.caminho("Retornos/Resp_CFeFimAFim.xml")), CFeSalvo);

    // Page 8: the preview closes with the fixed nrDocumento.
    integrador.retorno = respostaVenda();
    const QString venda = pasta.caminho("venda.xml");
    escreveArquivo(venda, "<CFe/>");
    clica(&j, "BtnEnviarDadosVenda");
    achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("cod123");
    achar<QLineEdit>(&j, "EdtCFe")->setText(venda);
    clica(&j, "BtnMostra_8");
    QStringList cmd = memo(j, 8, false);
    // Page 8 adds an nrDocumento parameter after dadosVenda, with the fixed value 01.
    EXPECT_EQ(cmd.mid(cmd.size() - 11),
              (QStringList{"          <Nome>dadosVenda</Nome>", "          <Valor><![CDATA[<CFe/>]]></Valor>",
                           "        </Parametro>", "        <Parametro>",
                           "          <Nome>nrDocumento</Nome>", "          <Valor>01</Valor>"} +
               fim));
    clica(&j, "BtnExecuta_8");
    // The request sent carries the document with LF CR appended inside CDATA, while the preview
    // showed it without.
    EXPECT_TRUE(integrador.requisicoes.last().contains("<Valor><![CDATA[<CFe/>\n\r]]></Valor>"));
    EXPECT_EQ(leArquivo(pasta.caminho("Retornos/Resp_venda.xml")), CFeSalvo);
    // As in the direct case, the memo closes with a 53-dash rule.
    EXPECT_EQ(memo(j, 8).last(), QString(53, '-'));
}
