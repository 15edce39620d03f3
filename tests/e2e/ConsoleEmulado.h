// The real console against the real emulator library (DLL access) and the real Integrador emulator
// process (Integrador access), sharing one emulated device: the fixture of the end-to-end tests.
#pragma once

#include "access/UIntegrador.h"
#include "comum/Apoio.h"
#include "e2e/ProcessoIntegrador.h"
#include "logic/Respostas.h"
#include "pages/PaginaOperacao.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <gtest/gtest.h>

inline QString resposta(TFQuilora &j, int p) {
    return j.pagina(p)->MemoResposta()->toPlainText();
}

class ConsoleEmulado : public TesteDeJanela {
protected:
    void SetUp() override {
        QDir().mkpath(dispositivo);
        pasta.instalaDriver(QStringLiteral(QV_DIST "/libmfe.so.1.4.2"), QStringLiteral("1.4.2"));
    }
    void ini(const QString &acesso) {
        pasta.escreveIni(
            QStringLiteral("[DEFAULT]\nACESSO=%1\n\n[INTEGRADOR]\nPASTA=%2\n").arg(acesso, raiz));
    }
    // A page opens on its help when the program folder has one (an installed console): the user goes to
    // "Comando".
    static void abreComando(TFQuilora &j, const char *botao, int pagina) {
        clica(&j, botao);
        clicaAba(j.pagina(pagina)->PC(), 0);
    }
    void ativa(TFQuilora &j) {
        abreComando(j, "BtnAtivarSAT", 2);
        achar<QLineEdit>(&j, "EdtCodAtiv_2")->setText(" codigo123 ");
        achar<QLineEdit>(&j, "EdtCNPJContrib")->setText("11222333000181");
        achar<QComboBox>(&j, "cboUF")->setCurrentText("SP");
        clica(&j, "BtnMostra_2");
        clica(&j, "BtnExecuta_2");
    }
    // The application's signature, associated on its page for software house 12345678000195 and the
    // taxpayer activated above: the one the example sale carries.
    void associa(TFQuilora &j) {
        QFile f(QStringLiteral(QV_DADOS "/exemplos/assinatura.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        abreComando(j, "BtnAssocAssin", 3);
        achar<QLineEdit>(&j, "EdtCodAtiv3")->setText("codigo123");
        achar<QLineEdit>(&j, "EdtCNPJSw")->setText("12345678000195");
        achar<QLineEdit>(&j, "EdtCNPJContrib2")->setText("11222333000181");
        achar<QPlainTextEdit>(&j, "MemoSign")->setPlainText(QString::fromLatin1(f.readAll().trimmed()));
        clica(&j, "BtnMostra_3");
        clica(&j, "BtnExecuta_3");
        ASSERT_TRUE(j.estado.RetornoMFE.contains("|13000|")) << j.estado.RetornoMFE.toStdString();
    }
    // The example sale, on page 8.
    void vende(TFQuilora &j) {
        clica(&j, "BtnEnviarDadosVenda");
        achar<QLineEdit>(&j, "EdtCodAtiv_8")->setText("codigo123");
        achar<QLineEdit>(&j, "EdtCFe")->setText(QStringLiteral(QV_DADOS "/exemplos/venda.xml"));
        clica(&j, "BtnMostra_8");
        clica(&j, "BtnExecuta_8");
        ASSERT_EQ(j.estado.RetornoMFE.split('|').value(1), "06000") << j.estado.RetornoMFE.toStdString();
    }
    QString dispositivo = pasta.caminho("dispositivo");
    VariavelAmbiente emulador{"MFE_EMULADOR_DIR", dispositivo.toUtf8()};
};

// The result code of the console's last reply.
inline QByteArray codigoDaResposta(const TFQuilora &j) {
    return j.estado.RetornoMFE.split('|').value(1);
}

// The document a success reply carries at the given line of its line list, as it must be kept: CR LF
// after every line.
inline QByteArray documentoDaResposta(const QByteArray &retorno, int linha) {
    return Respostas::comQuebrasCRLF(Respostas::deBase64(Respostas::listaLinhas(retorno).value(linha)));
}

// The console in the access mode of the test's parameter ("DLL" or "INTEGRADOR"); the Integrador
// emulator runs for the second, and must stop cleanly.
class ConsoleNosDoisAcessos : public ConsoleEmulado, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        ConsoleEmulado::SetUp();
        const QString acesso = QString::fromLatin1(GetParam());
        ini(acesso);
        if (acesso == QLatin1String("INTEGRADOR"))
            integrador = std::make_unique<ProcessoIntegrador>(raiz, dispositivo);
    }
    void TearDown() override {
        if (integrador) {
            EXPECT_EQ(integrador->para(), 0);
        }
    }
    std::unique_ptr<ProcessoIntegrador> integrador;
};
