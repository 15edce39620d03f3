// How an operation's inputs become its call: the values the command text and the Integrador preview show,
// and the arguments the call receives. The window's pages and the command-line runner both go through
// these, so the same inputs make the same call wherever they are typed.
#pragma once

#include "access/Catalogo.h"
#include "access/FuncoesDLL.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Entradas {

struct Comando {
    QStringList valores;               // after numeroSessao, as the command text shows them
    QStringList previa;                // the same, as the Integrador preview shows them
    std::vector<Argumento> argumentos; // the same, as the call receives them
    // An input that cannot become its argument: why, for the user. The call is not made; the command text
    // and the preview still show what was typed.
    QString erro;
};

// ConsultarSAT: nothing after numeroSessao.
Comando nenhum();
// The operations whose only argument is the activation code (trimmed).
Comando codigo(const QString &codigoAtivacao);
// AtivarSAT: subComando 1, the code trimmed, the CNPJ's digits and the state's IBGE code.
Comando ativarSAT(const QString &codigoAtivacao, const QString &cnpj, int cUF);
// AssociarAssinatura: the code trimmed, the software house's CNPJ digits followed by the taxpayer's, and
// the signature without its line breaks; the preview shows the signature over its lines.
Comando associarAssinatura(const QString &codigoAtivacao, const QString &cnpjSoftwareHouse,
                           const QString &cnpjContribuinte, const QString &assinatura);
// TrocarCodigoDeAtivacao: opcao 2 when the code is the emergency code, else 1.
Comando trocarCodigo(const QString &codigoAtivacao, bool emergencia, const QString &novoCodigo,
                     const QString &novoCodigoRedigitado);
// ConsultarNumeroSessao: the session text converts by the console's integer rule, untrimmed (leading
// blanks pass, trailing ones do not); shown trimmed.
Comando consultarNumeroSessao(const QString &codigoAtivacao, const QString &sessao);
// TesteFimAFim and EnviarDadosVenda: the document sent as held, shown trimmed on one line per line.
Comando documento(const QString &codigoAtivacao, const QByteArray &dados);
// CancelarUltimaVenda: the key and the CFeCanc as held.
Comando cancelamento(const QString &codigoAtivacao, const QByteArray &chave, const QByteArray &dados);
// The two network configurations: the code goes as typed, untrimmed, with the configuration document.
Comando configuracao(const QString &codigoAtivacao, const QString &dados);

// The same values with every secret (codes, configuration passwords) masked, for anything that echoes a call.
Comando mascarado(const Catalogo::Operacao &op, const Comando &c);

// What Mostrar shows: the command text and, in Integrador access (an identifier given), an empty line, the
// preview's title, an empty line and the request preview.
QStringList mostrar(const Catalogo::Operacao &op, const QString &sessao, const Comando &c,
                    const std::optional<QString> &identificador);

// A document as the command text and the preview show it: trimmed, a file's LF CR line ends one break.
QString documentoExibido(const QByteArray &dados);

} // namespace Entradas
