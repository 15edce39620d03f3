// The inputs made into a call, and the reply's verdict: what the window and the command-line runner share.
#include "access/Decodificacao.h"
#include "access/Entradas.h"
#include "comum/Impressao.h"

#include <gtest/gtest.h>

using Catalogo::porPagina;

// trocarCodigo trims the codes, turns the confirmation flag true into option 2, and builds four
// arguments. mostrar writes the call as one line. Given an identifier, it adds a heading and the
// Integrador preview after it.
TEST(Entradas, MostrarComSegredosMascarados) {
    const auto &op = porPagina(6);
    const Entradas::Comando c = Entradas::trocarCodigo(" atual123 ", true, "novo4567", " novo4567\t");
    ASSERT_EQ(c.argumentos.size(), 4u);
    EXPECT_EQ(c.argumentos[0].texto, "atual123");
    EXPECT_EQ(c.argumentos[1].numero, 2);
    EXPECT_EQ(c.argumentos[3].texto, "novo4567");
    // With std::nullopt as the identifier only the call line is produced, with no preview.
    const QStringList janela = Entradas::mostrar(op, "000042", c, std::nullopt);
    EXPECT_EQ(janela, QStringList{"TrocarCodigoDeAtivacao(000042,atual123,2,novo4567,novo4567)"});
    // An echo of the call hides the three codes, in the command text and in the preview alike.
    const QStringList eco = Entradas::mostrar(op, "000042", Entradas::mascarado(op, c), "12345678");
    EXPECT_EQ(eco.first(), "TrocarCodigoDeAtivacao(000042,********,2,********,********)");
    EXPECT_EQ(eco.mid(1, 3),
              (QStringList{"", "------------  XML Integrador  ------------------------------", ""}));
    const QString previa = eco.mid(4).join('\n');
    // The identifier is still shown in the preview; only the codes are masked.
    EXPECT_TRUE(previa.contains("<Valor>12345678</Valor>"));
    EXPECT_FALSE(previa.contains("atual123") || previa.contains("novo4567")) << previa.toStdString();
    // The masked arguments keep none of the original digits, so no code leaks through them.
    for (const Argumento &a : Entradas::mascarado(op, c).argumentos)
        EXPECT_FALSE(a.texto.contains("123") || a.texto.contains("4567"));
}

// A session that is not an integer yields an error quoting the raw text, while valores keeps it
// trimmed. A trailing blank and the empty text fail too. ' 0x1F' is accepted as 31, so a leading
// blank and a hex prefix pass.
TEST(Entradas, SessaoQueNaoEhNumero) {
    for (const char *sessao : {"123 ", "abc", ""}) {
        const Entradas::Comando c = Entradas::consultarNumeroSessao("codigo123", sessao);
        EXPECT_EQ(c.erro,
                  QStringLiteral("Sessão a Consultar: \"%1\" não é um número inteiro válido.").arg(sessao));
        EXPECT_EQ(c.valores.last(), QString::fromLatin1(sessao).trimmed());
    }
    const Entradas::Comando c = Entradas::consultarNumeroSessao("codigo123", " 0x1F");
    EXPECT_TRUE(c.erro.isEmpty());
    ASSERT_EQ(c.argumentos.size(), 2u);
    EXPECT_EQ(c.argumentos[1].numero, 31);
}

// sucesso reads the reply's code for the operation on that page. Page 10 counts a stored reply of
// any operation as success, even 06010, as well as 11000, but not 11003 or 11001. Text that is not
// a reply, or empty, is never success.
TEST(Decodificacao, CodigoDeSucesso) {
    const struct {
        int pagina;
        QByteArray resposta;
        bool sucesso;
    } casos[] = {
        {0, "000001|08000|SAT em operação||", true},
        {0, "000001|08098|SAT em processamento. Tente novamente.||", false},
        {8, "000001|06000|0000|Emitido com sucesso|||", true},
        {8, "000001|06010|1454|Erro de validação|||", false},
        {2, "000001|04003|SAT já ativado||", false},
        // ConsultarNumeroSessao answers with the reply kept for that session, of whatever operation.
        {10, "000007|06000|0000|Emitido com sucesso|||", true},
        {10, "000007|06010|1454|Erro de validação|||", true},
        {10, "000001|11000|||", true},
        {10, "000001|11003|Sessão não existe||", false},
        {10, "000001|11001|Código de ativação inválido||", false},
        {0, "Diretórios do Integrador não estão presentes.", false},
        {0, "", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Decodificacao::sucesso(porPagina(c.pagina), c.resposta), c.sucesso)
            << c.resposta.toStdString();
}
