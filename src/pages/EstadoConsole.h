// Process-wide state that the main window owns and the pages share.
#pragma once

#include "FuncoesDLL.h"

#include <QByteArray>
#include <QString>
#include <functional>

struct EstadoConsole {
    QString NumSessao = QStringLiteral("000000");
    QByteArray RetornoMFE;     // bytes of the last reply, as received
    QString DadosConfiguracao; // the network configuration built by the last Mostrar of pages 1 and 16
    FuncoesDLL funcoes;        // FuncoesDLL
    QString ArquivoIni;
    std::function<bool()> acessoIntegrador = [] { return false; };
    std::function<void()> CursorWait = [] {};
    std::function<void()> CursorDefault = [] {};
    std::function<QString()> pastaIntegrador = [] { return QString(); };
};
