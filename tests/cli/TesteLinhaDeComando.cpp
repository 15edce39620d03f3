// The runner's command line: where options go, how values are written, and every way a line is refused.
#include "cli/LinhaDeComando.h"
#include "cli/QuiloraCli.h"
#include "comum/Impressao.h"

#include <gtest/gtest.h>

namespace {
// Parses with QuiloraCli::opcoesDe as the option table, so each case below is judged by the same
// per-operation options the runner is built with.
LinhaDeComando::Linha analisa(const QStringList &args) {
    return LinhaDeComando::analisa(args, QuiloraCli::opcoesDe);
}
} // namespace

// Each case gives the arguments and the whole expected Linha: the command as typed (letter case
// kept, so "consultarsat" stays lower case), the positionals, the option values keyed by the bare
// name without dashes, and whether help was asked. A flag such as --json maps to an empty string,
// as "--codigo=" does, so in valores an empty value and a flag look alike.
TEST(LinhaDeComando, OpcoesAntesEDepoisDaOperacao) {
    const struct {
        QStringList args;
        QString comando;
        QStringList posicionais;
        QHash<QString, QString> valores;
        bool ajuda;
    } casos[] = {
        {{"--acesso", "dll", "ConsultarSAT"}, "ConsultarSAT", {}, {{"acesso", "dll"}}, false},
        // Global options also after the operation, in either form; the name in any letter case.
        {{"consultarsat", "--acesso=integrador", "--json"},
         "consultarsat",
         {},
         {{"acesso", "integrador"}, {"json", ""}},
         false},
        {{"EnviarDadosVenda", "--arquivo", "a b.xml"},
         "EnviarDadosVenda",
         {},
         {{"arquivo", "a b.xml"}},
         false},
        // A value is taken as it comes, even one that looks like an option.
        {{"EnviarDadosVenda", "--arquivo", "--json"}, "EnviarDadosVenda", {}, {{"arquivo", "--json"}}, false},
        {{"EnviarDadosVenda", "--arquivo=x=y.xml"}, "EnviarDadosVenda", {}, {{"arquivo", "x=y.xml"}}, false},
        {{"--codigo=", "ConsultarSAT"}, "ConsultarSAT", {}, {{"codigo", ""}}, false},
        // After "--" everything is an argument.
        {{"validar", "--", "--help"}, "validar", {"--help"}, {}, false},
        {{"validar", "-", "--layout", "0.06"}, "validar", {"-"}, {{"layout", "0.06"}}, false},
        // A command that names an operation takes that operation's options.
        {{"analisar", "AtivarSAT", "--cnpj", "1", "--uf", "SP"},
         "analisar",
         {"AtivarSAT"},
         {{"cnpj", "1"}, {"uf", "SP"}},
         false},
        {{"AtivarSAT", "--help"}, "AtivarSAT", {}, {}, true},
        {{"-h"}, "", {}, {}, true},
        {{}, "", {}, {}, false},
    };
    // Every field is compared in every case, and the joined arguments go with each failure so the
    // failing line is named.
    for (const auto &c : casos) {
        const LinhaDeComando::Linha l = analisa(c.args);
        EXPECT_EQ(l.comando, c.comando) << c.args.join(' ').toStdString();
        EXPECT_EQ(l.posicionais, c.posicionais) << c.args.join(' ').toStdString();
        EXPECT_EQ(l.valores, c.valores) << c.args.join(' ').toStdString();
        EXPECT_EQ(l.ajuda, c.ajuda) << c.args.join(' ').toStdString();
    }
}

// Each line must throw ErroUso with exactly this message; one that parses is reported as accepted.
// The cases cover an unknown operation even when --help follows it, an option the operation lacks,
// an operation's option placed before the operation, a value missing at the end, a value given to
// a flag, and one option given twice in its two forms.
TEST(LinhaDeComando, LinhasRecusadas) {
    const struct {
        QStringList args;
        const char *motivo;
    } casos[] = {
        {{"Xyz"}, "operação desconhecida: Xyz"},
        {{"--json", "Xyz", "--help"}, "operação desconhecida: Xyz"},
        {{"analisar", "Xyz", "--cnpj", "1"}, "operação desconhecida: Xyz"},
        {{"ConsultarSAT", "-x"}, "opção desconhecida: -x"},
        {{"ConsultarSAT", "--cnpj", "1"}, "opção desconhecida para ConsultarSAT: --cnpj"},
        {{"--arquivo", "v.xml", "EnviarDadosVenda"}, "opção desconhecida antes da operação: --arquivo"},
        {{"EnviarDadosVenda", "--arquivo"}, "a opção --arquivo precisa de um valor"},
        {{"--json=sim", "ConsultarSAT"}, "a opção --json não recebe valor"},
        {{"--codigo", "a", "ConsultarSAT", "--codigo=b"}, "a opção --codigo foi dada mais de uma vez"},
    };
    // Only ErroUso is caught: any other exception leaves the loop and fails the test, so the kind
    // of error is checked as well as its text.
    for (const auto &c : casos) {
        try {
            analisa(c.args);
            ADD_FAILURE() << "aceita: " << c.args.join(' ').toStdString();
        } catch (const LinhaDeComando::ErroUso &e) {
            // Both sides are turned into QString from UTF-8 because the messages carry accented
            // characters.
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.motivo));
        }
    }
}
