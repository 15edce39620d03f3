// The runner's command line: "[global options] COMMAND [arguments and options]", options written
// "--name value" or "--name=value", a flag without a value, "--" ending the options. Options before the
// command are global ones; after it, global ones and the command's own.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace LinhaDeComando {

struct Opcao {
    const char *nome;  // without the leading "--"
    const char *valor; // what the value is, for the help ("ARQUIVO"); nullptr for a flag
    const char *ajuda; // one line for the help
};

// The options every command takes.
const std::vector<Opcao> &globais();

// A command line that cannot be used: the reason, for standard error, and the command named before the
// fault, when one was.
class ErroUso : public std::runtime_error {
public:
    explicit ErroUso(const QString &motivo, const QString &comando = {})
        : std::runtime_error(motivo.toStdString()), comando(comando) {}
    QString comando;
};

struct Linha {
    QString comando;                 // as typed; empty when there is none
    QStringList posicionais;         // the other arguments after it, in order
    QHash<QString, QString> valores; // option name (without "--") to its value; a flag's value is empty
    bool ajuda = false;              // -h or --help, anywhere before "--"
    bool tem(const char *nome) const { return valores.contains(QLatin1String(nome)); }
    QString valor(const char *nome) const { return valores.value(QLatin1String(nome)); }
};

// The options a command takes after it, given the arguments seen after it so far; nullptr when there is no
// such command (or, for a command that names another, no such other one).
using OpcoesDe =
    std::function<const std::vector<Opcao> *(const QString &comando, const QStringList &posicionais)>;

// Raises ErroUso for an unknown command or option, an option given twice, a flag given a value, an option
// whose value is missing, or an option of the command given before it.
Linha analisa(const QStringList &argumentos, const OpcoesDe &opcoesDe);

// "--name VALUE" or "--name", for usage lines and the help.
QString forma(const Opcao &o);

} // namespace LinhaDeComando
