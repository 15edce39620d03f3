#include "Impressao.h"
#include "Texto.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(Texto, RespostaDecodificadaComoUtf8ComSubstituicao) {
    EXPECT_EQ(Texto::paraExibicao("a\xC3\xA7\xC3\xA3o"), QStringLiteral("ação"));
    // A Latin-1 byte is not UTF-8: shown as U+FFFD, and the text goes on.
    EXPECT_EQ(Texto::paraExibicao("a\xE7z"), QString::fromUtf16(u"a\uFFFDz"));
    EXPECT_EQ(Texto::paraExibicao(QByteArray("\xFF\xFE", 2)), QString::fromUtf16(u"\uFFFD\uFFFD"));
}

TEST(Texto, EntradaDoUsuarioViraBytesDoSistema) {
    EXPECT_EQ(Texto::paraBytes(QStringLiteral("código")), QByteArray("c\xC3\xB3"
                                                                     "digo"));
    EXPECT_EQ(Texto::paraExibicao(Texto::paraBytes(QStringLiteral("ç<&>"))), QStringLiteral("ç<&>"));
}

TEST(Texto, AparaBrancosEControlesNasPontas) {
    EXPECT_EQ(Texto::aparado(QStringLiteral(" \t\r\n\x01 abc d \x1f\x7f")), QStringLiteral("abc d \x1f\x7f"));
    EXPECT_EQ(Texto::aparado(QStringLiteral("\x02\x03")), QString());
    // A no-break space is not a blank here.
    EXPECT_EQ(Texto::aparado(QString::fromUtf16(u"\u00A0x ")), QString::fromUtf16(u"\u00A0x"));
}

TEST(Texto, InteiroNaRegraDoConsole) {
    const struct {
        const char *texto;
        std::optional<int> valor;
    } casos[] = {
        {"123", 123},
        {"  42", 42},
        {"-7", -7},
        {"+7", 7},
        {"$1F", 31},
        {"x1f", 31},
        {"0X10", 16},
        {"-$10", -16},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"12 ", std::nullopt},
        {"\t12", std::nullopt},
        {"1a", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"+-1", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Texto::inteiro(QString::fromLatin1(c.texto)), c.valor);
    }
}

TEST(Texto, LinhasLongasCortadasSoParaOMemo) {
    const QString curta = QString(65536, QLatin1Char('a'));
    EXPECT_EQ(Texto::paraMemo("x\n" + curta + "\ny"), "x\n" + curta + "\ny");
    // A longer line goes in pieces of 1,024 characters; the other lines and every character stay.
    const QString longa = QString(1024 * 70 + 5, QLatin1Char('b'));
    const QStringList l = Texto::paraMemo("x\n" + longa + "\n\ny").split(QLatin1Char('\n'));
    ASSERT_EQ(l.size(), 2 + 71 + 1);
    EXPECT_EQ(l.first(), "x");
    EXPECT_EQ(l[1].size(), 1024);
    EXPECT_EQ(l[71], QString(5, QLatin1Char('b')));
    EXPECT_EQ(l[72], "");
    EXPECT_EQ(l.last(), "y");
    EXPECT_EQ(l.mid(1, 71).join(QString()), longa);
    EXPECT_EQ(Texto::paraMemo(longa).split(QLatin1Char('\n')).size(), 71);
}

TEST(Texto, QuebrasDentroDeUmaLinhaDoMemo) {
    const QChar s = QChar::LineSeparator;
    const struct {
        const char *texto;
        QString linha;
    } casos[] = {
        {"sem quebra", "sem quebra"},
        {"a\n\rb", QString("a") + s + "b"}, // LF CR, as the Integrador client's own failure text
        {"a\r\nb", QString("a") + s + "b"},
        {"a\rb\nc", QString("a") + s + "b" + s + "c"},
        {"a\n\nb", QString("a") + s + s + "b"}, // two breaks stay two
        {"a\r\n\r\nb", QString("a") + s + s + "b"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Texto::umaLinha(QString::fromLatin1(c.texto)), c.linha) << c.texto;
}
