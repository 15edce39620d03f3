// One operation from the shell, in one place: its inputs made into the call, the call through Chamada (the
// Integrador's wait counted down on a terminal, Ctrl-C ending it as "Cancelar" does), the reply decoded and
// its document kept as the window keeps it. A record of runner calls hooks in here, before and after the
// call.
#pragma once

#include "access/Chamada.h"
#include "access/Decodificacao.h"
#include "cli/OperacoesCli.h"

#include <QString>
#include <QStringList>
#include <csignal>
#include <functional>

namespace Execucao {

// While it lives, Ctrl-C ends an Integrador wait as "Cancelar" does, and never cuts a file being written in
// half: the run goes on to its end. A driver call cannot be ended: it runs to its end and its reply is kept.
// A second Ctrl-C ends the program at once.
class Interrupcao {
public:
    Interrupcao();
    ~Interrupcao();
    Interrupcao(const Interrupcao &) = delete;
    Interrupcao &operator=(const Interrupcao &) = delete;

private:
#ifdef Q_OS_WIN
    void (*anterior_)(int) = SIG_DFL;
#else
    struct sigaction anterior_ {};
#endif
};

struct Ambiente {
    bool integrador = false;
    QString biblioteca;      // DLL access: the driver library
    QString pastaIntegrador; // Integrador access: the folder that holds Input and Output
    QString pastaDados;      // Retornos, Temp and Para_Cancelar go here
    QString sessao;          // six digits
    bool contagem = false;   // count the Integrador's wait down on standard error
};

struct Relatorio {
    QStringList mostrado; // what Mostrar shows, secrets masked
    bool chamou = false;  // the call was made
    Chamada::Resultado resultado;
    Decodificacao::Resultado decodificado;
    QStringList arquivos; // the files written, in order
    QString erro;         // what went wrong, for standard error
    QString semHistorico; // why the call is not in the history (empty when it is)
    int saida = OperacoesCli::Sucesso;
};

// 'antesDaChamada' sees what Mostrar shows once the call is about to be made. Runs under an Interrupcao.
Relatorio executa(const Ambiente &a, const Catalogo::Operacao &op, const OperacoesCli::Preparo &p,
                  const std::function<void(const QStringList &mostrado)> &antesDaChamada);

} // namespace Execucao
