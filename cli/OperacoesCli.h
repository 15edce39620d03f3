// The sixteen operations on the command line: the options each takes, how they become the inputs the page
// would hold (made into the call by Entradas, as the page makes it), and the page's "Analisar" on them.
#pragma once

#include "access/Catalogo.h"
#include "access/Entradas.h"
#include "cli/LinhaDeComando.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace OperacoesCli {

// The runner's exit codes.
enum Saida {
    Sucesso = 0,        // the reply carries the operation's success code (validar: valid; analisar: OK)
    OutroCodigo = 1,    // the device answered with another code (validar, analisar: findings)
    Uso = 2,            // the command line cannot be used
    SemEquipamento = 3, // the device could not be reached, did not answer in time, or was busy
    Arquivo = 4,        // an input file cannot be read, or an output file cannot be written
};

// What ends a run before or after the call: its exit code and the message for standard error.
class Falha : public std::runtime_error {
public:
    Falha(int saida, const QString &mensagem) : std::runtime_error(mensagem.toStdString()), saida(saida) {}
    int saida;
};

// What the command line and the environment give an operation.
struct Entrada {
    const LinhaDeComando::Linha &linha;
    QString codigo;     // --codigo, else QUILORA_CODIGO; empty when neither
    QString pastaDados; // where Retornos, Temp and Para_Cancelar go
};

// What an operation sends, ready for the call.
struct Preparo {
    Entradas::Comando comando;
    QString nomeDocumento; // name part of the document file sent: the kept files are named after it
    QStringList gravados;  // files written before the call (a CFeCanc generated from an emitted CF-e)
    QStringList avisos;    // said on standard error before the call
    QString saidaLog;      // ExtrairLogs: where the decoded log goes (empty: nowhere)
};

struct Operacao {
    const Catalogo::Operacao *catalogo;
    std::vector<LinhaDeComando::Opcao> opcoes;
    const char *uso;                         // the options as the usage line shows them
    Preparo (*prepara)(const Entrada &);     // raises Falha
    QStringList (*analisa)(const Entrada &); // the page's findings; nullptr where it has no "Analisar"
};

// The sixteen, in the order of the window's buttons.
const std::vector<Operacao> &operacoes();
// By name, whatever the letter case; nullptr for none.
const Operacao *procura(const QString &nome);

// Whether the call takes the activation code (every operation but ConsultarSAT).
bool pedeCodigo(const Catalogo::Operacao &op);

// "quilora-cli [opções globais] AtivarSAT --cnpj CNPJ --uf UF"
QString linhaDeUso(const Operacao &o);

} // namespace OperacoesCli
