/*
 * Runs the command-line program: roda parses the arguments, then prints help, runs a device
 * operation or hands over to an extra command, and turns every exception into an exit code and a
 * message on standard error. For a device operation, operacao settles the access mode, library,
 * folders and session from the options and the .ini, prepares the inputs, makes the call with
 * Ctrl-C handled, and prints the result as text or as JSON. opcoesDe is the lookup the parser uses
 * for both kinds of command, and desenha reports, from the same parse, whether an extra command
 * draws.
 */
#include "cli/QuiloraCli.h"

#include "access/Geradores.h"
#include "access/PerfilIni.h"
#include "access/Plataforma.h"
#include "access/UIntegrador.h"
#include "cli/Apresentacao.h"
#include "cli/ComandosExtras.h"
#include "cli/Execucao.h"
#include "cli/OperacoesCli.h"
#include "logic/Contagem.h"
#include "logic/Texto.h"

#include <QDir>
#include <QRegularExpression>

#ifdef Q_OS_WIN
#include <io.h>
// Maps the POSIX names to the Windows CRT ones so the terminal check in operacao compiles on both.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace QuiloraCli {

namespace {
using LinhaDeComando::ErroUso;
using LinhaDeComando::Linha;
using LinhaDeComando::Opcao;
using OperacoesCli::Falha;

const QString UsoGeral = QStringLiteral("Uso: quilora-cli [opções globais] OPERAÇÃO [opções]");

void erro(const QString &mensagem) {
    Apresentacao::escreve(stderr, QStringLiteral("quilora-cli: ") + mensagem + QLatin1Char('\n'));
}

// A usage error: its reason and the usage line (the operation's, when it is known).
int erroDeUso(const QString &mensagem, const OperacoesCli::Operacao *op) {
    // The reason first, then the usage line; returning Uso lets callers return the exit code
    // directly.
    erro(mensagem);
    Apresentacao::escreve(stderr, (op ? QStringLiteral("Uso: ") + OperacoesCli::linhaDeUso(*op) : UsoGeral) +
                                      QStringLiteral("\nVeja quilora-cli --help.\n"));
    return OperacoesCli::Uso;
}

QString tabela(const std::vector<Opcao> &opcoes) {
    QString t;
    for (const Opcao &o : opcoes)
        t += QStringLiteral("  %1  %2\n").arg(LinhaDeComando::forma(o), -28).arg(QString::fromUtf8(o.ajuda));
    return t;
}

QString ajudaGeral() {
    QString t =
        QStringLiteral("As operações do módulo fiscal pela linha de comando, pelo mesmo acesso que a janela "
                       "do QuiloraVoda usa.\n\n") +
        UsoGeral + QLatin1Char('\n');
    for (const auto &c : ComandosExtras::comandos())
        t += QStringLiteral("     quilora-cli [opções globais] %1 %2\n")
                 .arg(QLatin1String(c.nome), QString::fromUtf8(c.uso));
    t += QStringLiteral("\nOpções globais:\n") + tabela(LinhaDeComando::globais()) +
         QStringLiteral("  %1  %2\n")
             .arg(QStringLiteral("-h, --help"), -28)
             .arg(QStringLiteral("esta ajuda; depois de uma operação, a ajuda dela"));
    t += QStringLiteral("\nOperações (o nome em maiúsculas ou minúsculas):\n");
    // The two leading spaces are trimmed away with any trailing space from an empty usage text,
    // then two are put back, so each line is indented by two spaces.
    for (const auto &o : OperacoesCli::operacoes())
        t += (QStringLiteral("  ") + QLatin1String(o.catalogo->nome) + QLatin1Char(' ') +
              QString::fromUtf8(o.uso))
                 .trimmed()
                 .prepend(QStringLiteral("  ")) +
             QLatin1Char('\n');
    t += QStringLiteral("\nComandos:\n");
    for (const auto &c : ComandosExtras::comandos())
        t += QStringLiteral("  %1  %2\n").arg(QLatin1String(c.nome), -10).arg(QString::fromUtf8(c.resumo));
    t += QStringLiteral(
        "\nCódigos de saída:\n"
        "  0  a resposta traz o código de sucesso da operação (validar: válido; analisar: Análise OK.)\n"
        "  1  o equipamento respondeu com outro código (validar, analisar: o que foi achado)\n"
        "  2  erro de uso: operação ou opção desconhecida, opção que falta, número inválido\n"
        "  3  o equipamento não pôde ser alcançado: biblioteca ausente ou que não carrega, função ausente,\n"
        "     pasta do Integrador ausente ou sem permissão, tempo esgotado, resposta de ocupado, Ctrl-C\n"
        "  4  um arquivo de entrada não pôde ser lido ou um arquivo de saída não pôde ser gravado\n"
        "\nextrato: saída 0 com o arquivo gravado, 1 quando o documento não é um CF-e ou CFeCanc devolvido\n"
        "pelo equipamento (ou o CF-e de --cfe não é o cancelado), 4 quando um arquivo não pôde ser lido ou\n"
        "gravado.\n");
    return t;
}

QString ajudaOperacao(const OperacoesCli::Operacao &o) {
    const Catalogo::Operacao &op = *o.catalogo;
    // The header lines are joined, runs of whitespace collapsed, and a leading "Header:" label
    // dropped.
    QString prototipo = op.cabecalho.join(QLatin1Char(' ')).simplified();
    prototipo.remove(QRegularExpression(QStringLiteral("^Header:\\s*")));
    QString t = QStringLiteral("Uso: ") + OperacoesCli::linhaDeUso(o) + QStringLiteral("\n\n") + prototipo +
                QLatin1Char('\n');
    if (!o.opcoes.empty())
        t += QStringLiteral("\nOpções:\n") + tabela(o.opcoes);
    if (OperacoesCli::pedeCodigo(op))
        t += QStringLiteral("\nO código de ativação vem de --codigo ou da variável QUILORA_CODIGO; ele nunca "
                            "aparece na saída (********).\n");
    t += QStringLiteral("\nIntegrador: método %1, resposta aguardada por até %2.\n")
             .arg(QLatin1String(op.metodo), Contagem::duracao(UIntegrador::tempoEspera(op).count()));
    // An operation without a success code (the session query) succeeds with the stored reply of
    // the session asked about.
    if (op.codigoSucesso)
        t += QStringLiteral("Sucesso (saída 0): código %1.\n").arg(QLatin1String(op.codigoSucesso));
    else
        t += QStringLiteral("Sucesso (saída 0): a resposta guardada da sessão consultada.\n");
    if (o.analisa)
        t += QStringLiteral("A análise da página: quilora-cli analisar %1 [opções].\n")
                 .arg(QLatin1String(op.nome));
    return t;
}

QString ajudaComando(const ComandosExtras::Comando &c) {
    QString t = QStringLiteral("Uso: quilora-cli [opções globais] %1 %2\n\n%3\n")
                    .arg(QLatin1String(c.nome), QString::fromUtf8(c.uso), QString::fromUtf8(c.resumo));
    if (const auto *o = c.opcoes({}); o && !o->empty())
        t += QStringLiteral("\nOpções:\n") + tabela(*o);
    return t;
}

// --acesso, else ACESSO of the .ini the window writes.
bool acessoIntegrador(const Linha &l) {
    // The option is matched in any case, while the .ini value must be exactly DLL or INTEGRADOR.
    if (l.tem("acesso")) {
        const QString v = l.valor("acesso");
        if (v.compare(QLatin1String("dll"), Qt::CaseInsensitive) == 0)
            return false;
        if (v.compare(QLatin1String("integrador"), Qt::CaseInsensitive) == 0)
            return true;
        throw ErroUso(QStringLiteral("--acesso: \"%1\" não é dll nem integrador").arg(v));
    }
    const QString ini = Plataforma::arquivoIni();
    const QString acesso = PerfilIni::le(ini, "DEFAULT", "ACESSO");
    if (acesso == QLatin1String("DLL"))
        return false;
    if (acesso == QLatin1String("INTEGRADOR"))
        return true;
    // There is no default: without the option and without a known ACESSO in the .ini, the run
    // stops with a usage error.
    throw ErroUso(
        QStringLiteral("o modo de acesso não foi escolhido: use --acesso dll|integrador, ou ACESSO=DLL "
                       "ou ACESSO=INTEGRADOR na seção [DEFAULT] de %1")
            .arg(QDir::toNativeSeparators(ini)));
}

QString sessao(const Linha &l) {
    if (!l.tem("sessao"))
        return Geradores::geranumsessao();
    const QString v = l.valor("sessao");
    static const QRegularExpression seis(QStringLiteral("^[0-9]{1,6}$"));
    // One to six digits and not zero, so "000" is refused; "42" becomes "000042".
    if (!seis.match(v).hasMatch() || v.toInt() == 0)
        throw ErroUso(QStringLiteral("--sessao: \"%1\" não é um número de sessão (1 a 999999)").arg(v));
    return QStringLiteral("%1").arg(v.toInt(), 6, 10, QLatin1Char('0'));
}

QString pastaDados(const Linha &l) {
    // A relative --pasta is resolved against the current folder.
    return QDir(l.tem("pasta") ? l.valor("pasta") : QDir::currentPath()).absolutePath();
}

QString codigo(const Linha &l) {
    return l.tem("codigo") ? l.valor("codigo") : qEnvironmentVariable("QUILORA_CODIGO");
}

int operacao(const Linha &l, const OperacoesCli::Operacao &o) {
    // Device operations take no positional arguments; the first extra one is named in the error.
    if (!l.posicionais.isEmpty())
        throw Falha(OperacoesCli::Uso, QStringLiteral("argumento inesperado: %1").arg(l.posicionais.first()));
    const Catalogo::Operacao &op = *o.catalogo;
    const bool json = l.tem("json");
    Execucao::Ambiente a;
    a.integrador = acessoIntegrador(l);
    a.biblioteca =
        l.tem("biblioteca") ? l.valor("biblioteca") : Plataforma::pastaPrograma() + Plataforma::nomeDriver();
    a.pastaIntegrador = l.tem("pasta-integrador") ? QDir::cleanPath(l.valor("pasta-integrador"))
                                                  : Plataforma::pastaIntegrador(Plataforma::arquivoIni());
    a.pastaDados = pastaDados(l);
    a.sessao = sessao(l);
    // The countdown is only drawn when standard error is a terminal; redirected, it stays off.
    a.contagem = isatty(fileno(stderr)) != 0;
    // Installed before the preparer runs and kept until operacao returns, so Ctrl-C is handled
    // during the call as well.
    const Execucao::Interrupcao ctrlC;
    const OperacoesCli::Entrada e{l, codigo(l), a.pastaDados};
    // Checked after the access mode and session are settled, so a bad --acesso or --sessao is
    // reported before a missing code.
    if (OperacoesCli::pedeCodigo(op) && Texto::aparado(e.codigo).isEmpty())
        throw Falha(
            OperacoesCli::Uso,
            QStringLiteral("informe o código de ativação com --codigo ou na variável QUILORA_CODIGO"));
    const OperacoesCli::Preparo p = o.prepara(e);
    for (const QString &aviso : p.avisos)
        Apresentacao::escreve(stderr, aviso + QLatin1Char('\n'));
    // The masked inputs are printed just before the call, and only in text mode, so with --json
    // standard output holds only the object.
    const Execucao::Relatorio r = Execucao::executa(a, op, p, [&](const QStringList &mostrado) {
        if (!json)
            Apresentacao::escreve(stdout, mostrado.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    });
    if (!r.semHistorico.isEmpty())
        Apresentacao::escreve(stderr, QStringLiteral("Sem histórico de chamadas: ") + r.semHistorico +
                                          QLatin1Char('\n'));
    // The result is printed even when the call went wrong; the error text then goes to standard
    // error, and the exit code comes from the report.
    Apresentacao::escreve(stdout, json ? QString::fromUtf8(Apresentacao::json(op, a, r))
                                       : Apresentacao::texto(r, a.integrador));
    if (!r.erro.isEmpty())
        erro(r.erro);
    return r.saida;
}
} // namespace

const std::vector<Opcao> *opcoesDe(const QString &comando, const QStringList &posicionais) {
    // Device operations are looked up before extra commands, so a name both share resolves to the
    // operation.
    if (const auto *op = OperacoesCli::procura(comando))
        return &op->opcoes;
    if (const auto *c = ComandosExtras::procura(comando))
        return c->opcoes(posicionais);
    return nullptr;
}

bool desenha(const QStringList &argumentos) {
    try {
        const Linha l = LinhaDeComando::analisa(argumentos, opcoesDe);
        const ComandosExtras::Comando *c = ComandosExtras::procura(l.comando);
        // A line that does not parse, or one asking for help, never draws.
        return c && c->desenha && !l.ajuda;
    } catch (const ErroUso &) {
        return false;
    }
}

int roda(const QStringList &argumentos) {
    // Declared before the try so the usage-error handler can show this operation's usage line.
    const OperacoesCli::Operacao *op = nullptr;
    try {
        const Linha l = LinhaDeComando::analisa(argumentos, opcoesDe);
        op = OperacoesCli::procura(l.comando);
        const ComandosExtras::Comando *extra = op ? nullptr : ComandosExtras::procura(l.comando);
        if (l.ajuda) {
            Apresentacao::escreve(stdout, op      ? ajudaOperacao(*op)
                                          : extra ? ajudaComando(*extra)
                                                  : ajudaGeral());
            return OperacoesCli::Sucesso;
        }
        if (op)
            return operacao(l, *op);
        if (extra)
            return extra->executa({l, l.tem("json"), codigo(l), pastaDados(l)});
        throw ErroUso(QStringLiteral("falta a operação"));
    } catch (const ErroUso &e) {
        // When the error came before the operation was known, the usage line is that of the
        // command named in the error, if it is an operation.
        return erroDeUso(QString::fromStdString(e.what()), op ? op : OperacoesCli::procura(e.comando));
    } catch (const Falha &f) {
        // A Falha carrying Uso is shown like a parse error, with the usage line.
        if (f.saida == OperacoesCli::Uso)
            return erroDeUso(QString::fromStdString(f.what()), op);
        erro(QString::fromStdString(f.what()));
        return f.saida;
    } catch (const std::exception &e) {
        erro(QString::fromStdString(e.what()));
        // Any other exception is counted as the device not being reached, exit code 3.
        return OperacoesCli::SemEquipamento;
    }
}

} // namespace QuiloraCli
