// "Analisar" and "Validar xml" in the real window: the command memo's lines and its one colour.
#include "comum/Apoio.h"
#include "pages/PaginaOperacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Exact colour the command memo's text takes after a failed analysis or validation; the checks
// compare it with QColor equality, so any other shade of red would fail them.
const QColor Vermelho(255, 0, 0);

// Reads the Text role of the memo's own palette, which is where the page marks an error; the
// memo's text is checked on its own with MemoComando()->toPlainText().
QColor cor(PaginaOperacao *p) {
    return p->MemoComando()->palette().color(QPalette::Text);
}

// Application-wide Text colour, the baseline the memo must return to after "Análise OK.", a
// passing validation or "Mostrar".
QColor corNormal() {
    return QGuiApplication::palette().color(QPalette::Text);
}

// A console in DLL access on the test driver, our schemas beside it.
class ComEsquemas : public TesteDeJanela {
protected:
    // mkpath runs first because QFile::copy does not create missing directories and does not
    // overwrite an existing file; each test gets the schemas before abreComDriver opens the
    // window.
    void SetUp() override {
        QDir().mkpath(pasta.caminho(QStringLiteral("Schemas")));
        // QDir::Files lists plain files only, so subfolders of the data Schemas directory are not
        // copied.
        for (const QString &x : QDir(QStringLiteral(QV_DADOS "/Schemas")).entryList(QDir::Files))
            QFile::copy(QStringLiteral(QV_DADOS "/Schemas/") + x,
                        pasta.caminho(QStringLiteral("Schemas/") + x));
        abreComDriver();
    }
    // Writes the bytes into the test folder and returns the full path to type into a field;
    // writing the same name again replaces the content, which the cancellation test relies on for
    // canc.xml.
    QString grava(const QString &nome, const QByteArray &texto) const {
        const QString caminho = pasta.caminho(nome);
        escreveArquivo(caminho, texto);
        return caminho;
    }
};

} // namespace

using AnaliseNaJanela = ComEsquemas;
using ValidarXmlNaJanela = ComEsquemas;

TEST_F(AnaliseNaJanela, PaginaDoCodigoDeAtivacao) {
    TFQuilora &j = *janela;
    auto *p = j.pagina(5);
    clica(&j, "BtnConsultarStatus");
    auto *executa = achar<QPushButton>(&j, "BtnExecuta_5");
    // With the code field empty "Executar" is disabled; it becomes enabled once the field holds
    // seven characters, so its state follows the field's text and not the analysis result.
    ASSERT_FALSE(executa->isEnabled());
    clica(&j, "BtnAnalisa_5");
    // An empty code gives two lines at once, the null message and the length message, since an
    // empty string also falls outside 8 to 32.
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Código de ativação não pode ser nulo"),
                           QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres")}));
    EXPECT_EQ(cor(p), Vermelho);
    EXPECT_FALSE(executa->isEnabled()); // the analysis changes no button
    // "Mostrar" writes the call in the normal colour again.
    clica(&j, "BtnMostra_5");
    EXPECT_EQ(cor(p), corNormal());
    auto *codigo = achar<QLineEdit>(&j, "EdtCodAtiv_5");
    // Seven characters, one below the minimum of 8, so only the length line remains.
    codigo->setText(QStringLiteral("1234567"));
    clica(&j, "BtnAnalisa_5");
    EXPECT_EQ(p->MemoComando()->toPlainText(),
              QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres"));
    EXPECT_TRUE(executa->isEnabled()); // it does not block "Executar" either
    // Eight is the lower bound and passes, giving the single "Análise OK." line back in the normal
    // colour.
    codigo->setText(QStringLiteral("12345678"));
    clica(&j, "BtnAnalisa_5");
    EXPECT_EQ(p->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));
    EXPECT_EQ(cor(p), corNormal());
    // The analysis leaves the field's text as typed.
    EXPECT_EQ(codigo->text(), QStringLiteral("12345678"));
    // No dialog was recorded during the whole test; every result went to the memo.
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(AnaliseNaJanela, AtivacaoComCnpjEUF) {
    TFQuilora &j = *janela;
    auto *p = j.pagina(2);
    clica(&j, "BtnAtivarSAT");
    achar<QLineEdit>(&j, "EdtCodAtiv_2")->setText(QStringLiteral("12345678"));
    // The rejected value ends in 82, while the one accepted below ends in 81 and is written with
    // dots, slash and dash, so the check takes the masked form.
    achar<QLineEdit>(&j, "EdtCNPJContrib")->setText(QStringLiteral("11222333000182"));
    // Index -1 leaves the combo with no selection, the case behind "Uma UF deve ser selecionada."
    achar<QComboBox>(&j, "cboUF")->setCurrentIndex(-1);
    clica(&j, "BtnAnalisa_2");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("CNPJ do Contribuinte inválido."),
                           QStringLiteral("Uma UF deve ser selecionada.")}));
    EXPECT_EQ(cor(p), Vermelho);
    achar<QLineEdit>(&j, "EdtCNPJContrib")->setText(QStringLiteral("11.222.333/0001-81"));
    achar<QComboBox>(&j, "cboUF")->setCurrentIndex(5);
    clica(&j, "BtnAnalisa_2");
    EXPECT_EQ(p->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));
    EXPECT_EQ(cor(p), corNormal());
}

TEST_F(AnaliseNaJanela, TodasAsQuinzePaginasComCamposVazios) {
    TFQuilora &j = *janela;
    const QString nulo = QStringLiteral("Código de ativação não pode ser nulo");
    const struct {
        const char *abre;
        int pagina;
        const char *primeira;
    } casos[] = {
        {"BtnConfInterface", 1, nullptr},
        {"BtnAtivarSAT", 2, nullptr},
        {"BtnAssocAssin", 3, nullptr},
        {"BtnFimAFim", 4, nullptr},
        {"BtnConsultarStatus", 5, nullptr},
        {"BtnTrocarCodigo", 6, "Código de ativação atual não pode ser nulo"},
        {"BtnExtrairLogs", 7, nullptr},
        {"BtnEnviarDadosVenda", 8, nullptr},
        {"BtnCancelarUltVenda", 9, nullptr},
        {"BtnConsNumSessao", 10, nullptr},
        {"BtnBloquearSAT", 11, nullptr},
        {"BtnDesbloquearSAT", 12, nullptr},
        {"BtnAtualizarSoft", 13, nullptr},
        {"BtnConsultarStatusMFE", 15, nullptr},
        {"BtnConfInterfaceMFE", 16, nullptr},
    };
    // Each case opens its page with its own button, clears every QLineEdit child of that page and
    // analyses; combos, check boxes and plain text edits keep whatever state they had.
    for (const auto &cs : casos) {
        // Tags any failure with the page number, since the loop body is identical for all fifteen
        // pages.
        SCOPED_TRACE(cs.pagina);
        clica(&j, cs.abre);
        auto *p = j.pagina(cs.pagina);
        const auto edicoes = p->findChildren<QLineEdit *>();
        for (QLineEdit *e : edicoes)
            e->clear();
        clica(p->BtnAnalisa());
        const QStringList l = linhas(p->MemoComando()->toPlainText());
        // ASSERT ends the test at the first page whose analysis writes nothing, as the remaining
        // checks on it would be meaningless.
        ASSERT_FALSE(l.isEmpty());
        // contains rather than equality: other empty fields add their own lines, and only the code
        // message is required among them; page 6 expects its current-code wording instead of the
        // generic one.
        EXPECT_TRUE(l.contains(cs.primeira ? QString::fromUtf8(cs.primeira) : nulo));
        EXPECT_EQ(cor(p), Vermelho);
    }
}

TEST_F(AnaliseNaJanela, RedeAssinaturaCodigoESessao) {
    TFQuilora &j = *janela;
    // Sets a named line edit from a UTF-8 value, so accented test text can be passed as a plain
    // string literal.
    auto texto = [&](const char *nome, const char *valor) {
        achar<QLineEdit>(&j, QString::fromLatin1(nome))->setText(QString::fromUtf8(valor));
    };
    // Page 1: "IP FIXO" brings the address checks; an empty secondary DNS passes.
    clica(&j, "BtnConfInterface");
    texto("LblEdtCodRede", "12345678");
    achar<QComboBox>(&j, "CbotipoLan")->setCurrentIndex(1);
    // With this LAN type the IP wants three digits per group: the zero-padded mask and gateway
    // pass and only this address is reported, and the empty DNS fields add no line.
    texto("EdtlanIP", "192.168.1.10");
    texto("EdtlanMask", "255.255.255.000");
    texto("EdtlanGW", "192.168.001.001");
    texto("EdtlanDNS1", "");
    texto("EdtlanDNS2", "");
    clica(&j, "BtnAnalisa_1");
    EXPECT_EQ(linhas(j.pagina(1)->MemoComando()->toPlainText()),
              QStringList{QStringLiteral("IP não atende ao formato \"nnn.nnn.nnn.nnn\"")});
    // Index 0 turns the address checks off, so the same malformed IP no longer produces a line.
    achar<QComboBox>(&j, "CbotipoLan")->setCurrentIndex(0);
    clica(&j, "BtnAnalisa_1");
    EXPECT_EQ(j.pagina(1)->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));

    // Page 16: the ETHERNET network and its proxy, with their own words.
    clica(&j, "BtnConfInterfaceMFE");
    texto("LblEdtMFECodRede", "12345678");
    achar<QComboBox>(&j, "CboMFEProxy1")->setCurrentIndex(1);
    // The zero-padded proxy address passes and only the port 100000 is reported.
    texto("EdtMFEProxyIP1", "010.000.000.001");
    texto("EdtMFEProxyPorta1", "100000");
    clica(&j, "BtnAnalisa_16");
    EXPECT_EQ(linhas(j.pagina(16)->MemoComando()->toPlainText()),
              QStringList{QStringLiteral("Porta do Proxy da rede ETHERNET não é válida")});

    // Page 3: a signature pasted over lines counts its line breaks.
    clica(&j, "BtnAssocAssin");
    texto("EdtCodAtiv3", "12345678");
    achar<QLineEdit>(&j, "EdtCNPJSw")->setText(QStringLiteral("11222333000181"));
    achar<QLineEdit>(&j, "EdtCNPJContrib2")->setText(QStringLiteral("11222333000181"));
    auto *assinatura = achar<QPlainTextEdit>(&j, "MemoSign");
    // 172 letters, a break and 171 letters make 344 characters in the editor, yet the page reports
    // more than 344, while 344 letters on one line pass below; the break costs more than one
    // character in the page's count.
    assinatura->setPlainText(QString(172, u'A') + u'\n' + QString(171, u'A'));
    clica(&j, "BtnAnalisa_3");
    EXPECT_EQ(linhas(j.pagina(3)->MemoComando()->toPlainText()),
              QStringList{QStringLiteral("Assinatura não pode ter mais de 344 caracteres.")});
    assinatura->setPlainText(QString(344, u'A'));
    clica(&j, "BtnAnalisa_3");
    EXPECT_EQ(j.pagina(3)->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));

    // Page 6: the emergency code, and codes that differ in letter case only.
    clica(&j, "BtnTrocarCodigo");
    // The click switches page 6 to the emergency code, so the null and length lines name it
    // instead of the current code.
    clica(&j, "CheckEmergencia");
    texto("EdtCodAtual", "");
    texto("EdtNovoCodigo", "abcdefgh");
    // The same letters in another case are reported as not matching, so the comparison is
    // case-sensitive.
    texto("EdtNovoCodigo2", "ABCDEFGH");
    clica(&j, "BtnAnalisa_6");
    EXPECT_EQ(linhas(j.pagina(6)->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Código de emergência não pode ser nulo"),
                           QStringLiteral("Código de emergência deve ter entre 8 e 32 caracteres"),
                           QStringLiteral("Novo código e Novo código redigitado não coincidem")}));

    // Page 10: the session between blanks passes, blanks only do not.
    clica(&j, "BtnConsNumSessao");
    texto("EdtCodAtiv_10", "12345678");
    // Surrounding blanks are ignored for the number, but a field of blanks only is not taken as a
    // number.
    texto("EdtSessao", " 12 ");
    clica(&j, "BtnAnalisa_10");
    EXPECT_EQ(j.pagina(10)->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));
    texto("EdtSessao", "   ");
    clica(&j, "BtnAnalisa_10");
    EXPECT_EQ(j.pagina(10)->MemoComando()->toPlainText(),
              QStringLiteral("Sessão a Consultar deve ser númerico"));
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(ValidarXmlNaJanela, VendaNosDoisLayouts) {
    TFQuilora &j = *janela;
    auto *p = j.pagina(8);
    clica(&j, "BtnEnviarDadosVenda");
    clica(&j, "BtnAnalisa_8"); // the memo holds something, which "Validar xml" clears on page 8
    // The third line comes from the empty CFe file field; the two validation lines below replace
    // all three.
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Código de ativação não pode ser nulo"),
                           QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres"),
                           QStringLiteral("Arquivo CFe inválido.")}));
    achar<QLineEdit>(&j, "EdtCFe")->setText(QStringLiteral(QV_DADOS "/exemplos/venda.xml"));
    // rgLayout_1 selects layout 0.07 and rgLayout_0 layout 0.06, as the first memo line shows; the
    // sample declares versaoDadosEnt 0.07, so it passes under 0.07 and fails under 0.06.
    clica(&j, "rgLayout_1");
    clica(&j, "BtnValida_8");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.07 ..."),
                           QStringLiteral("Validação do XML do CFe OK.")}));
    EXPECT_EQ(cor(p), corNormal());
    clica(&j, "rgLayout_0");
    clica(&j, "BtnValida_8");
    EXPECT_EQ(
        linhas(p->MemoComando()->toPlainText()),
        (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.06 ..."),
                     QStringLiteral("Atributo 'versaoDadosEnt' de 'infCFe' (linha 3): o valor '0.07' não é "
                                    "um dos valores permitidos (0.06).")}));
    EXPECT_EQ(cor(p), Vermelho);
    EXPECT_TRUE(dlg.caixas.isEmpty());
}

TEST_F(ValidarXmlNaJanela, TesteFimAFimNosDoisLayouts) {
    TFQuilora &j = *janela;
    auto *p = j.pagina(4);
    const QByteArray seis =
        "<?xml version=\"1.0\"?><CFe><infCFe versaoDadosEnt=\"0.06\"><ide><CNPJ>47115926000196"
        "</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC><numeroCaixa>099"
        "</numeroCaixa></ide><emit><CNPJ>20304050000170</CNPJ><IE>203040506070</IE><indRatISSQN>"
        "N</indRatISSQN></emit><dest/><det nItem=\"1\"><prod><cProd>1</cProd><xProd>X</xProd>"
        "<CFOP>5001</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>1.00</vUnCom><indRegra>A"
        "</indRegra></prod><imposto><ICMS><ICMS40><Orig>0</Orig><CST>50</CST></ICMS40></ICMS>"
        "<PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS><COFINSSN><CST>49</CST></COFINSSN>"
        "</COFINS></imposto></det><total/><pgto><MP><cMP>01</cMP><vMP>1.00</vMP></MP></pgto>"
        "</infCFe></CFe>";
    const QString arquivo = grava(QStringLiteral("teste.xml"), seis);
    clica(&j, "BtnFimAFim");
    achar<QLineEdit>(&j, "EdtCFeTeste")->setText(arquivo);
    clica(&j, "rgLayout_0");
    clica(&j, "BtnValidar");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.06 ..."),
                           QStringLiteral("Validação do XML OK.")}));
    EXPECT_EQ(cor(p), corNormal());
    // CST 50 of ICMS40 is of layout 0.06 only.
    clica(&j, "rgLayout_1");
    clica(&j, "BtnValidar");
    const QStringList l = linhas(p->MemoComando()->toPlainText());
    // Header plus two lines under 0.07; only the first and the third are pinned, the third being
    // the CST error.
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l.at(0), QStringLiteral("Submetendo ao XSD do layout 0.07 ..."));
    EXPECT_TRUE(l.at(2).startsWith(QStringLiteral("Elemento 'CST' (linha 1): o valor '50'")))
        << l.at(2).toStdString();
    EXPECT_EQ(cor(p), Vermelho);
    // A file gone since it was chosen: page 4 adds the line below what the memo held.
    QFile::remove(arquivo);
    clica(&j, "BtnValidar");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              l + QStringList{QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não existe.")});
    EXPECT_EQ(cor(p), Vermelho);
}

TEST_F(ValidarXmlNaJanela, CancelamentoNosDoisLayouts) {
    TFQuilora &j = *janela;
    auto *p = j.pagina(9);
    // Colour page 9 gives to an error in a CFeCanc file, checked at the end instead of Vermelho.
    const QColor verde(0, 128, 0);
    // An emitted CF-e: what the module added is not in the application's layout, and that alone passes.
    QFile exemplo(QStringLiteral(QV_DADOS "/exemplos/venda.xml"));
    ASSERT_TRUE(exemplo.open(QIODevice::ReadOnly));
    // Turns the sample into an emitted CF-e by adding an Id attribute to infCFe and an empty
    // Signature element after it.
    const QString emitido = grava(
        QStringLiteral("emitido.xml"),
        exemplo.readAll()
            .replace(
                "<infCFe versaoDadosEnt=\"0.07\">",
                "<infCFe versaoDadosEnt=\"0.07\" Id=\"CFe35261214200166000166599000040190000010413314\">")
            .replace("</infCFe>", "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/>"));
    clica(&j, "BtnCancelarUltVenda");
    // The click makes page 9 validate a sale CF-e, as the "do CFe" line shows; the later click
    // switches it back to CFeCanc.
    clica(&j, "CheckCFe");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(emitido);
    clica(&j, "rgLayout_1");
    clica(&j, "BtnValida_9");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Submetendo ao XSD do layout 0.07 ..."),
                           QStringLiteral("Validação do XML do CFe OK.")}));
    EXPECT_EQ(cor(p), corNormal());
    clica(&j, "rgLayout_0");
    clica(&j, "BtnValida_9");
    // Under 0.06 only the number of lines is pinned: header plus two more.
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()).size(), 3);
    EXPECT_EQ(cor(p), Vermelho);

    // A ready CFeCanc: the cancellation schema, in green.
    const QString canc =
        grava(QStringLiteral("canc.xml"),
              "<CFeCanc><infCFe "
              "chCanc=\"CFe35261214200166000166599000040190000010413314\"><ide><CNPJ>47115926000196"
              "</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO "
              "SAT</signAC><numeroCaixa>099</numeroCaixa></ide>"
              "<emit/><dest/><total/></infCFe></CFeCanc>");
    clica(&j, "CheckCFe");
    achar<QLineEdit>(&j, "EdtXml_9")->setText(canc);
    // The layout is still 0.06, selected before, so the 0.06 cancellation schema is used.
    clica(&j, "BtnValida_9");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Submetendo ao XSD de cancelamento do layout 0.06 ..."),
                           QStringLiteral("Validação do XML do CFeCanc OK.")}));
    EXPECT_EQ(cor(p), corNormal());
    // Rewrites the same file with a bare root; the field still holds its path, so the next
    // validation reads the new content.
    grava(QStringLiteral("canc.xml"), "<CFeCanc/>");
    clica(&j, "rgLayout_1");
    clica(&j, "BtnValida_9");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Submetendo ao XSD de cancelamento do layout 0.07 ..."),
                           QStringLiteral("Elemento 'CFeCanc' (linha 1): falta o elemento 'infCFe'.")}));
    EXPECT_EQ(cor(p), verde);
}
