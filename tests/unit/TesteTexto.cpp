#include "Texto.h"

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
