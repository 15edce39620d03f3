// Values written the Brazilian way, and what is left as it is.
#include "comum/Impressao.h"
#include "logic/FormatoBR.h"

#include <gtest/gtest.h>

TEST(FormatoBR, DecimaisComVirgulaEMilhares) {
    const struct {
        const char *texto;
        int casas;
        const char *esperado;
    } casos[] = {
        {"1234.56", 2, "1.234,56"},
        {"1234567.5", 2, "1.234.567,50"},
        {"5", 2, "5,00"},
        {"0.00", 2, "0,00"},
        {"000123.40", 2, "123,40"},
        {"999.99", 2, "999,99"},
        {"1000", 2, "1.000,00"},
        {"-12.5", 2, "-12,50"},
        {"1.255", 2, "1,255"}, // a unit price's third place stays
        {"2.590", 2, "2,59"},  // and goes when it is zero
        {"2.0000", 0, "2"},    // quantities: no places when whole
        {"1.5000", 0, "1,5"},
        {"12345.0010", 0, "12.345,001"},
        {"", 2, ""}, // not a number: as it is
        {"1,5", 2, "1,5"},
        {"12a", 2, "12a"},
        {".5", 2, ".5"},
        {"1.", 2, "1."},
        {"-", 2, "-"},
    };
    // decimal keeps the given number of places as a minimum. A third place is kept when nonzero
    // ("1.255" → "1,255") and dropped when zero ("2.590" → "2,59"). Leading zeros go, and
    // thousands get dots. Anything other than an optional '-', digits, and an optional dot with
    // digits on both sides comes back unchanged, such as ".5", "1." or "1,5".
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(FormatoBR::decimal(QString::fromLatin1(c.texto), c.casas), QString::fromLatin1(c.esperado));
    }
}

// Each mask needs exactly its length in digits, or the input comes back as it is. The IE mask also
// depends on the state code: 12 digits for 35 and 9 digits for 23.
TEST(FormatoBR, MascarasSoComOTamanhoCerto) {
    EXPECT_EQ(FormatoBR::cnpj(u"11222333000181"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatoBR::cpf(u"11144477735"), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(FormatoBR::cpfOuCnpj(u"11144477735"), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(FormatoBR::cpfOuCnpj(u"11222333000181"), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(FormatoBR::cep(u"60000000"), QStringLiteral("60000-000"));
    EXPECT_EQ(FormatoBR::serie(u"900004019"), QStringLiteral("900.004.019"));
    EXPECT_EQ(FormatoBR::ie(u"111222333444", 35), QStringLiteral("111.222.333.444"));
    EXPECT_EQ(FormatoBR::ie(u"061234567", 23), QStringLiteral("06.123456-7"));
    // Another state, another length or something that is not digits: untouched.
    EXPECT_EQ(FormatoBR::ie(u"061234567", 41), QStringLiteral("061234567"));
    EXPECT_EQ(FormatoBR::ie(u"ISENTO", 35), QStringLiteral("ISENTO"));
    EXPECT_EQ(FormatoBR::cnpj(u"1122233300018"), QStringLiteral("1122233300018"));
    EXPECT_EQ(FormatoBR::cpf(u"111.444.777-35"), QStringLiteral("111.444.777-35"));
    EXPECT_EQ(FormatoBR::cep(u""), QString());
}

// The date and time are formatted only with 8 and 6 digits. Otherwise they are joined with a
// space, and an empty pair gives an empty string. chaveEmGrupos puts all 11 groups on one line by
// default; with a limit of 6 it gives 6 + 5.
TEST(FormatoBR, DataHoraEChaveEmGrupos) {
    EXPECT_EQ(FormatoBR::dataHora(u"20251213", u"024402"), QStringLiteral("13/12/2025 - 02:44:02"));
    EXPECT_EQ(FormatoBR::dataHora(u"2025121", u"024402"), QStringLiteral("2025121 024402"));
    EXPECT_EQ(FormatoBR::dataHora(u"", u""), QString());

    const QString chave = QStringLiteral("35251211222333000181599000040190001233456781");
    EXPECT_EQ(FormatoBR::chaveEmGrupos(chave),
              QStringList{"3525  1211  2223  3300  0181  5990  0004  0190  0012  3345  6781"});
    EXPECT_EQ(FormatoBR::chaveEmGrupos(chave, 6),
              (QStringList{"3525  1211  2223  3300  0181  5990", "0004  0190  0012  3345  6781"}));
}
