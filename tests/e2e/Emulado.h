// The console against the emulated device: the emulator library staged as the driver, the Integrador
// emulator as its own process, both on one device folder of the test's.
#pragma once

#include "Apoio.h"
#include "Plataforma.h"
#include "UIntegrador.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <gtest/gtest.h>

// The Integrador emulator as its own process, on a root folder of the test's.
class ProcessoIntegrador {
public:
    ProcessoIntegrador(const QString &raiz, const QString &dispositivo) {
        p.setProgram(QStringLiteral(QV_DIST "/integrador-emulador"));
        p.setArguments({"--pasta", raiz, "--dispositivo", dispositivo});
        p.start();
        // Ready once it says so (it has made Input and Output by then).
        while (!p.readAllStandardOutput().contains("pronto") && p.waitForReadyRead(10000)) {
        }
    }
    ~ProcessoIntegrador() { para(); }
    int para() {
        if (p.state() == QProcess::NotRunning)
            return p.exitCode();
        p.terminate();
        p.waitForFinished(10000);
        return p.exitCode();
    }
    QProcess p;
};

class ConsoleEmulado : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(dispositivo);
        pasta.instalaDriver(QStringLiteral(QV_DIST "/libmfe.so.1.4.2"), QStringLiteral("1.4.2"));
        UIntegrador::estado() = UIntegrador::Estado{};
    }
    void ini(const QString &acesso) {
        pasta.escreveIni(
            QStringLiteral("[DEFAULT]\nACESSO=%1\n\n[INTEGRADOR]\nPASTA=%2\n").arg(acesso, raiz));
    }
    void ativa(TFQuilora &j) {
        clica(&j, "BtnAtivarSAT");
        achar<QLineEdit>(&j, "EdtCodAtiv_2")->setText(" codigo123 ");
        achar<QLineEdit>(&j, "EdtCNPJContrib")->setText("11222333000181");
        achar<QComboBox>(&j, "cboUF")->setCurrentText("SP");
        clica(&j, "BtnMostra_2");
        clica(&j, "BtnExecuta_2");
    }
    PastaPrograma pasta;
    GravadorDialogos dlg;
    QString dispositivo = pasta.caminho("dispositivo");
    QString raiz = pasta.caminho("Integrador");
    VariavelAmbiente emulador{"MFE_EMULADOR_DIR", dispositivo.toUtf8()};
};
