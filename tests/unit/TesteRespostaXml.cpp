// The reply XML as the pages show it.
#include "comum/Impressao.h"
#include "logic/RespostaXml.h"
#include "xmlutil/XmlDoc.h"

#include <gtest/gtest.h>

using namespace RespostaXml;

TEST(RespostaXml, RemoveEscapesEFormatXMLString) {
    struct {
        QByteArray entrada, saida;
    } casos[] = {{"", ""},
                 {"sem barras", "sem barras"},
                 {"\\\"1.0\\\"", "\"1.0\""},
                 {"a\\nb", "ab"},
                 {"a\\\\b\\r", "ab"},
                 {"fim\\", "fim"},
                 {"x\\\xC3\xA7y", "xy"},
                 {"x\\\xE2\x82\xACy", "xy"},
                 // Not UTF-8 after the backslash: one byte goes.
                 {"x\\\xC3(y", "x(y"},
                 {"x\\\x80\x80y", "x\x80y"},
                 {"x\\\xF0\x9F\x98y", "x\x9F\x98y"},
                 {"x\\\xED\xA0\x80", "x\xA0\x80"}};
    for (const auto &c : casos)
        EXPECT_EQ(RemoveEscapes(c.entrada), c.saida) << c.entrada.toStdString();
    EXPECT_EQ(FormatXMLString("<a><b>1</b><c><d/></c></a>"),
              QByteArray(
                  "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b>1</b>\r\n  <c>\r\n    <d/>\r\n  </c>\r\n</a>\r\n"));
    EXPECT_THROW(FormatXMLString("<a>"), xmlutil::ErroXml);
}

TEST(RespostaXml, LinhasParaOMemo) {
    EXPECT_EQ(linhas("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?><a><b>a\xC3\xA7\xC3\xA3o</b></a>"),
              QStringList({"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<a>", "  <b>ação</b>", "</a>"}));
}

TEST(RespostaXml, LinhasDaRespostaMesmoQuandoAsBarrasQuebramOXml) {
    struct {
        QByteArray xml;
        QStringList linhas;
    } casos[] = {
        {"<a><b>\\\"1\\\"</b></a>", {"<?xml version=\"1.0\"?>", "<a>", "  <b>\"1\"</b>", "</a>"}},
        // A reply text that ends in a backslash: unescaping would eat the "<" after it, so the file is
        // re-indented as it is.
        {"<a><b>x|\\</b></a>", {"<?xml version=\"1.0\"?>", "<a>", "  <b>x|\\</b>", "</a>"}},
        {"<a>", {"<a>"}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(linhasDaResposta(c.xml), c.linhas) << c.xml.toStdString();
}
