/*
 * Tests the helpers that turn typed activation input into values: CNPJ digits pulled out of a
 * masked text, a signature joined onto one line, a CNPJ given on the command line, and a
 * federative unit found by abbreviation or code. Each helper is a free function called on its own,
 * with no shared state.
 */
#include "comum/Impressao.h"
#include "logic/Ativacao.h"

#include <gtest/gtest.h>

// Only ASCII 0–9 are kept and the length is never checked, so "11.2../-" gives "112".
TEST(Ativacao, DigitosDoCNPJMascarado) {
    EXPECT_EQ(Ativacao::digitosCNPJ("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(Ativacao::digitosCNPJ("11.2../-"), "112");
    EXPECT_EQ(Ativacao::digitosCNPJ("../-"), "");
    // Digits of other scripts are not CNPJ digits.
    EXPECT_EQ(Ativacao::digitosCNPJ(QString::fromUtf16(u"1\u0663.2")), "12");
}

// CR LF pairs and bare LF are removed, but a lone CR stays.
TEST(Ativacao, AssinaturaEmUmaLinha) {
    EXPECT_EQ(Ativacao::semQuebrasDeLinha("abc\r\ndef\nghi"), "abcdefghi");
    // Nothing else is trimmed or changed.
    EXPECT_EQ(Ativacao::semQuebrasDeLinha(" a \r b\t"), " a \r b\t");
    EXPECT_EQ(Ativacao::semQuebrasDeLinha("\r\n\r\n"), "");
}

// The text is trimmed, then accepted only as 14 plain digits or in the dotted mask; blank
// separators are refused.
TEST(Ativacao, CNPJEscritoNaLinhaDeComando) {
    const struct {
        const char *texto;
        const char *digitos; // nullptr: refused
    } casos[] = {
        {"11222333000181", "11222333000181"},
        {"11.222.333/0001-81", "11222333000181"},
        {" 11.222.333/0001-81\n", "11222333000181"},
        {"11.222.333/0001-8A", nullptr},
        {"ABCDEFGHIJKLMN", nullptr},
        {"11 222 333 0001 81", nullptr},
        {"1122233300018", nullptr},
        {"112223330001811", nullptr},
        {"", nullptr},
    };
    for (const auto &c : casos) {
        const auto d = Ativacao::cnpjEscrito(QString::fromUtf8(c.texto));
        if (c.digitos)
            EXPECT_EQ(d, QString::fromLatin1(c.digitos)) << c.texto;
        else
            EXPECT_FALSE(d) << c.texto;
    }
    // Digits of other scripts are not CNPJ digits.
    EXPECT_FALSE(Ativacao::cnpjEscrito(QString::fromUtf16(u"1122233300018\u0661")));
}

// posicaoUF returns an index into unidadesFederativas, or -1 when nothing matches.
TEST(Ativacao, UFPorSiglaOuCodigo) {
    const auto &ufs = Ativacao::unidadesFederativas();
    auto codigo = [&](const char *t) {
        const int p = Ativacao::posicaoUF(QString::fromUtf8(t));
        return p < 0 ? -1 : ufs[size_t(p)].codigo;
    };
    EXPECT_EQ(codigo("SP"), 35);
    EXPECT_EQ(codigo("sp"), 35);
    EXPECT_EQ(codigo(" 35 "), 35);
    EXPECT_EQ(codigo("ce"), 23);
    EXPECT_EQ(codigo("AC"), 12);
    EXPECT_EQ(codigo("TO"), 17);
    EXPECT_EQ(codigo("12"), 12);
    // A code must match exactly once trimmed, so "035" fails where "35" passes.
    for (const char *t : {"", "XX", "São Paulo", "99", "035", "3 5", "S P"})
        EXPECT_EQ(Ativacao::posicaoUF(QString::fromUtf8(t)), -1) << t;
}
