#include "comum/Impressao.h"
#include "logic/Respostas.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
QStringList texto(const QList<QByteArray> &l) {
    QStringList s;
    for (const QByteArray &b : l)
        s << QString::fromUtf8(b);
    return s;
}
} // namespace

TEST(Respostas, ListaDeCampos) {
    const struct {
        const char *resposta;
        QStringList campos;
    } casos[] = {
        {"123456|06000|0000|Emitido com sucesso|", {"123456", "06000", "0000", "Emitido com sucesso"}},
        // Empty fields are dropped, so later fields move up.
        {"1||09000|||msg", {"1", "09000", "msg"}},
        {"a|b\r\nc\rd\ne", {"a", "b", "c", "d", "e"}},
        // A quote runs on across "|" and line breaks to the next same quote, and stays in the piece.
        {"1|diz \"a|b\" fim|2", {"1", "diz \"a|b\" fim", "2"}},
        {"1|it's|ok|'x", {"1", "it's|ok|'x"}},
        {"1|\"a'b|c\"|d", {"1", "\"a'b|c\"", "d"}},
        {"1|\"aberta|até o fim\r\n", {"1", "\"aberta|até o fim\r\n"}},
        {"", {}},
        {"|||", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(texto(Respostas::listaCampos(c.resposta)), c.campos);
        EXPECT_EQ(texto(Respostas::listaCampos(c.resposta, 2)), c.campos.mid(0, 2));
    }
}

TEST(Respostas, ListaDeLinhas) {
    const struct {
        const char *resposta;
        QStringList linhas;
    } casos[] = {
        {"1|06000|0000||Qk=|x", {"1", "06000", "0000", "", "Qk=", "x"}},
        // A final break adds no line; breaks inside a field cut it.
        {"a|b|", {"a", "b"}},
        {"a|QUJD\r\nREVG|c", {"a", "QUJD", "REVG", "c"}},
        {"a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}},
        // "|" becomes a line feed first, so CR "|" is a single break.
        {"a\r|b\r\r\nc|", {"a", "b", "", "c"}},
        {"||", {"", ""}},
        {"", {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.resposta);
        EXPECT_EQ(texto(Respostas::listaLinhas(c.resposta)), c.linhas);
        // Joining from any line without building the list gives the same text.
        for (qsizetype k = 0; k <= c.linhas.size() + 1; ++k)
            EXPECT_EQ(QString::fromUtf8(Respostas::linhasDesde(c.resposta, k)),
                      c.linhas.mid(k).join(QString()))
                << k;
    }
}

TEST(Respostas, Base64IgnoraForaDoAlfabeto) {
    EXPECT_EQ(Respostas::deBase64("PENGZT48L0NGZT4="), QByteArray("<CFe></CFe>"));
    EXPECT_EQ(Respostas::deBase64("PENG\r\nZT48L0\nNGZT4="), QByteArray("<CFe></CFe>"));
    EXPECT_EQ(Respostas::deBase64("PE*NG#ZT48L0NGZT4="), QByteArray("<CFe></CFe>"));
    EXPECT_EQ(Respostas::deBase64(""), QByteArray());
}

TEST(Respostas, QuebrasCRLF) {
    EXPECT_EQ(Respostas::comQuebrasCRLF("a\nb\r\nc\rd"), QByteArray("a\r\nb\r\nc\r\nd\r\n"));
    EXPECT_EQ(Respostas::comQuebrasCRLF("a\n\nb\n"), QByteArray("a\r\n\r\nb\r\n"));
    EXPECT_EQ(Respostas::comQuebrasCRLF(""), QByteArray());
    EXPECT_EQ(Respostas::comQuebrasCRLF("\xC3\xA7"), QByteArray("\xC3\xA7\r\n"));
}
