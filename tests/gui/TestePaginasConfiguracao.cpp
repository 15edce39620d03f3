// The configuration, activation, signature, code-change, log and simple command pages in the real window.
#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "pages/PaginaOperacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Lower-case "utf-8", as the configuration documents are written.
const QString Declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");

// Wraps the given elements in the declaration and a config element, as pages 1 and 16 build
// dadosConfiguracao.
QString config(const QString &elementos) {
    return Declaracao + QStringLiteral("<config>") + elementos + QStringLiteral("</config>");
}

QLineEdit *edicao(TFQuilora &j, const QString &nome) {
    return achar<QLineEdit>(&j, nome);
}

// Counts how many of the named line edits are enabled; for example, 5 means the whole fixed-IP
// group is open.
int habilitados(TFQuilora &j, const QStringList &nomes) {
    int n = 0;
    for (const QString &x : nomes)
        n += edicao(j, x)->isEnabled() ? 1 : 0;
    return n;
}

// The session number as the call receives it.
QString sessao(TFQuilora &j) {
    // The call receives the session as an int, so the expected text goes through toInt. A held
    // "007" would become "7".
    return QString::number(j.estado.NumSessao.toInt());
}

} // namespace

using PaginasConfiguracao = TesteDeJanela;
using PaginasAtivacao = TesteDeJanela;
using PaginasComandosSimples = TesteDeJanela;

TEST_F(PaginasConfiguracao, ListasHabilitamOsCamposSoQuandoMudam) {
    TFQuilora &j = abreNoIntegrador();
    const QStringList lan{"EdtlanIP", "EdtlanMask", "EdtlanGW", "EdtlanDNS1", "EdtlanDNS2"};
    const QStringList proxy{"Edtproxy_ip", "Edtproxy_porta", "Edtproxy_user", "Edtproxy_senha"};
    // With the lists at their first items, every LAN and proxy field starts disabled.
    clica(&j, "BtnConfInterface");
    EXPECT_EQ(habilitados(j, lan), 0);
    EXPECT_EQ(habilitados(j, proxy), 0);
    // Despite its prefix, LblEdtCodRede is a line edit and is always enabled.
    EXPECT_TRUE(edicao(j, "LblEdtCodRede")->isEnabled());
    EXPECT_EQ(edicao(j, "Edtproxy_porta")->maxLength(), 5);
    EXPECT_EQ(edicao(j, "Edtproxy_senha")->echoMode(), QLineEdit::Password);

    auto *tipoLan = achar<QComboBox>(&j, "CbotipoLan");
    // The click opens the list, and each key press moves the selection one item.
    clica(tipoLan);
    tecla(tipoLan, Qt::Key_Down);
    EXPECT_EQ(tipoLan->currentText(), "IP FIXO");
    // "IP FIXO" opens all five LAN fields.
    EXPECT_EQ(habilitados(j, lan), 5);

    auto *cboProxy = achar<QComboBox>(&j, "cboProxy");
    clica(cboProxy);
    // Each step moves the proxy list once and gives how many of its four fields must then be
    // enabled: the configured proxy opens all four, the transparent one none.
    const struct {
        Qt::Key tecla;
        const char *item;
        int campos;
    } passos[] = {{Qt::Key_Down, "COM CONFIGURAÇÃO", 4},
                  {Qt::Key_Down, "TRANSPARENTE", 0},
                  {Qt::Key_Up, "COM CONFIGURAÇÃO", 4}};
    for (const auto &p : passos) {
        tecla(cboProxy, p.tecla);
        EXPECT_EQ(cboProxy->currentText(), QString::fromUtf8(p.item));
        EXPECT_EQ(habilitados(j, proxy), p.campos) << p.item;
    }
    // A text typed over the list is no position: the fields stay as they were.
    tecla(cboProxy, Qt::Key_A, Qt::ControlModifier);
    tecla(cboProxy, Qt::Key_X);
    EXPECT_EQ(cboProxy->currentText(), "x");
    EXPECT_EQ(habilitados(j, proxy), 4);
    clica(&j, "BtnMostra_1");
    // The typed text keeps the fields as they were, but the document then carries -1 for proxy.
    EXPECT_TRUE(j.estado.DadosConfiguracao.endsWith("<proxy>-1</proxy></config>"));

    // Page 16 starts with every field enabled, although its lists show "DHCP" and "NENHUM".
    clica(&j, "BtnConfInterfaceMFE");
    // Only named fields are checked.
    for (QLineEdit *e : j.pagina(16)->findChildren<QLineEdit *>()) {
        if (!e->objectName().isEmpty()) {
            EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
        }
    }
    // Page 16 starts with the second network's lists disabled.
    EXPECT_FALSE(achar<QComboBox>(&j, "CboMFERede2")->isEnabled());
    EXPECT_FALSE(achar<QComboBox>(&j, "CboMFEProxy2")->isEnabled());
    for (const char *senha : {"EdtMFEProxySenha1", "EdtMFEProxySenha2", "EdtMFESenha", "LblEdtMFECodRede"})
        EXPECT_EQ(edicao(j, senha)->echoMode(), QLineEdit::Password) << senha;
    const QStringList rede1{"EdtMFEIP1", "EdtMFEMask1", "EdtMFEGW1", "EdtMFEDNS11", "EdtMFEDNS21"};
    auto *cboRede1 = achar<QComboBox>(&j, "CboMFERede1");
    clica(cboRede1);
    tecla(cboRede1, Qt::Key_Down);
    EXPECT_EQ(habilitados(j, rede1), 5);
    tecla(cboRede1, Qt::Key_Up);
    EXPECT_EQ(habilitados(j, rede1), 0);
    auto *cboProxy1 = achar<QComboBox>(&j, "CboMFEProxy1");
    clica(cboProxy1);
    tecla(cboProxy1, Qt::Key_Down);
    // Two steps down reach a proxy item that opens none of the first network's proxy fields.
    tecla(cboProxy1, Qt::Key_Down);
    EXPECT_EQ(
        habilitados(j, {"EdtMFEProxyIP1", "EdtMFEProxyPorta1", "EdtMFEProxyUser1", "EdtMFEProxySenha1"}), 0);
    // The second network's fields are governed by its own lists only.
    EXPECT_EQ(habilitados(j, {"EdtMFEIP2", "EdtMFEProxyIP2"}), 2);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(PaginasConfiguracao, DigitadoPelaJanela) {
    // What the keyboard can put into the fields: masks, lengths and hidden passwords.
    TFQuilora &j = abreNoIntegrador();
    clica(&j, "BtnConfInterface");
    auto *tipoLan = achar<QComboBox>(&j, "CbotipoLan");
    clica(tipoLan);
    // The list must be set to IP FIXO first, or EdtlanIP would be disabled and reject the typing.
    tecla(tipoLan, Qt::Key_Down); // IP FIXO
    auto *cboProxy = achar<QComboBox>(&j, "cboProxy");
    clica(cboProxy);
    // The proxy list must be set to COM CONFIGURAÇÃO first, or the proxy fields would be disabled.
    tecla(cboProxy, Qt::Key_Down); // COM CONFIGURAÇÃO
    // Each case gives the page, its opening button, the field, the keys typed, the text the field
    // must hold and whether the field hides its text.
    const struct {
        int pagina;
        const char *botao, *campo, *digitado, *texto;
        bool oculto;
    } casos[] = {
        {1, "BtnConfInterface", "EdtlanIP", "010.000.000.001.255", "010.000.000.001", false},
        {1, "BtnConfInterface", "Edtproxy_porta", "3128099", "31280", false},
        {1, "BtnConfInterface", "Edtproxy_senha", "s3nh@", "s3nh@", true},
        {1, "BtnConfInterface", "LblEdtCodRede", "123456789012345678901234567890123456",
         "12345678901234567890123456789012", false},
        {16, "BtnConfInterfaceMFE", "LblEdtMFECodRede", "codigo123", "codigo123", true},
        {16, "BtnConfInterfaceMFE", "EdtMFESenha", "kyzo", "kyzo", true},
        {2, "BtnAtivarSAT", "EdtCNPJContrib", "11a222333000181", "11.222.333/0001-81", false},
        {5, "BtnConsultarStatus", "EdtCodAtiv_5", "abcdefghijklmnopqrstuvwxyz0123456789",
         "abcdefghijklmnopqrstuvwxyz012345", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        // The page's button is clicked only when another page is showing.
        if (j.PageControl()->currentWidget() != j.pagina(c.pagina))
            clica(&j, c.botao);
        QLineEdit *e = edicao(j, c.campo);
        digita(e, QString::fromLatin1(c.digitado));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.texto));
        // A hidden field shows none of what was typed.
        EXPECT_EQ(e->displayText() == e->text(), !c.oculto) << e->displayText().toStdString();
    }
    // The masked CNPJ reaches the call as its digits.
    clica(&j, "BtnAtivarSAT");
    digita(edicao(j, "EdtCodAtiv_2"), "codigo123");
    clica(&j, "BtnMostra_2");
    // The call receives the formatted "11.222.333/0001-81" as plain digits.
    EXPECT_TRUE(memo(j, 2, false).at(0).contains(",codigo123,11222333000181,"))
        << memo(j, 2, false).at(0).toStdString();
}

TEST_F(PaginasConfiguracao, OperadoraMostrarEExecutar) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    // Queued before Executar, this is the reply page 16 will show.
    drv->resposta("000001|12000|Rede Configurada com Sucesso|||");
    clica(&j, "BtnConfInterfaceMFE");
    edicao(j, "LblEdtMFECodRede")->setText(" cod ");
    // The CLARO choice fills the four mobile fields with its fixed values.
    clica(&j, "BitCLARO");
    EXPECT_EQ(edicao(j, "EdtMFEUsuario")->text(), "mavek");
    EXPECT_EQ(edicao(j, "EdtMFESenha")->text(), "mavek");
    EXPECT_EQ(edicao(j, "EdtMFEPhone")->text(), "*99#");
    EXPECT_EQ(edicao(j, "EdtMFEAPN")->text(), "claro.com.br");
    clica(&j, "BtnMostra_16");
    const QString eth = "<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>";
    // Page 16's value is the ethernet document, "|", the mobile document, then "||". For example,
    // "a|b||" splits into a, b and two empty slots.
    const QString valor =
        config(eth + "<prioridade>0</prioridade>") + "|" +
        config("<tipoInter>GPR1</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy><prioridade>1</prioridade>"
               "<usuario>mavek</usuario><senha>mavek</senha><phone>*99#</phone><APN>claro.com.br</APN>") +
        "||";
    EXPECT_EQ(j.estado.DadosConfiguracao, valor);
    // The code goes as typed.
    EXPECT_EQ(memo(j, 16, false),
              QStringList{"ConfigurarInterfaceDeRedeMFE(" + j.estado.NumSessao + ", cod ," + valor + ")"});

    // Executar sends what the inputs hold at that moment, with a new session number.
    clica(&j, "BitNenhum");
    EXPECT_TRUE(edicao(j, "EdtMFEAPN")->text().isEmpty());
    // BitNenhum empties the mobile fields, so the mobile slot is sent empty. The second priority
    // item sets the ethernet prioridade to 1.
    clica(achar<GrupoRadio>(&j, "CboPrio")->item(1));
    const QString antes = j.estado.NumSessao;
    clica(&j, "BtnExecuta_16");
    EXPECT_NE(j.estado.NumSessao, antes);
    EXPECT_EQ(drv->ultima(), "ConfigurarInterfaceDeRedeMFE(" + sessao(j) + ", cod ," +
                                 config(eth + "<prioridade>1</prioridade>") + "|||)");
    EXPECT_EQ(j.pagina(16)->MemoResposta()->toPlainText(), "000001|12000|Rede Configurada com Sucesso|||");
    // After Executar the reply tab is selected.
    EXPECT_EQ(j.pagina(16)->PC()->currentIndex(), 1);

    // Page 1 writes the same value with its own single document.
    clica(&j, "BtnConfInterface");
    edicao(j, "LblEdtCodRede")->setText("c1");
    clica(&j, "BtnMostra_1");
    clica(&j, "BtnExecuta_1");
    // Page 1's value is a single document with no prioridade and no separators.
    EXPECT_EQ(j.estado.DadosConfiguracao, config(eth));
    EXPECT_EQ(drv->ultima(), "ConfigurarInterfaceDeRede(" + sessao(j) + ",c1," + config(eth) + ")");
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(PaginasConfiguracao, PreviasDoIntegrador) {
    TFQuilora &j = abreNoIntegrador();
    clica(&j, "BtnConfInterface");
    edicao(j, "LblEdtCodRede")->setText(" c1");
    clica(&j, "BtnMostra_1");
    // Both values are read after Mostrar, which draws the session the preview uses.
    const QString ns = j.estado.NumSessao, id = j.estado.IdentificadorIntegrador;
    const QString doc = config("<tipoInter>ETHE</tipoInter><tipoLan>DHCP</tipoLan><proxy>0</proxy>");
    // Page 1 keeps " c1" untrimmed in the command and in the XML, and adds nrDocumento "01" as a
    // fourth parameter.
    EXPECT_EQ(memo(j, 1, false), (QStringList{"ConfigurarInterfaceDeRede(" + ns + ", c1," + doc + ")",
                                              "",
                                              "------------  XML Integrador  ------------------------------",
                                              "",
                                              "<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                              "<Integrador>",
                                              "  <Identificador>",
                                              "    <Valor>" + id + "</Valor>",
                                              "  </Identificador>",
                                              "  <Componente Nome=\"MF-e\">",
                                              "    <Metodo Nome=\"ConfigurarInterfaceDeRede\">",
                                              "      <Parametros>",
                                              "        <Parametro>",
                                              "          <Nome>numeroSessao</Nome>",
                                              "          <Valor>" + ns + "</Valor>",
                                              "        </Parametro>",
                                              "        <Parametro>",
                                              "          <Nome>codigoDeAtivacao</Nome>",
                                              "          <Valor> c1</Valor>",
                                              "        </Parametro>",
                                              "        <Parametro>",
                                              "          <Nome>dadosConfiguracao</Nome>",
                                              "          <Valor><![CDATA[" + doc + "]]></Valor>",
                                              "        </Parametro>",
                                              "        <Parametro>",
                                              "          <Nome>nrDocumento</Nome>",
                                              "          <Valor>01</Valor>",
                                              "        </Parametro>",
                                              "      </Parametros>",
                                              "    </Metodo>",
                                              "  </Componente>",
                                              "</Integrador>"}));

    // Only the blocking page shows the type comments.
    const struct {
        int pagina;
        const char *botao, *operacao;
        bool tipos;
    } simples[] = {{11, "BtnBloquearSAT", "BloquearSAT", true},
                   {12, "BtnDesbloquearSAT", "DesbloquearSAT", false}};
    for (const auto &s : simples) {
        clica(&j, s.botao);
        // Pages 11 and 12 trim the code: " 12345678\t" becomes "12345678".
        edicao(j, QStringLiteral("EdtCodAtiv_%1").arg(s.pagina))->setText(" 12345678\t");
        clica(&j, QStringLiteral("BtnMostra_%1").arg(s.pagina));
        const QString n = j.estado.NumSessao;
        const QStringList l = memo(j, s.pagina, false);
        ASSERT_GE(l.size(), 16) << s.pagina;
        EXPECT_EQ(l[0], QString::fromLatin1(s.operacao) + "(" + n + ",12345678)");
        const QStringList esperado = s.tipos ? QStringList{"          <Nome>numeroSessao</Nome>",
                                                           "          <!--int-->",
                                                           "          <Valor>" + n + "</Valor>",
                                                           "        </Parametro>",
                                                           "        <Parametro>",
                                                           "          <Nome>codigoDeAtivacao</Nome>",
                                                           "          <!--string-->",
                                                           "          <Valor>12345678</Valor>"}
                                             : QStringList{"          <Nome>numeroSessao</Nome>",
                                                           "          <Valor>" + n + "</Valor>",
                                                           "        </Parametro>",
                                                           "        <Parametro>",
                                                           "          <Nome>codigoDeAtivacao</Nome>",
                                                           "          <Valor>12345678</Valor>"};
        // The compare starts at index 13, the first parameter's Nome line in the layout shown
        // above. Page 11 adds a type comment before each Valor; page 12 does not.
        EXPECT_EQ(l.mid(13, esperado.size()), esperado) << s.pagina;
    }

    // The signature: one line in the command, over its lines in the preview; cnpjValue spelt lower-case.
    clica(&j, "BtnAssocAssin");
    edicao(j, "EdtCodAtiv3")->setText("c3");
    edicao(j, "EdtCNPJSw")->setText("11222333000181");
    // The two CNPJs are joined unpadded: "11222333000181" + "44555" gives "1122233300018144555".
    edicao(j, "EdtCNPJContrib2")->setText("44555");
    // The command joins the signature's lines into "abcdefghi". The preview keeps them on three
    // lines with the "\r" gone.
    achar<QPlainTextEdit>(&j, "MemoSign")->setPlainText("abc\r\ndef\nghi");
    clica(&j, "BtnMostra_3");
    const QStringList l3 = memo(j, 3, false);
    EXPECT_EQ(l3[0], "AssociarAssinatura(" + j.estado.NumSessao + ",c3,1122233300018144555,abcdefghi)");
    EXPECT_TRUE(l3.contains("          <Nome>cnpjValue</Nome>"));
    // The search starts at the signature's first Valor line, from which the next four lines are
    // compared.
    const qsizetype i = l3.indexOf("          <Valor>abc");
    ASSERT_GT(i, 0);
    EXPECT_EQ(l3.mid(i, 4),
              (QStringList{"          <Valor>abc", "def", "ghi</Valor>", "        </Parametro>"}));
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(PaginasAtivacao, ArgumentosDasChamadas) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);

    clica(&j, "BtnAtivarSAT");
    auto *tipoCert = achar<GrupoRadio>(&j, "rgTipoCert");
    // The certificate group is disabled and left at its first item.
    EXPECT_FALSE(tipoCert->isEnabled());
    EXPECT_EQ(tipoCert->itemIndex(), 0);
    EXPECT_EQ(tipoCert->item(2)->text(), "RENOVAÇÃO ICP-BRASIL");
    // The code is trimmed to "cod2" in both the preview and the call.
    edicao(j, "EdtCodAtiv_2")->setText(" cod2\r\n");
    edicao(j, "EdtCNPJContrib")->setText("11222333000181");
    // Choosing SP puts 35 in the call.
    achar<QComboBox>(&j, "cboUF")->setCurrentText("SP");
    clica(&j, "BtnMostra_2");
    EXPECT_EQ(memo(j, 2, false),
              QStringList{"AtivarSAT(" + j.estado.NumSessao + ",1,cod2,11222333000181,35)"});
    clica(&j, "BtnExecuta_2");
    EXPECT_EQ(drv->ultima(), "AtivarSAT(" + sessao(j) + ",1,cod2,11222333000181,35)");

    // Both CNPJs, the software house's first; the signature without its line breaks.
    clica(&j, "BtnAssocAssin");
    // The trailing space is dropped, giving "c3".
    edicao(j, "EdtCodAtiv3")->setText("c3 ");
    edicao(j, "EdtCNPJSw")->setText("11222333000181");
    edicao(j, "EdtCNPJContrib2")->setText("44555666000172");
    // The line breaks are dropped, giving "QUJDREVG".
    achar<QPlainTextEdit>(&j, "MemoSign")->setPlainText("QUJD\nREVG\n");
    clica(&j, "BtnMostra_3");
    clica(&j, "BtnExecuta_3");
    EXPECT_EQ(drv->ultima(),
              "AssociarAssinatura(" + sessao(j) + ",c3,1122233300018144555666000172,QUJDREVG)");

    // The emergency switch changes the label and opcao, never the field.
    clica(&j, "BtnTrocarCodigo");
    edicao(j, "EdtCodAtual")->setText("EMERG ");
    edicao(j, "EdtNovoCodigo")->setText("novo1");
    edicao(j, "EdtNovoCodigo2")->setText("novo2");
    EXPECT_EQ(rotulo(j, "EdtCodAtual"), "Código de Ativação Atual:");
    // CheckEmergencia flips on each pass. The first click sets the emergency label and opcao 2;
    // the second restores the current-code label and opcao 1.
    const struct {
        const char *rotulo;
        int opcao;
    } passos[] = {{"Código de Emergência:", 2}, {"Código de Ativação Atual:", 1}};
    for (const auto &p : passos) {
        // Executar left the reply tab open, so tab 0 is reselected before clicking the checkbox.
        clicaAba(j.pagina(6)->PC(), 0);
        clica(&j, "CheckEmergencia");
        EXPECT_EQ(rotulo(j, "EdtCodAtual"), QString::fromUtf8(p.rotulo));
        // The field keeps "EMERG ", but the command trims it to "EMERG".
        EXPECT_EQ(edicao(j, "EdtCodAtual")->text(), "EMERG ");
        clica(&j, "BtnMostra_6");
        EXPECT_EQ(memo(j, 6, false)[0], QStringLiteral("TrocarCodigoDeAtivacao(%1,EMERG,%2,novo1,novo2)")
                                            .arg(j.estado.NumSessao)
                                            .arg(p.opcao));
        clica(&j, "BtnExecuta_6");
        EXPECT_EQ(
            drv->ultima(),
            QStringLiteral("TrocarCodigoDeAtivacao(%1,EMERG,%2,novo1,novo2)").arg(sessao(j)).arg(p.opcao));
    }
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(PaginasComandosSimples, SessaoAConsultar) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    drv->resposta("000001|08000|SAT em operação|||");
    // Consulting the device first leaves a session number for page 10 to offer.
    clica(&j, "BtnConsultarSAT");
    clica(&j, "BtnMostra_0");
    clica(&j, "BtnExecuta_0");
    const QString anterior = j.estado.NumSessao;

    // Opening the page offers the last session; its own Mostrar draws a new one for numeroSessao.
    clica(&j, "BtnConsNumSessao");
    EXPECT_EQ(edicao(j, "EdtSessao")->text(), anterior);
    edicao(j, "EdtCodAtiv_10")->setText("cod");
    clica(&j, "BtnMostra_10");
    // Mostrar draws a new session for numeroSessao but leaves EdtSessao on the old one.
    EXPECT_NE(j.estado.NumSessao, anterior);
    EXPECT_EQ(edicao(j, "EdtSessao")->text(), anterior);
    // The reply echoes the consulted session.
    drv->resposta(QByteArray(anterior.toLatin1()) + "|08000|SAT em operação|||");
    clica(&j, "BtnExecuta_10");
    EXPECT_EQ(drv->ultima(),
              "ConsultarNumeroSessao(" + sessao(j) + ",cod," + QString::number(anterior.toInt()) + ")");
    const QString resposta = j.pagina(10)->MemoResposta()->toPlainText();

    const struct {
        const char *texto;
        int sessao; // 0: no call
    } casos[] = {{" 123", 123}, {"$1F", 31}, {"123 ", 0}, {"abc", 0}, {"", 0}, {"\t1", 0}};
    for (const auto &t : casos) {
        SCOPED_TRACE(t.texto);
        dlg.caixas.clear();
        edicao(j, "EdtSessao")->setText(QString::fromLatin1(t.texto));
        // The call count before the click proves that a refused value makes no call.
        const int chamadas = drv->chamadas();
        clicaAba(j.pagina(10)->PC(), 0);
        clica(&j, "BtnExecuta_10");
        // The command line shows the trimmed text either way.
        EXPECT_EQ(memo(j, 10, false)[0], "ConsultarNumeroSessao(" + j.estado.NumSessao + ",cod," +
                                             QString::fromLatin1(t.texto).trimmed() + ")");
        if (t.sessao) {
            EXPECT_EQ(drv->ultima(),
                      QStringLiteral("ConsultarNumeroSessao(%1,cod,%2)").arg(sessao(j)).arg(t.sessao));
            EXPECT_TRUE(dlg.caixas.isEmpty());
            continue;
        }
        EXPECT_EQ(drv->chamadas(), chamadas);
        ASSERT_EQ(dlg.caixas.size(), 1);
        EXPECT_EQ(dlg.caixas[0].tipo, "erro");
        // The error quotes the raw, untrimmed text, and the previous reply stays in the memo.
        EXPECT_TRUE(dlg.caixas[0].texto.contains("\"" + QString::fromLatin1(t.texto) + "\""));
        EXPECT_EQ(j.pagina(10)->MemoResposta()->toPlainText(), resposta);
    }
}

TEST_F(PaginasComandosSimples, CabecalhosComSeusBrancos) {
    TFQuilora &j = abreNoIntegrador();
    const struct {
        int pagina;
        const char *linha1, *linha2;
    } casos[] = {
        {7, "   Header: char * ExtrairLogs( int numeroSessao , char * codigoDeAtivacao );", nullptr},
        {10, "Header:  char * ConsultarNumeroSessao( int numeroSessao ,",
         "char * codigoDeAtivacao , int cNumeroDeSessao );"},
        {11, " Header:  char * BloquearSAT( int numeroSessao , char * codigoDeAtivacao ); ", nullptr},
        {12, " Header:  char * DesbloquearSAT( int numeroSessao , char * codigoDeAtivacao );", nullptr},
        {13, " Header:  char * AtualizarSoftwareSAT( int numeroSessao , char * codigoDeAtivacao );", nullptr},
    };
    for (const auto &h : casos) {
        EXPECT_EQ(achar<QLabel>(&j, QStringLiteral("LblHeader_%1").arg(h.pagina))->text(), h.linha1);
        // findChild returns null where there is no second label, and that is compared as an empty
        // QString.
        auto *l2 = j.findChild<QLabel *>(QStringLiteral("LblHeader2_%1").arg(h.pagina));
        EXPECT_EQ(l2 ? l2->text() : QString(), h.linha2 ? QString::fromLatin1(h.linha2) : QString())
            << h.pagina;
    }
}

TEST_F(PaginasComandosSimples, LogDecodificadoRoladoAteOFim) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    QPlainTextEdit *memo = j.pagina(7)->MemoResposta();
    clica(&j, "BtnExtrairLogs");
    edicao(j, "EdtCodAtiv_7")->setText("cod");

    // The first entry holds UTF-8 bytes for "ã", and each entry ends in "\r\n".
    const QByteArray log = "20240105103000|SAT|info|emiss\xC3\xA3o\r\n20240105103001|SAT|erro|falha\r\n";
    drv->resposta("000001|15000|Transferência completa|||" + log.toBase64());
    clica(&j, "BtnMostra_7");
    clica(&j, "BtnExecuta_7");
    EXPECT_EQ(drv->ultima(), "ExtrairLogs(" + sessao(j) + ",cod)");
    // After the reply line the memo shows a blank line, a title, the decoded entries without "\r",
    // and a closing line of 54 dashes.
    EXPECT_EQ(
        linhas(memo->toPlainText()).mid(1),
        (QStringList{"", "---- Log Decodificado --------------------------------",
                     "20240105103000|SAT|info|emissão", "20240105103001|SAT|erro|falha", QString(54, '-')}));

    // A reply that is not a success, or is cut short, shows only the reply line.
    for (const QByteArray &r : {QByteArray("000001|15001|Código de ativação inválido|||"),
                                QByteArray("000001|15"), QByteArray("|||||||||\xFF")}) {
        drv->resposta(r);
        clicaAba(j.pagina(7)->PC(), 0);
        clica(&j, "BtnExecuta_7");
        EXPECT_EQ(linhas(memo->toPlainText()).size(), 1) << r.constData();
    }

    // A log of 5 MB: the window keeps handling events while the memo fills, and the memo ends scrolled
    // to the log's last line.
    QByteArray grande;
    // Entries are added until the log reaches 5 MiB; each entry is numbered so the lines differ.
    for (int i = 0; grande.size() < 5 * 1024 * 1024; ++i)
        grande += QByteArray::number(20240105103000LL + i) +
                  "|SAT|info|evento registrado pelo equipamento número " + QByteArray::number(i) + "\r\n";
    drv->resposta("000001|15000|Transferência completa|||" + grande.toBase64());
    bool eventosDuranteOPreenchimento = false;
    QTimer vigia;
    // A zero-interval timer fires only while the event loop runs. It can see more than 3 blocks
    // only if events are processed during the fill, because it is stopped as soon as the click
    // returns.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        eventosDuranteOPreenchimento = eventosDuranteOPreenchimento || memo->blockCount() > 3;
    });
    vigia.start(0);
    clicaAba(j.pagina(7)->PC(), 0);
    clica(&j, "BtnExecuta_7");
    vigia.stop();
    EXPECT_TRUE(eventosDuranteOPreenchimento);
    EXPECT_EQ(memo->document()->lastBlock().text(), QString(54, '-'));
    // characterCount counts the final paragraph separator, so one less is the cursor's end
    // position.
    EXPECT_EQ(memo->textCursor().position(), memo->document()->characterCount() - 1);
    EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
    // A positive maximum proves there was something to scroll, so the previous check is not
    // trivially true.
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

// Whatever is typed, Executar makes the call (or, for the session field, says why not): long texts,
// control characters, text in other scripts.
TEST_F(PaginasConfiguracao, EntradasExtremasViramChamadas) {
    TFQuilora &j = abreComDriver(QV_DRIVER_TESTE);
    // The values are: empty, 10000 nines, control and XML-special characters, mixed scripts, and a
    // leading NUL character.
    const QString valores[] = {QString(), QString(10000, QLatin1Char('9')),
                               QStringLiteral("\x01\x7f\t<&]]>\"'|"), QStringLiteral("用户 Ωμέγα مرحبا"),
                               QString(QChar(0)) + QStringLiteral("x")};
    const struct {
        const char *botao;
        int pagina;
    } paginas[] = {{"BtnConfInterface", 1},
                   {"BtnConfInterfaceMFE", 16},
                   {"BtnAssocAssin", 3},
                   {"BtnTrocarCodigo", 6},
                   {"BtnExtrairLogs", 7}};
    for (const QString &v : valores) {
        for (const auto &p : paginas) {
            SCOPED_TRACE(
                QStringLiteral("página %1, %2 caracteres").arg(p.pagina).arg(v.size()).toStdString());
            clica(&j, p.botao);
            // Every named, editable line edit on the page gets the value. Read-only ones are
            // skipped.
            for (QLineEdit *e : j.pagina(p.pagina)->findChildren<QLineEdit *>())
                if (!e->isReadOnly() && !e->objectName().isEmpty())
                    e->setText(v);
            if (auto *memo = j.pagina(p.pagina)->findChild<QPlainTextEdit *>(QStringLiteral("MemoSign")))
                memo->setPlainText(v + "\n" + v);
            const int antes = drv->chamadas();
            clica(&j, QStringLiteral("BtnMostra_%1").arg(p.pagina));
            clica(&j, QStringLiteral("BtnExecuta_%1").arg(p.pagina));
            // Each Mostrar and Executar pair must make exactly one driver call and leave the reply
            // tab shown, with no message box.
            EXPECT_EQ(drv->chamadas(), antes + 1);
            EXPECT_EQ(j.pagina(p.pagina)->PC()->currentIndex(), 1);
        }
    }
    EXPECT_TRUE(dlg.caixas.isEmpty());
}
