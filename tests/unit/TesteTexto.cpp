#include "comum/Impressao.h"
#include "logic/Texto.h"

#include <gtest/gtest.h>

TEST(Texto, RespostaDecodificadaComoUtf8ComSubstituicao) {
    EXPECT_EQ(Texto::paraExibicao("a\xC3\xA7\xC3\xA3o"), QStringLiteral("ação"));
    // A Latin-1 byte is not UTF-8: shown as U+FFFD, and the text goes on.
    EXPECT_EQ(Texto::paraExibicao("a\xE7z"), QString::fromUtf16(u"a\uFFFDz"));
    EXPECT_EQ(Texto::paraExibicao(QByteArray("\xFF\xFE", 2)), QString::fromUtf16(u"\uFFFD\uFFFD"));
}

TEST(Texto, EntradaDoUsuarioViraBytesDoSistema) {
    // The system's text: UTF-8 here, the ANSI code page (Windows-1252 in Brazil) on Windows.
#ifdef Q_OS_WIN
    EXPECT_EQ(Texto::paraBytes(QStringLiteral("código")), QByteArray("c\xF3"
                                                                     "digo"));
#else
    EXPECT_EQ(Texto::paraBytes(QStringLiteral("código")), QByteArray("c\xC3\xB3"
                                                                     "digo"));
#endif
    EXPECT_EQ(Texto::deBytes(Texto::paraBytes(QStringLiteral("ç<&>"))), QStringLiteral("ç<&>"));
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

TEST(Texto, LinhasLongasCortadasParaOMemo) {
    const qsizetype n = Texto::LinhaMaximaMemo;
    EXPECT_EQ(Texto::paraMemo(QString(n, 'a')), QString(n, 'a'));
    EXPECT_EQ(Texto::paraMemo(QString(2 * n + 1, 'a')),
              QString(n, 'a') + '\n' + QString(n, 'a') + '\n' + QString(1, 'a'));
    // Short lines around a long one stay as they are; a character outside the BMP is not cut in two.
    const QString longa = QString(n - 1, 'b') + QString::fromUtf16(u"\U0001F600") + "c";
    EXPECT_EQ(Texto::paraMemo("x\r\n" + longa + "\ny"),
              "x\r\n" + QString(n - 1, 'b') + QString::fromUtf16(u"\U0001F600") + "\nc\ny");
}
