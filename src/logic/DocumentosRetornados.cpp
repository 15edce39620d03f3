/*
 * Binds each of three operations to its reply decoder, its output folder and, for the end-to-end
 * test only, a fixed file name. These are three file-local Guarda constants that daOperacao hands
 * out by export name; callers keep the returned pointer, since the constants live for the whole
 * program. salvo builds the sentence shown once the returned document is kept.
 */
#include "logic/DocumentosRetornados.h"

#include "logic/Cancelamento.h"
#include "logic/Venda.h"

namespace DocumentosRetornados {

namespace {
const Guarda GuardaFimAFim{Venda::decodificaFimAFim, Arquivos::Saida::Retorno, "CFeFimAFim.xml"};
const Guarda GuardaVenda{Venda::decodificaVenda, Arquivos::Saida::Retorno, nullptr};
const Guarda GuardaCancelamento{Cancelamento::decodificaCancelamento, Arquivos::Saida::RetornoCancelamento, nullptr};
} // namespace

QString Guarda::salvo(const QString &nome) const {
    // A fixed name gives a message without the file name.
    if (nomeFixo)
        return QStringLiteral("CFe de retorno salvo na pasta Retornos");
    // Only the cancellation's output is called CFeCanc; every other output is called CFe.
    const QString documento =
        saida == Arquivos::Saida::RetornoCancelamento ? QStringLiteral("CFeCanc") : QStringLiteral("CFe");
    return documento + QStringLiteral(" de retorno salvo na pasta Retornos com nome: ") +
           Arquivos::nomeSaida(saida, nome);
}

const Guarda *daOperacao(const QString &operacao) {
    if (operacao == QLatin1String("TesteFimAFim"))
        return &GuardaFimAFim;
    if (operacao == QLatin1String("EnviarDadosVenda"))
        return &GuardaVenda;
    if (operacao == QLatin1String("CancelarUltimaVenda"))
        return &GuardaCancelamento;
    // Any other export name gives nullptr, including an empty one.
    return nullptr;
}

} // namespace DocumentosRetornados
