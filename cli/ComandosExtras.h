// Commands of the runner other than the sixteen operations, one row each: "validar" (the schema check of
// "Validar xml"), "analisar" (a page's "Analisar") and "extrato" (the receipt preview's PDF or PNG). Another
// command plugs in as one more row.
#pragma once

#include "cli/LinhaDeComando.h"

#include <QString>
#include <vector>

namespace ComandosExtras {

// What a command is given.
struct Contexto {
    const LinhaDeComando::Linha &linha;
    bool json;          // --json: one JSON object on standard output
    QString codigo;     // --codigo, else QUILORA_CODIGO
    QString pastaDados; // --pasta, else the current folder
};

struct Comando {
    const char *nome;   // matched whatever the letter case
    const char *uso;    // its arguments and options, for the usage line
    const char *resumo; // one line for the general help
    // The options it takes, given its arguments seen so far (a command that names an operation takes that
    // operation's). May raise LinhaDeComando::ErroUso.
    const std::vector<LinhaDeComando::Opcao> *(*opcoes)(const QStringList &posicionais);
    // Runs it and gives the exit code. Raises OperacoesCli::Falha.
    int (*executa)(const Contexto &);
    // It draws (fonts need a graphical application, on the offscreen platform unless the user chose one).
    bool desenha = false;
};

const std::vector<Comando> &comandos();
const Comando *procura(const QString &nome);

} // namespace ComandosExtras
