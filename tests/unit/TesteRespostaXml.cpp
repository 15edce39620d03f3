// The reply XML as the pages show it.
#include "Impressao.h"
#include "RespostaXml.h"
#include "XmlDoc.h"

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
                 {"x\\\xC3\xA7y", "xy"}};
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
