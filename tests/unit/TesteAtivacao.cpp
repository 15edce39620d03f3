#include "comum/Impressao.h"
#include "logic/Ativacao.h"

#include <gtest/gtest.h>

TEST(Ativacao, DigitosDoCNPJMascarado) {
    EXPECT_EQ(Ativacao::digitosCNPJ("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(Ativacao::digitosCNPJ("11.2../-"), "112");
    EXPECT_EQ(Ativacao::digitosCNPJ("../-"), "");
    // Digits of other scripts are not CNPJ digits.
    EXPECT_EQ(Ativacao::digitosCNPJ(QString::fromUtf16(u"1\u0663.2")), "12");
}

TEST(Ativacao, AssinaturaEmUmaLinha) {
    EXPECT_EQ(Ativacao::semQuebrasDeLinha("abc\r\ndef\nghi"), "abcdefghi");
    // Nothing else is trimmed or changed.
    EXPECT_EQ(Ativacao::semQuebrasDeLinha(" a \r b\t"), " a \r b\t");
    EXPECT_EQ(Ativacao::semQuebrasDeLinha("\r\n\r\n"), "");
}
