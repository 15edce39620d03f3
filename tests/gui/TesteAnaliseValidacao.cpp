// "Analisar" and "Validar xml" in the real window: the command memo's lines and its one colour.
#include "Apoio.h"
#include "PaginaOperacao.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const QColor Vermelho(255, 0, 0);

QColor cor(PaginaOperacao *p) {
    return p->MemoComando()->palette().color(QPalette::Text);
}

QColor corNormal() {
    return QGuiApplication::palette().color(QPalette::Text);
}

struct Janela {
    Janela() {
        pasta.instalaDriver(QStringLiteral(QV_DRIVER_TESTE));
        pasta.escreveIni("[DEFAULT]\nACESSO=DLL\n");
        j = std::make_unique<TFQuilora>();
    }
    PastaPrograma pasta;
    GravadorDialogos dlg;
    std::unique_ptr<TFQuilora> j;
};

} // namespace

TEST(AnaliseNaJanela, PaginaDoCodigoDeAtivacao) {
    Janela c;
    auto &j = *c.j;
    auto *p = j.pagina(5);
    clica(&j, "BtnConsultarStatus");
    auto *executa = achar<QPushButton>(&j, "BtnExecuta_5");
    ASSERT_FALSE(executa->isEnabled());
    clica(&j, "BtnAnalisa_5");
    EXPECT_EQ(linhas(p->MemoComando()->toPlainText()),
              (QStringList{QStringLiteral("Código de ativação não pode ser nulo"),
                           QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres")}));
    EXPECT_EQ(cor(p), Vermelho);
    EXPECT_FALSE(executa->isEnabled()); // the analysis changes no button
    // "Mostrar" writes the call in the normal colour again.
    clica(&j, "BtnMostra_5");
    EXPECT_EQ(cor(p), corNormal());
    auto *codigo = achar<QLineEdit>(&j, "EdtCodAtiv_5");
    codigo->setText(QStringLiteral("1234567"));
    clica(&j, "BtnAnalisa_5");
    EXPECT_EQ(p->MemoComando()->toPlainText(),
              QStringLiteral("Código de ativação deve ter entre 8 e 32 caracteres"));
    EXPECT_TRUE(executa->isEnabled()); // it does not block "Executar" either
    codigo->setText(QStringLiteral("12345678"));
    clica(&j, "BtnAnalisa_5");
    EXPECT_EQ(p->MemoComando()->toPlainText(), QStringLiteral("Análise OK."));
    EXPECT_EQ(cor(p), corNormal());
    EXPECT_EQ(codigo->text(), QStringLiteral("12345678"));
    EXPECT_TRUE(c.dlg.caixas.isEmpty());
}

TEST(AnaliseNaJanela, AtivacaoComCnpjEUF) {
    Janela c;
    auto &j = *c.j;
    auto *p = j.pagina(2);
    clica(&j, "BtnAtivarSAT");
    achar<QLineEdit>(&j, "EdtCodAtiv_2")->setText(QStringLiteral("12345678"));
    achar<QLineEdit>(&j, "EdtCNPJContrib")->setText(QStringLiteral("11222333000182"));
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
