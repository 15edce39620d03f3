/*
 * Splits the runner's arguments into one command, its positional arguments and a map of option
 * values, checking each option against the global table and, once a command is known, against the
 * table the caller's lookup returns for it. Parsing is a single left-to-right pass, so an option
 * can only be matched among a command's own options after that command has been seen; before it,
 * only global ones are known.
 */
#include "cli/LinhaDeComando.h"

#include <optional>

namespace LinhaDeComando {

// The table is built on the first call and lives for the rest of the program, so the pointers
// procura hands out into it stay valid.
const std::vector<Opcao> &globais() {
    static const std::vector<Opcao> v{
        {"acesso", "dll|integrador", "como chegar ao equipamento (padrão: ACESSO do QuiloraVoda.ini)"},
        {"biblioteca", "ARQUIVO", "a biblioteca do driver (padrão: a que a janela carrega)"},
        {"pasta-integrador", "PASTA", "a pasta do Integrador, com Input e Output (padrão: a da janela)"},
        {"pasta", "PASTA", "onde gravar Retornos, Temp e Para_Cancelar (padrão: a pasta atual)"},
        {"sessao", "N", "o número de sessão, de 1 a 999999 (padrão: sorteado como a janela sorteia)"},
        {"json", nullptr, "um objeto JSON na saída padrão, em vez de texto"},
        {"codigo", "CODIGO", "o código de ativação (ou a variável QUILORA_CODIGO)"},
    };
    return v;
}

namespace {
// Exact, case-sensitive match on the name; a null table (no such command) finds nothing.
const Opcao *procura(const std::vector<Opcao> *opcoes, const QString &nome) {
    if (opcoes)
        for (const Opcao &o : *opcoes)
            if (nome == QLatin1String(o.nome))
                return &o;
    return nullptr;
}
} // namespace

QString forma(const Opcao &o) {
    QString f = QStringLiteral("--") + QLatin1String(o.nome);
    if (o.valor)
        f += QLatin1Char(' ') + QString::fromUtf8(o.valor);
    return f;
}

Linha analisa(const QStringList &argumentos, const OpcoesDe &opcoesDe) {
    Linha l;
    // Once "--" is seen, every later argument, even "-h" or one starting with "-", is taken as the
    // command or a positional.
    bool soArgumentos = false;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        if (!soArgumentos && a == QLatin1String("--")) {
            soArgumentos = true;
            continue;
        }
        if (!soArgumentos && (a == QLatin1String("-h") || a == QLatin1String("--help"))) {
            l.ajuda = true;
            continue;
        }
        // A lone "-" counts as an argument, not an option.
        if (soArgumentos || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            // The first non-option names the command and must be known to opcoesDe (asked with no
            // positionals); later ones are positionals, so "AtivarSAT x y" gives comando
            // "AtivarSAT" and posicionais [x, y].
            if (!l.comando.isEmpty()) {
                l.posicionais << a;
            } else if (opcoesDe(a, {})) {
                l.comando = a;
            } else {
                throw ErroUso(QStringLiteral("operação desconhecida: %1").arg(a));
            }
            continue;
        }
        // Single-dash forms other than -h, such as "-v", are rejected.
        if (!a.startsWith(QLatin1String("--")))
            throw ErroUso(QStringLiteral("opção desconhecida: %1").arg(a), l.comando);
        QString nome = a.mid(2);
        std::optional<QString> valor;
        // Only the first "=" splits: "--assinatura=a=b" gives name "assinatura" and value "a=b";
        // "--json=" gives an empty value, which a flag then rejects.
        if (const qsizetype igual = nome.indexOf(QLatin1Char('=')); igual >= 0) {
            valor = nome.mid(igual + 1);
            nome.truncate(igual);
        }
        const Opcao *o = procura(&globais(), nome);
        if (!o && !l.comando.isEmpty())
            o = procura(opcoesDe(l.comando, l.posicionais), nome);
        if (!o)
            throw ErroUso(l.comando.isEmpty()
                              ? QStringLiteral("opção desconhecida antes da operação: --%1").arg(nome)
                              : QStringLiteral("opção desconhecida para %1: --%2").arg(l.comando, nome),
                          l.comando);
        if (!o->valor) {
            if (valor)
                throw ErroUso(QStringLiteral("a opção --%1 não recebe valor").arg(nome), l.comando);
            // A flag is stored with an empty value so that Linha::tem still finds it.
            valor = QString();
        } else if (!valor) {
            if (i + 1 >= argumentos.size())
                throw ErroUso(QStringLiteral("a opção --%1 precisa de um valor").arg(nome), l.comando);
            // The next argument is taken whatever it looks like, so "--codigo --json" stores
            // "--json" as the code.
            valor = argumentos.at(++i);
        }
        // Duplicates are found by name whichever form was used, so "--uf SP --uf=35" is caught
        // too.
        if (l.valores.contains(nome))
            throw ErroUso(QStringLiteral("a opção --%1 foi dada mais de uma vez").arg(nome), l.comando);
        l.valores.insert(nome, *valor);
    }
    return l;
}

} // namespace LinhaDeComando
