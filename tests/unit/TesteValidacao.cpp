// The four schemas of data/Schemas and the check of a file against them: reasons and lines of the
// mistakes a user makes, and files that are not what they should be.
#include "xmlutil/Validacao.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace xmlutil;
namespace fs = std::filesystem;

namespace {

// Full path of a schema in the Schemas folder under QV_DADOS.
std::string esquema(const std::string &nome) {
    return std::string(QV_DADOS) + "/Schemas/" + nome;
}

// The built-in test CF-e, one line, in the given layout.
std::string cfe(const std::string &versao = "0.07", const std::string &itens = {}) {
    // A single item with nItem 1, reused as the template for extra items.
    const std::string det =
        "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>MiniPc "
        "Orvalen</xProd><CFOP>5001</CFOP><uCom>UN</uCom>"
        "<qCom>1.0000</qCom><vUnCom>654.320</vUnCom><indRegra>A</indRegra></prod><imposto>"
        "<vItem12741>1.00</vItem12741><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>12.00</pICMS></ICMS00>"
        "</ICMS><PIS><PISAliq><CST>01</CST><vBC>654.32</vBC><pPIS>0.0600</pPIS></PISAliq></PIS><COFINS>"
        "<COFINSAliq><CST>01</CST><vBC>654.32</vBC><pCOFINS>0.0400</pCOFINS></COFINSAliq></COFINS></imposto>"
        "</det>";
    // versao goes into versaoDadosEnt. An empty itens keeps the one default item; otherwise itens
    // replaces it whole.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"" + versao +
           "\"><ide><CNPJ>47115926000196</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>"
           "<numeroCaixa>099</numeroCaixa></ide><emit><CNPJ>20304050000170</CNPJ><IE>203040506070</IE>"
           "<cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit><dest><CNPJ>47115926000196"
           "</CNPJ></dest>" +
           (itens.empty() ? det : itens) +
           "<total><vCFeLei12741>1.00</vCFeLei12741></total><pgto><MP><cMP>01</cMP><vMP>2000.00</vMP></MP>"
           "</pgto></infCFe></CFe>";
}

// Replaces only the first occurrence. A missing pattern fails the test but returns s unchanged, so
// the case still runs and reports its own mismatch too.
std::string troca(std::string s, const std::string &de, const std::string &para) {
    const size_t p = s.find(de);
    EXPECT_NE(p, std::string::npos) << de;
    return p == std::string::npos ? s : s.replace(p, de.size(), para);
}

// The document written out one element per line, so that reasons carry distinct lines:
// 1 declaration, 2 CFe, 3 infCFe, 4 ide, 5 CNPJ, ..., 15 dest, 16 CNPJ, 18 det, 19 prod, 20 cProd,
// 21 xProd, 22 CFOP, 23 uCom, 24 qCom, ...
std::string arquivo(const std::string &nome, const std::string &xml, bool indentado = true) {
    // Files go to the test temp folder, and a reused name is overwritten. The temporary stream
    // closes at the end of the statement, so the file is complete before the path is returned;
    // binary mode keeps line ends as written.
    const std::string caminho = ::testing::TempDir() + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << (indentado ? reindenta(xml) : xml);
    return caminho;
}

using Lista = std::vector<std::string>;

} // namespace

TEST(Validacao, OCFeDeTesteValeNoEsquemaDaSuaVersao) {
    EXPECT_EQ(ValidarXmlComXsd(arquivo("padrao6.xml", cfe("0.06"), false), esquema("CFeRecebido.xsd")),
              Lista{});
    EXPECT_EQ(ValidarXmlComXsd(arquivo("padrao7.xml", cfe("0.07"), false), esquema("CFeRecebido_7.xsd")),
              Lista{});
    EXPECT_EQ(ValidarXmlComXsd(arquivo("padrao6i.xml", cfe("0.06")), esquema("CFeRecebido_7.xsd")),
              Lista{"Atributo 'versaoDadosEnt' de 'infCFe' (linha 3): o valor '0.06' não é um dos valores "
                    "permitidos (0.07)."});
}

TEST(Validacao, ErrosTipicosComMotivoELinha) {
    std::string quinhentos, quinhentosEUm;
    // Cuts the det element out of the default CF-e: its length is the start of "</det>" plus 6,
    // minus the start of "<det ".
    const std::string det = cfe().substr(cfe().find("<det "), cfe().find("</det>") + 6 - cfe().find("<det "));
    // Items 1 to 500 go to quinhentos and item 501 alone to quinhentosEUm; the next line prepends
    // the 500, so quinhentosEUm then holds items 1 to 501.
    for (int i = 1; i <= 501; ++i) {
        const std::string d = troca(det, "nItem=\"1\"", "nItem=\"" + std::to_string(i) + "\"");
        (i <= 500 ? quinhentos : quinhentosEUm) += d;
    }
    quinhentosEUm = quinhentos + quinhentosEUm;
    // Each case has a name for the failure output, the document and the exact reasons expected.
    struct Caso {
        const char *nome;
        std::string xml;
        Lista esperado;
    } casos[] = {
        {"sem xProd",
         troca(cfe(), "<xProd>MiniPc Orvalen</xProd>", ""),
         // Listed once, not once per ancestor (CFe, infCFe, det and prod all report it).
         {"Elemento 'prod' (linha 19): falta o elemento 'xProd' antes de 'CFOP' (linha 21)."}},
        {"qCom com duas casas",
         troca(cfe(), "<qCom>1.0000</qCom>", "<qCom>1.00</qCom>"),
         {"Elemento 'qCom' (linha 24): o valor '1.00' não atende ao formato exigido "
          "([0-9]{1,11}\\.[0-9]{4})."}},
        {"CPF com 10 dígitos",
         troca(cfe(), "<dest><CNPJ>47115926000196</CNPJ></dest>", "<dest><CPF>1234567890</CPF></dest>"),
         {"Elemento 'CPF' (linha 16): o valor '1234567890' não atende ao formato exigido ([0-9]{11})."}},
        {"cMP desconhecido",
         troca(cfe(), "<cMP>01</cMP>", "<cMP>07</cMP>"),
         {"Elemento 'cMP' (linha 58): o valor '07' não é um dos valores permitidos (01, 02, 03, 04, 05, 10, "
          "11, "
          "12, 13, 99)."}},
        {"500 itens", cfe("0.07", quinhentos), {}},
        {"501 itens",
         cfe("0.07", quinhentosEUm),
         {"Elemento 'det' (linha 17518): 'infCFe' não admite mais ocorrências de 'det'; esperado 'total'.",
          "Atributo 'nItem' de 'det' (linha 17518): o valor '501' é maior que o máximo permitido (500)."}},
        {"nItem ausente",
         troca(cfe(), "<det nItem=\"1\">", "<det>"),
         {"Elemento 'det' (linha 18): falta o atributo obrigatório 'nItem'."}},
        {"xNome curto",
         troca(cfe(), "</CNPJ></dest>", "</CNPJ><xNome>A</xNome></dest>"),
         {"Elemento 'xNome' (linha 17): o valor 'A' tem 1 caractere; o mínimo é 2."}},
        {"grupo fora de ordem",
         troca(troca(cfe(), "<total><vCFeLei12741>1.00</vCFeLei12741></total>", ""), "</pgto>",
               "</pgto><total><vCFeLei12741>1.00</vCFeLei12741></total>"),
         {"Elemento 'pgto' (linha 53) fora de ordem em 'infCFe'; esperado neste ponto 'total'."}},
        {"CEST é do layout 0.07", troca(cfe(), "<CFOP>", "<CEST>1234567</CEST><CFOP>"), {}},
        {"sem pgto",
         troca(cfe(), "<pgto><MP><cMP>01</cMP><vMP>2000.00</vMP></MP></pgto>", ""),
         {"Elemento 'infCFe' (linha 3): falta o elemento 'pgto'."}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidarXmlComXsd(arquivo("erro.xml", c.xml), esquema("CFeRecebido_7.xsd")), c.esperado)
            << c.nome;
    // The same reason comes back later when another one came in between.
    std::string doisItens = troca(troca(cfe(), "<qCom>1.0000</qCom>", "<qCom>1.00</qCom>"), "</det>",
                                  "</det>" + troca(det, "nItem=\"1\"", "nItem=\"2\""));
    // Item 2 comes from the untouched template, so only item 1 has the bad qCom; with the bad cMP
    // the file has two errors, and two reasons come back.
    doisItens = troca(doisItens, "<cMP>01</cMP>", "<cMP>07</cMP>");
    EXPECT_EQ(ValidarXmlComXsd(arquivo("dois.xml", doisItens), esquema("CFeRecebido_7.xsd")).size(), 2u);
}

// Six nodes are added: the Id and versao attributes, cUF, cNF, vProd and Signature. They are
// reported as one reason that names Id and counts the other five.
TEST(Validacao, NoNaoDeclaradoNoCFeEmitido) {
    // What a fiscal module adds to the CF-e it emits is not in the application's layout: every such node
    // gives the same reason, listed once.
    std::string emitido =
        troca(cfe(), "<infCFe versaoDadosEnt=\"0.07\">",
              "<infCFe versaoDadosEnt=\"0.07\" Id=\"CFe35261214200166000166599000040190000010413314\" "
              "versao=\"0.07\">");
    emitido = troca(emitido, "<ide><CNPJ>", "<ide><cUF>35</cUF><cNF>041331</cNF><CNPJ>");
    emitido = troca(emitido, "<vUnCom>654.320</vUnCom>", "<vUnCom>654.320</vUnCom><vProd>654.32</vProd>");
    emitido =
        troca(emitido, "</infCFe></CFe>",
              "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature>"
              "</CFe>");
    // However many nodes the schema does not declare, they give a single reason here.
    const Lista r = ValidarXmlComXsd(arquivo("emitido.xml", emitido), esquema("CFeRecebido_7.xsd"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0],
              "O nó não e válido nem inválido porque o esquema não o declara: o atributo 'Id' de 'infCFe' "
              "(linha 3) e mais 5 nós.");
    // A real error is reported by its ancestors first (CFe, infCFe), then the undeclared nodes of ide,
    // the error again where pgto stands, and the undeclared Signature last.
    const Lista comErro =
        ValidarXmlComXsd(arquivo("emitido2.xml", troca(emitido, "<cMP>01</cMP>", "<cMP>07</cMP>")),
                         esquema("CFeRecebido_7.xsd"));
    ASSERT_EQ(comErro.size(), 4u);
    // rfind from position 0 can only match at the start, so this is a starts-with test.
    EXPECT_EQ(comErro[0].rfind("Elemento 'cMP' (linha 61)", 0), 0u) << comErro[0];
    // Only a reason equal to the one just before it is dropped, so the same two reasons appear
    // twice, alternating.
    EXPECT_EQ(comErro, (Lista{comErro[0], r[0], comErro[0], r[0]}));
}

// Both cancellation schemas accept the empty emit, dest, total and infAdic groups and require
// chCanc to be CFe followed by 44 digits. A cancellation checked against the CF-e schema fails at
// its root.
TEST(Validacao, CancelamentoNosDoisLayouts) {
    const std::string canc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe "
        "chCanc=\"CFe3526121420016600016659900004019"
        "0000010413314\"><ide><CNPJ>47115926000196</CNPJ><signAC>ZAV-EVU SISTEMA DE GESTAO E RETAGUARDA DO "
        "SAT"
        "</signAC><numeroCaixa>099</numeroCaixa></ide><emit></emit><dest></dest><total></total><infAdic>"
        "</infAdic></infCFe></CFeCanc>";
    // The same three checks run on each schema file, reusing one name for the document.
    for (const char *x : {"CancRecebido.xsd", "CancRecebido_7.xsd"}) {
        EXPECT_EQ(ValidarXmlComXsd(arquivo("canc.xml", canc, false), esquema(x)), Lista{}) << x;
        EXPECT_EQ(
            ValidarXmlComXsd(arquivo("canc.xml", troca(canc, "<dest></dest>", "<dest><CPF>123</CPF></dest>")),
                             esquema(x)),
            Lista{"Elemento 'CPF' (linha 11): o valor '123' não atende ao formato exigido ([0-9]{11})."})
            << x;
        // Dropping the CFe prefix leaves only the 44 digits, which the pattern rejects.
        EXPECT_EQ(ValidarXmlComXsd(arquivo("canc.xml", troca(canc, "chCanc=\"CFe", "chCanc=\"")), esquema(x)),
                  Lista{"Atributo 'chCanc' de 'infCFe' (linha 3): o valor "
                        "'35261214200166000166599000040190000010413314' não atende ao formato exigido "
                        "(CFe[0-9]{44})."})
            << x;
    }
    // A CF-e is not a cancellation, nor the other way round.
    EXPECT_EQ(ValidarXmlComXsd(arquivo("canc.xml", canc, false), esquema("CFeRecebido_7.xsd")),
              Lista{"O elemento raiz 'CFeCanc' (linha 1) não é declarado no esquema CFeRecebido_7.xsd."});
}

// Each unusable file gives exactly one reason, checked by its start. The entity cases only require
// an error code, and no case may contain text from the referenced file.
TEST(Validacao, ArquivosRuinsDaoUmaMensagemClara) {
    const std::string dir = ::testing::TempDir();
    // Writes the raw bytes to the temp folder and returns the path.
    auto escreve = [&](const std::string &nome, const std::string &texto) {
        std::ofstream(dir + "/" + nome, std::ios::binary) << texto;
        return dir + "/" + nome;
    };
    const std::string grande = dir + "/grande.xml";
    {
        std::ofstream f(grande, std::ios::binary);
        f << "<CFe>";
        // 1 << 20 is 1,048,576 blanks; 50 of them make 52,428,800 bytes plus the two tags,
        // reported as 50.0 MB.
        const std::string bloco(1 << 20, ' ');
        for (int i = 0; i < 50; ++i)
            f << bloco;
        f << "</CFe>";
    }
    struct Caso {
        std::string arquivo, inicio;
    } casos[] = {
        {escreve("vazio.xml", ""), "Código de Erro: 4 | Motivo: O arquivo está vazio.\nLinha: 1 | "},
        {escreve("texto.xml", "isto não é XML"), "Código de Erro: 4 | Motivo: O arquivo não é um documento "
                                                 "XML: '<' esperado no início.\nLinha: 1 | "},
        {escreve("quebrado.xml", "<a>\n<b>\n</a>"), "Código de Erro: 76 | Motivo: A marca de fechamento"},
        {escreve("incompleto.xml", "<a>\n<b>\n</b>\n"), "Código de Erro: 77 | Motivo: O documento termina "
                                                        "antes de fechar o elemento 'a' aberto na linha 1."},
        {escreve(
             "bomba.xml",
             "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;"
             "&a;&a;&a;&a;\">]><l>&b;</l>"),
         "Código de Erro: "},
        {escreve("externa.xml",
                 "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><l>&x;</l>"),
         "Código de Erro: "},
        {grande, "O arquivo tem 50.0 MB: grande demais para ser validado"},
    };
    for (const auto &c : casos) {
        // Always checked against the real CF-e schema, so only the document can fail.
        const Lista r = ValidarXmlComXsd(c.arquivo, esquema("CFeRecebido_7.xsd"));
        ASSERT_EQ(r.size(), 1u) << c.arquivo;
        EXPECT_EQ(r[0].rfind(c.inicio, 0), 0u) << r[0];
        EXPECT_EQ(r[0].find("root:"), std::string::npos) << r[0]; // nothing of /etc/passwd
    }
    std::string msg;
    EXPECT_FALSE(IsValidXMLFile(dir + "/quebrado.xml", msg));
    EXPECT_EQ(msg,
              "Código de Erro: 76 | Motivo: A marca de fechamento '</a>' não corresponde à de abertura '<b>' "
              "da linha 2.\nLinha: 3 | Posição do Caracter: 5 | Posição no Arquivo: 12");
    // Only the return value is checked here.
    EXPECT_TRUE(IsValidXMLFile(arquivo("ok.xml", cfe()), msg));

    // Schemas that cannot be used: a clear reason, and nothing read from outside their folder.
    const std::string doc = arquivo("ok.xml", cfe());
    // Opening tag shared by the hand-made schemas below.
    const std::string xs = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">";
    struct Ruim {
        std::string xsd, inicio;
    } ruins[] = {
        {dir + "/nao-existe.xsd", "O arquivo de esquema " + dir + "/nao-existe.xsd não foi encontrado."},
        {escreve("texto.xsd", "não é um esquema"), "O esquema texto.xsd não é um XML bem formado: "},
        {escreve("outro.xsd", "<a/>"), "O arquivo outro.xsd não é um esquema XSD."},
        {escreve("tipo.xsd", xs + "<xs:element name=\"CFe\" type=\"Nada\"/></xs:schema>"),
         "O esquema tipo.xsd é inválido: "},
        {escreve("rede.xsd",
                 xs + "<xs:include schemaLocation=\"http://exemplo.invalid/a.xsd\"/></xs:schema>"),
         "O esquema rede.xsd refere-se a \"http://exemplo.invalid/a.xsd\", que não é um arquivo local"},
        {escreve("fora.xsd", xs + "<xs:import namespace=\"urn:x\" schemaLocation=\"../x.xsd\"/></xs:schema>"),
         "O esquema fora.xsd refere-se a \"../x.xsd\", fora da pasta do esquema"},
        {escreve("dtd.xsd", "<!DOCTYPE xs:schema SYSTEM \"/etc/passwd\">" + xs + "</xs:schema>"),
         "O esquema dtd.xsd traz uma declaração DOCTYPE"},
    };
    for (const auto &c : ruins) {
        // doc is valid against the real schema, so each reason here comes from the schema itself.
        const Lista r = ValidarXmlComXsd(doc, c.xsd);
        ASSERT_EQ(r.size(), 1u) << c.xsd;
        EXPECT_EQ(r[0].rfind(c.inicio, 0), 0u) << r[0];
    }
}

// principal.xsd includes tipos.xsd, which has no target namespace, and imports outro.xsd for
// urn:outro. v uses TV, at most 2 characters long, and x is an xs:int from the other file.
TEST(Validacao, EsquemaEmPartesAoLadoDele) {
    // A schema may be split into files beside it (include of the same namespace, import of another).
    const std::string dir = ::testing::TempDir() + "/partes";
    // Does nothing when the folder already exists.
    fs::create_directories(dir);
    // The streams are temporaries, closed before any validation reads the files.
    std::ofstream(dir + "/principal.xsd")
        << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:o=\"urn:outro\">"
           "<xs:import namespace=\"urn:outro\" schemaLocation=\"outro.xsd\"/><xs:include "
           "schemaLocation=\"tipos.xsd\"/>"
           "<xs:element name=\"r\"><xs:complexType><xs:sequence><xs:element name=\"v\" type=\"TV\"/>"
           "<xs:element ref=\"o:x\"/></xs:sequence></xs:complexType></xs:element></xs:schema>";
    std::ofstream(dir + "/tipos.xsd")
        << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<xsd:simpleType name=\"TV\"><xsd:restriction base=\"xsd:string\">"
           "<xsd:maxLength value=\"2\"/></xsd:restriction></xsd:simpleType></xsd:schema>";
    std::ofstream(dir + "/outro.xsd")
        << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
           "targetNamespace=\"urn:outro\"><xs:element name=\"x\" type=\"xs:int\"/>"
           "</xs:schema>";
    // With v two characters long and x an integer, the document passes.
    const std::string ok = arquivo("partes.xml", "<r><v>ab</v><x xmlns=\"urn:outro\">1</x></r>", false);
    EXPECT_EQ(ValidarXmlComXsd(ok, dir + "/principal.xsd"), Lista{});
    const std::string ruim =
        arquivo("partes.xml", "<r>\n<v>abc</v>\n<x xmlns=\"urn:outro\">um</x>\n</r>", false);
    // Both errors are reported, each with the line it stands on in the four-line document.
    EXPECT_EQ(ValidarXmlComXsd(ruim, dir + "/principal.xsd"),
              (Lista{"Elemento 'v' (linha 2): o valor 'abc' tem 3 caracteres; o máximo é 2.",
                     "Elemento 'x' (linha 3): o valor 'um' não é um número válido (xs:int)."}));
}
