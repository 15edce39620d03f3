// Process-wide state that the main window owns and the pages share.
#pragma once

#include "FuncoesDLL.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QFileDialog;

struct EstadoConsole {
    QString NumSessao = QStringLiteral("000000");
    QByteArray RetornoMFE; // bytes of the last reply, as received
    FuncoesDLL funcoes;    // FuncoesDLL
    QString ArquivoIni;
    std::function<bool()> acessoIntegrador = [] { return false; };
    std::function<void()> CursorWait = [] {};
    std::function<void()> CursorDefault = [] {};
    std::function<QString()> pastaIntegrador = [] { return QString(); };
    std::function<QFileDialog *()> OpenDialog1 = [] { return nullptr; };
    std::function<int()> layout = [] { return 1; }; // rgLayout: 0 is "0.06", 1 is "0.07"
    // The document sent by the next call of page 4, 8 or 9, as held (DadosCFe), and the key of the next
    // cancellation (ChaveCanc).
    QByteArray DadosCFe;
    QByteArray ChaveCanc;
};
