// The Integrador emulator as its own process, for the end-to-end tests of the window and of the runner.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// On a root folder of the test's, answering for the emulated device of the given folder.
class ProcessoIntegrador {
public:
    ProcessoIntegrador(const QString &raiz, const QString &dispositivo, const QStringList &opcoes = {}) {
        p.setProgram(QStringLiteral(QV_DIST "/integrador-emulador"));
        p.setArguments(QStringList{"--pasta", raiz, "--dispositivo", dispositivo} + opcoes);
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
