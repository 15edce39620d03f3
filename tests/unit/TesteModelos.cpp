// The request preview of Mostrar, whose frame varies with the operation's row of the catalogue.
#include "comum/Impressao.h"
#include "pages/Modelos.h"

#include <gtest/gtest.h>

using Catalogo::porPagina;

// Pages 11, 12 and 15 of the catalogue get the same counter and arguments, so any difference
// between their previews comes only from the page's row.
TEST(Modelos, PreviewSegueAColunaDoCatalogo) {
    const QStringList comum = Modelos::previewIntegrador(porPagina(12), "00000042", {"000123", "cod"});
    const QStringList comTipos = Modelos::previewIntegrador(porPagina(11), "00000042", {"000123", "cod"});
    const QStringList status = Modelos::previewIntegrador(porPagina(15), "00000042", {"000123", "cod"});
    ASSERT_EQ(comum.size(), 20);
    EXPECT_EQ(comum.mid(7, 10),
              QStringList({"      <Parametros>", "        <Parametro>", "          <Nome>numeroSessao</Nome>",
                           "          <Valor>000123</Valor>", "        </Parametro>", "        <Parametro>",
                           "          <Nome>codigoDeAtivacao</Nome>", "          <Valor>cod</Valor>",
                           "        </Parametro>", "      </Parametros>"}));
    // The same call with a type-comment line after each name line.
    ASSERT_EQ(comTipos.size(), 22);
    // Page 11 adds a type comment after each Nome line: index 10 follows numeroSessao at 9, and
    // index 15 follows codigoDeAtivacao, shifted by the first insertion.
    EXPECT_EQ(comTipos[10], "          <!--int-->");
    EXPECT_EQ(comTipos[15], "          <!--string-->");
    QStringList semTipos = comTipos;
    // Index 15 is removed before index 10, so the first removal does not shift the second.
    semTipos.removeAt(15);
    semTipos.removeAt(10);
    semTipos[6] = comum[6];
    EXPECT_EQ(semTipos, comum);
    // The status queries: uneven indentation on five lines.
    ASSERT_EQ(status.size(), 20);
    // Page 15 keeps the plain frame's 20 lines, and these asserts pin its indentation line by
    // line, one space short or long where they differ.
    EXPECT_EQ(status[7], "     <Parametros>");
    EXPECT_EQ(status[9], "          <Nome>numeroSessao</Nome>");
    EXPECT_EQ(status[10], "         <Valor>000123</Valor>");
    EXPECT_EQ(status[13], "         <Nome>codigoDeAtivacao</Nome>");
    EXPECT_EQ(status[14], "          <Valor>cod</Valor>");
    EXPECT_EQ(status[18], "   </Componente>");
}

// The cancellation page takes four arguments and adds type comments, giving 32 lines.
TEST(Modelos, PreviewDoCancelamentoComTiposEDocumento) {
    const QStringList l =
        Modelos::previewIntegrador(porPagina(9), "00000001", {"000001", "cod", "CFe123", "<CFeCanc/>"});
    ASSERT_EQ(l.size(), 32);
    // The value of dadosCancelamento is wrapped in CDATA, so its XML reaches the preview
    // unescaped, while the key's value is written as is.
    EXPECT_EQ(l.mid(18, 10),
              QStringList({"        <Parametro>", "          <Nome>chave</Nome>", "          <!--string-->",
                           "          <Valor>CFe123</Valor>", "        </Parametro>", "        <Parametro>",
                           "          <Nome>dadosCancelamento</Nome>", "          <!--string-->",
                           "          <Valor><![CDATA[<CFeCanc/>]]></Valor>", "        </Parametro>"}));
}
