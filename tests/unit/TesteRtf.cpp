/*
 * Checks LeitorRtf::carrega on RTF and plain-text input by reading the result back from a
 * QTextDocument. The helper le returns the plain text, so the first test compares escapes, skipped
 * destinations and malformed input as text. formatoDe returns the format of one character, so the
 * second test checks bold, italic, underline, size and colour word by word. The last test feeds
 * bytes that are not RTF and checks how they are decoded.
 */
#include "app/LeitorRtf.h"

#include "comum/Impressao.h"
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {
QString le(const QByteArray &d) {
    QTextDocument doc;
    LeitorRtf::carrega(&doc, d);
    return doc.toPlainText();
}
// Assumes the snippet is in the document. QTextCursor::charFormat reports the character before the
// cursor, so a position one past the match start gives the snippet's own first character, not the
// space before it.
QTextCharFormat formatoDe(QTextDocument &doc, const QString &trecho) {
    QTextCursor c = doc.find(trecho);
    QTextCursor x(&doc);
    x.setPosition(c.selectionStart() + 1);
    return x.charFormat();
}
} // namespace

TEST(LeitorRtf, TextoEscapesEDestinosIgnorados) {
    struct {
        QByteArray rtf;
        QString texto;
    } casos[] = {
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}Ol\\'e1 mundo\\par linha 2}",
         QStringLiteral("Olá mundo\nlinha 2")},
        {"{\\rtf1 a\\u8364?b\\uc2\\u8364xyc}", QString::fromUtf16(u"a\u20ACb\u20ACc")},
        {"{\\rtf1 {\\*\\generator Writer;}{\\info{\\title x}}vis\\'edvel}", QStringLiteral("visível")},
        {"{\\rtf1 {\\pict\\pngblip 89504e47}a\\line b\\tab c \\{x\\}}", QStringLiteral("a\nb\tc {x}")},
        {"{\\rtf1 \\'80 \\'9c}", QString::fromUtf16(u"\u20AC \u0153")},
        // Malformed: unbalanced groups, a cut escape, an absurd number. What was read stays.
        {"{\\rtf1 come\\'c3\\'a7o {\\b sem fim", QStringLiteral("comeÃ§o sem fim")},
        {"{\\rtf1 x\\fs99999999999999999 y\\'", QStringLiteral("xy")},
    };
    for (const auto &c : casos)
        EXPECT_EQ(le(c.rtf), c.texto) << c.rtf.toStdString();
}

TEST(LeitorRtf, FormatacaoDeCaracteres) {
    QTextDocument doc;
    LeitorRtf::carrega(&doc,
                       "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}normal {\\b negrito} {\\i it\\'e1lico} "
                       "\\ul sub\\ulnone  \\fs40 grande\\fs20  \\cf1 vermelho\\cf0  \\plain fim}");
    EXPECT_EQ(doc.toPlainText().toStdString(), std::string("normal negrito itálico sub grande vermelho fim"));
    EXPECT_EQ(formatoDe(doc, "negrito").fontWeight(), QFont::Bold);
    EXPECT_NE(formatoDe(doc, "normal").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatoDe(doc, "itálico").fontItalic());
    EXPECT_TRUE(formatoDe(doc, "sub").fontUnderline());
    // RTF sizes are in half-points, so \fs40 gives 20 points.
    EXPECT_EQ(formatoDe(doc, "grande").fontPointSize(), 20.0);
    EXPECT_EQ(formatoDe(doc, "vermelho").foreground().color(), QColor(255, 0, 0));
    EXPECT_FALSE(formatoDe(doc, "fim").fontUnderline());
}

TEST(LeitorRtf, TextoSimplesUtf8OuWindows1252) {
    EXPECT_EQ(le("linha \xC3\xA7\nsegunda"), QStringLiteral("linha ç\nsegunda"));
    // The bytes E7 E3 are not valid UTF-8, so the text is read as Windows-1252, where 0x80 is the
    // euro sign.
    EXPECT_EQ(le("Descri\xE7\xE3o \x80"), QString::fromUtf16(u"Descrição \u20AC"));
    EXPECT_EQ(le("\xEF\xBB\xBF"
                 "com BOM"),
              QStringLiteral("com BOM"));
}
