/*
 * Defines the runner's extra commands as a static table holding each command's name, usage,
 * summary, option lookup, handler and drawing flag, and finds a command by name regardless of
 * case. validar and analisar share two helpers. argumento demands exactly one positional argument.
 * mostra prints result lines as text or adds them to a JSON object, and maps success to Sucesso
 * and failure to OutroCodigo. Option lookups run while the command line is parsed, so analisar's
 * options come from the operation named first; handlers run afterwards and raise
 * OperacoesCli::Falha.
 */
#include "cli/ComandosExtras.h"

#include "access/Plataforma.h"
#include "cli/Apresentacao.h"
#include "cli/ComandoExtrato.h"
#include "cli/OperacoesCli.h"
#include "logic/Arquivos.h"
#include "logic/ValidacaoXml.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ComandosExtras {

namespace {
using LinhaDeComando::ErroUso;
using LinhaDeComando::Opcao;
using OperacoesCli::Falha;

// The one argument a command names.
QString argumento(const Contexto &c, const char *qual) {
    const QStringList &p = c.linha.posicionais;
    // No argument reports what is missing; more than one reports the first extra, so validar a b
    // complains about b.
    if (p.isEmpty())
        throw Falha(OperacoesCli::Uso,
                    QStringLiteral("%1: falta %2").arg(c.linha.comando, QLatin1String(qual)));
    if (p.size() > 1)
        throw Falha(OperacoesCli::Uso, QStringLiteral("argumento inesperado: %1").arg(p.at(1)));
    return p.first();
}

// Lines as text, or the JSON object with them.
int mostra(const Contexto &c, QJsonObject o, const QStringList &linhas, bool ok) {
    if (c.json) {
        o.insert(QStringLiteral("linhas"), QJsonArray::fromStringList(linhas));
        Apresentacao::escreve(stdout, QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    } else {
        Apresentacao::escreve(stdout, linhas.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    // The exit code follows ok, whether the output was text or JSON.
    return ok ? OperacoesCli::Sucesso : OperacoesCli::OutroCodigo;
}

// ---- validar ------------------------------------------------------------------------------------------

const std::vector<Opcao> *opcoesValidar(const QStringList &) {
    static const std::vector<Opcao> v{
        {"layout", "0.06|0.07", "o layout do esquema (padrão: 0.07, como a janela começa)"},
        {"cancelamento", nullptr, "o arquivo é um CFeCanc (padrão: um CF-e)"},
    };
    return &v;
}

int validar(const Contexto &c) {
    const QString arquivo = argumento(c, "o arquivo");
    // Without --layout the check uses 0.07; only the two exact strings are accepted.
    const QString layout = c.linha.tem("layout") ? c.linha.valor("layout") : QStringLiteral("0.07");
    if (layout != QLatin1String("0.06") && layout != QLatin1String("0.07"))
        throw Falha(OperacoesCli::Uso, QStringLiteral("--layout: \"%1\" não é 0.06 nem 0.07").arg(layout));
    // Checking existence here makes a missing file a file-kind failure instead of a validation
    // report.
    if (!Arquivos::existe(arquivo))
        throw Falha(OperacoesCli::Arquivo,
                    QStringLiteral("Arquivo: %1 não existe.").arg(QDir::toNativeSeparators(arquivo)));
    const bool cancelamento = c.linha.tem("cancelamento");
    const ValidacaoXml::Memo m =
        ValidacaoXml::valida(cancelamento ? ValidacaoXml::Tipo::Cancelamento : ValidacaoXml::Tipo::CFeVenda,
                             arquivo, layout == QLatin1String("0.06") ? LayoutCFe::V006 : LayoutCFe::V007,
                             false, Plataforma::pastaPrograma());
    return mostra(c,
                  {{QStringLiteral("comando"), QStringLiteral("validar")},
                   {QStringLiteral("arquivo"), arquivo},
                   {QStringLiteral("layout"), layout},
                   {QStringLiteral("cancelamento"), cancelamento},
                   {QStringLiteral("valido"), m.valido}},
                  m.linhas, m.valido);
}

// ---- analisar -----------------------------------------------------------------------------------------

const std::vector<Opcao> *opcoesAnalisar(const QStringList &posicionais) {
    static const std::vector<Opcao> nenhuma;
    // Before the operation is named, there are no options to offer.
    if (posicionais.isEmpty())
        return &nenhuma;
    const OperacoesCli::Operacao *op = OperacoesCli::procura(posicionais.first());
    if (!op)
        throw ErroUso(QStringLiteral("operação desconhecida: %1").arg(posicionais.first()));
    return &op->opcoes;
}

int analisar(const Contexto &c) {
    const QString nome = argumento(c, "a operação");
    const OperacoesCli::Operacao *op = OperacoesCli::procura(nome);
    if (!op)
        throw Falha(OperacoesCli::Uso, QStringLiteral("operação desconhecida: %1").arg(nome));
    // An operation whose row has no analisa function cannot be analysed from the command line.
    if (!op->analisa)
        throw Falha(OperacoesCli::Uso,
                    QStringLiteral("%1 não tem análise na janela").arg(QLatin1String(op->catalogo->nome)));
    const QStringList achados = op->analisa({c.linha, c.codigo, c.pastaDados});
    // No findings means success, shown as the single line Análise OK.
    return mostra(c,
                  {{QStringLiteral("comando"), QStringLiteral("analisar")},
                   {QStringLiteral("operacao"), QLatin1String(op->catalogo->nome)},
                   {QStringLiteral("ok"), achados.isEmpty()}},
                  achados.isEmpty() ? QStringList{QStringLiteral("Análise OK.")} : achados,
                  achados.isEmpty());
}

} // namespace

const std::vector<Comando> &comandos() {
    // Only the extrato row sets the trailing desenha flag.
    static const std::vector<Comando> v{
        {"validar", "ARQUIVO [--layout 0.06|0.07] [--cancelamento]",
         "confere um CF-e ou CFeCanc com o esquema do layout, como \"Validar xml\"", opcoesValidar, validar},
        {"analisar", "OPERAÇÃO [opções da operação]",
         "confere as entradas de uma operação, como \"Analisar\" da página", opcoesAnalisar, analisar},
        {"extrato", "ARQUIVO [--cfe CF-E] (--pdf SAÍDA | --png SAÍDA) [--largura 80|58] [--resumido]",
         "desenha o extrato de um CF-e ou CFeCanc devolvido pelo equipamento em PDF ou PNG",
         ComandoExtrato::opcoes, ComandoExtrato::executa, true},
    };
    return v;
}

const Comando *procura(const QString &nome) {
    for (const Comando &c : comandos())
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace ComandosExtras
