// What a record of a call keeps of its arguments: codes and passwords masked, the rest as sent.
#include "access/Segredos.h"
#include "comum/Impressao.h"

#include <gtest/gtest.h>

using Catalogo::porPagina;

TEST(Segredos, CodigosESenhasMascarados) {
    const std::vector<Argumento> troca =
        Segredos::argumentos(porPagina(6), {Argumento::Txt("atual123"), Argumento::Int(2),
                                            Argumento::Txt("novo1234"), Argumento::Txt("novo1234")});
    EXPECT_EQ(troca[0].texto, "********");
    EXPECT_EQ(troca[1].numero, 2);
    EXPECT_EQ(troca[2].texto, "********");
    EXPECT_EQ(troca[3].texto, "********");

    const std::vector<Argumento> ativa =
        Segredos::argumentos(porPagina(2), {Argumento::Int(1), Argumento::Txt("cod12345"),
                                            Argumento::Txt("11222333000181"), Argumento::Int(35)});
    EXPECT_EQ(ativa[1].texto, "********");
    EXPECT_EQ(ativa[2].texto, "11222333000181");

    // The configuration goes as sent, but for its passwords, wherever they stand in the document.
    const QByteArray config =
        "<?xml version=\"1.0\"?><config><proxy_user>ana</proxy_user><proxy_senha>s3&amp;nh@</proxy_senha>"
        "</config>|<config>\n  <usuario>kyzo</usuario>\n  <senha tipo=\"x\">kyzo</senha >\n  <senha/>\n"
        "</config>||";
    const std::vector<Argumento> rede =
        Segredos::argumentos(porPagina(16), {Argumento::Txt("cod12345"), Argumento::Txt(config)});
    EXPECT_EQ(rede[0].texto, "********");
    EXPECT_EQ(
        rede[1].texto,
        "<?xml version=\"1.0\"?><config><proxy_user>ana</proxy_user><proxy_senha>********</proxy_senha>"
        "</config>|<config>\n  <usuario>kyzo</usuario>\n  <senha tipo=\"x\">********</senha >\n  <senha/>\n"
        "</config>||");

    // The values of a command text: numeroSessao first.
    EXPECT_EQ(Segredos::valores(porPagina(10), {"000123", "cod12345", "4711"}),
              (QStringList{"000123", "********", "4711"}));
    EXPECT_EQ(Segredos::valores(porPagina(8), {"000123", "cod12345", "<CFe>senha</CFe>"}),
              (QStringList{"000123", "********", "<CFe>senha</CFe>"}));
}
