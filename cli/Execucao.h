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
#include <functional>

namespace Execucao {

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
    int saida = OperacoesCli::Sucesso;
};

// 'antesDaChamada' sees what Mostrar shows once the call is about to be made.
Relatorio executa(const Ambiente &a, const Catalogo::Operacao &op, const OperacoesCli::Preparo &p,
                  const std::function<void(const QStringList &mostrado)> &antesDaChamada);

} // namespace Execucao
