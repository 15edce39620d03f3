// Process-wide state that the main window owns and the pages share.
#pragma once

#include "access/FuncoesDLL.h"
#include "access/UIntegrador.h"
#include "historico/Historico.h"
#include "pages/JanelaPrincipal.h"

#include <QByteArray>
#include <QString>

struct EstadoConsole {
    explicit EstadoConsole(JanelaPrincipal &j) : janela(j) {}

    JanelaPrincipal &janela; // the window the pages live in
    QString NumSessao = QStringLiteral("000000");
    QByteArray RetornoMFE;     // bytes of the last reply, as received
    QString DadosConfiguracao; // the network configuration built by the last Mostrar of pages 1 and 16
    FuncoesDLL funcoes;        // FuncoesDLL
    // The document sent by the next call of page 4, 8 or 9, as held (DadosCFe), and the key of the next
    // cancellation (ChaveCanc).
    QByteArray DadosCFe;
    QByteArray ChaveCanc;

    // Integrador access: the client (it remembers what it has read of Output), the identifier drawn by the
    // last Mostrar, and the XML text of the last reply file that carried a reply of its own.
    UIntegrador::ClienteIntegrador integrador;
    QString IdentificadorIntegrador;
    QByteArray RespostaXmlIntegrador;

    // The call history, opened by the window at start; every Executar is recorded in it.
    Historico::Banco historico;
    // The activation code the last call sent, offered again by the history's "Recuperar". Kept in memory
    // only.
    QString codigoAtivacao;
};
