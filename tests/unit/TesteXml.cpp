/*
 * Tests the XML helpers built on libxml2: text by an exact path or by a "//" search, original
 * bytes kept as read, re-indenting, refusal of documents with a type declaration or an entity
 * reference other than the predefined ones, building and serialising a new document, and schema
 * validation of a document or of one element. deTextoOuErro and reindenta throw ErroXml on a bad
 * document. deTexto instead returns an invalid Documento and fills a ResultadoParse with a code, a
 * reason and a line. fixture reads fixture files as raw bytes.
 */
#include "xmlutil/Esquema.h"

#include <libxml/tree.h>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace xmlutil;

namespace {
// Binary mode leaves BOMs and UTF-16 zeros as they are. A missing file yields an empty string,
// which the case loop stops on with ASSERT_FALSE.
std::string fixture(const std::string &nome) {
    std::ifstream f(std::string(QV_FIXTURES "/") + nome, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
} // namespace

// textoPorCaminho follows the path from the root. It returns the element's text, or an empty
// string when a step is missing or the element is empty. It throws when the element has element
// children or when the root name differs.
TEST(Xml, TextoPorCaminhoEPrimeiroNo) {
    auto d = Documento::deTextoOuErro("<Integrador><Identificador><Valor>00012345</Valor></Identificador>"
                                      "<Resposta><retorno>a &amp; b &#231;</retorno></Resposta><Vazio/>"
                                      "<G><x>1</x></G><G><y>2</y></G></Integrador>");
    EXPECT_EQ(d.textoPorCaminho({"Integrador", "Identificador", "Valor"}), "00012345");
    // The entity and the character reference are decoded; &#231; comes back as its two UTF-8
    // bytes.
    EXPECT_EQ(d.textoPorCaminho({"Integrador", "Resposta", "retorno"}), "a & b \xC3\xA7");
    EXPECT_EQ(d.textoPorCaminho({"Integrador", "Erro", "Valor"}), "");
    EXPECT_EQ(d.textoPorCaminho({"Integrador", "Vazio"}), "");
    EXPECT_THROW(d.textoPorCaminho({"Integrador", "Resposta"}), ErroXml);
    EXPECT_THROW(d.textoPorCaminho({"Outro", "x"}), ErroXml);
    // A text beside a comment is more than one node: not one text.
    auto c = Documento::deTextoOuErro("<a><b>1<!--x--></b><c><!--so--></c></a>");
    EXPECT_THROW(c.textoPorCaminho({"a", "b"}), ErroXml);
    EXPECT_EQ(c.textoPorCaminho({"a", "c"}), "");
    // The first match in document order, looking into every branch.
    EXPECT_EQ(d.texto(d.primeiro("//Integrador/G/y")), "2");
    EXPECT_EQ(d.primeiro("//Integrador/G/z"), nullptr);
}

TEST(Xml, BytesOriginaisPreservados) {
    // Invalid UTF-8 inside a document declared UTF-8: the bytes come back as they were.
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><a><b>x\xE7y \xC3\xA7</b></a>";
    // In BytesOriginais mode invalid UTF-8 is not an error: the text and the serialised document
    // are byte for byte the input.
    auto d = Documento::deTextoOuErro(xml, Modo::BytesOriginais);
    EXPECT_EQ(d.textoPorCaminho({"a", "b"}), "x\xE7y \xC3\xA7");
    EXPECT_EQ(d.serializa(), xml);
    // With a byte-order mark the file is decoded by it.
    auto b = Documento::deTextoOuErro("\xEF\xBB\xBF<a><b>\xC3\xA7</b></a>", Modo::BytesOriginais);
    EXPECT_EQ(b.textoPorCaminho({"a", "b"}), "\xC3\xA7");
    // UTF-16 little-endian with a BOM. The length of 18 is given because of the embedded zero
    // bytes, and the text comes back as UTF-8.
    std::string u16("\xFF\xFE<\0a\0>\0\xE7\0<\0/\0a\0>\0", 18);
    auto c = Documento::deTextoOuErro(u16, Modo::BytesOriginais);
    EXPECT_EQ(c.textoPorCaminho({"a"}), "\xC3\xA7");
}

TEST(Xml, Reindentacao) {
    std::string r =
        reindenta("<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>1</Valor>"
                  "</Identificador><Resposta><retorno>08000|x\xE7</retorno></Resposta></Integrador>");
    // The output has CRLF breaks and two spaces per level. It keeps the declaration with its
    // encoding and leaves the byte 0xE7 in the text as it was.
    EXPECT_EQ(
        r,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Integrador>\r\n  <Identificador>\r\n"
        "    <Valor>1</Valor>\r\n  </Identificador>\r\n  <Resposta>\r\n    <retorno>08000|x\xE7</retorno>\r\n"
        "  </Resposta>\r\n</Integrador>\r\n");
    // Already indented input comes out the same; standalone is carried over.
    EXPECT_EQ(reindenta(r), r);
    EXPECT_NE(reindenta("<?xml version=\"1.0\" standalone=\"yes\"?><a/>").find("standalone=\"yes\""),
              std::string::npos);
    // A mismatched end tag throws instead of giving partial output.
    EXPECT_THROW(reindenta("<a><b></a>"), ErroXml);
    // A name beyond ASCII, in UTF-16: the UTF-8 it comes out in is re-indented again the same way.
    const char bytes[] = "\xFF\xFE<\0a\0>\0<\0b\0\x00\x3C/\0>\0<\0/\0a\0>\0";
    // sizeof counts the array's closing zero, so it is dropped; the length constructor keeps the
    // zeros inside.
    const std::string u16(bytes, sizeof bytes - 1);
    const std::string uma = reindenta(u16);
    // The UTF-16 input comes out as UTF-8 with a declaration that has no encoding, and
    // re-indenting that output gives the same text.
    EXPECT_EQ(uma, "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b\xE3\xB0\x80/>\r\n</a>\r\n");
    EXPECT_EQ(reindenta(uma), uma);
}

// Each case must fail with a nonzero code and a non-empty reason. The line is compared only where
// it is nonzero, so the empty input's line is not checked.
TEST(Xml, DocumentosHostisOuInvalidosDaoErro) {
    const std::string bomba =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;"
        "&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><l>&c;</l>";
    const std::string externa =
        "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><l>&x;</l>";
    std::string profundo;
    // Five thousand nested start tags that are never closed.
    for (int i = 0; i < 5000; ++i)
        profundo += "<a>";
    struct {
        std::string xml;
        int linha;
    } casos[] = {{bomba, 1}, {externa, 1}, {profundo, 1}, {"<a>\n<b>\n</a>", 3}, {"", 0}, {"texto", 1}};
    for (const auto &c : casos) {
        ResultadoParse r;
        auto d = Documento::deTexto(c.xml, &r);
        EXPECT_FALSE(d.valido()) << c.xml.substr(0, 40);
        EXPECT_NE(r.codigo, 0);
        EXPECT_FALSE(r.motivo.empty());
        if (c.linha) {
            EXPECT_EQ(r.linha, c.linha) << c.xml.substr(0, 40);
        }
    }
}

// Refused on what the parser decoded, whatever the encoding: no document type declaration, no entity
// reference other than the five predefined ones.
TEST(Xml, DeclaracaoDeTipoEEntidadesRecusadasEmQualquerCodificacao) {
    // UTF-16 big-endian, built by putting a zero byte before each ASCII byte after the big-endian
    // BOM.
    std::string u16be("\xFE\xFF", 2);
    for (char ch : std::string("<!DOCTYPE a><a/>"))
        u16be += std::string(1, '\0') + ch;
    struct {
        std::string xml, motivo;
    } casos[] = {
        {fixture("hostis/resposta-utf16-bomba.xml"), "<!DOCTYPE>"},
        {fixture("hostis/resposta-utf16-entidade-externa.xml"), "<!DOCTYPE>"},
        {fixture("hostis/requisicao-utf16-bomba.xml"), "<!DOCTYPE>"},
        {fixture("hostis/venda-utf7-bomba.xml"), "<!DOCTYPE>"},
        {u16be, "<!DOCTYPE>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-7\"?>+ADw-a+AD4-+ACY-x+ADs-+ADw-/a+AD4-", "&x;"},
        {"<a>&x;</a>", "&x;"},
        {"<a b=\"&y;\"/>", "&y;"},
    };
    for (const auto &c : casos) {
        ASSERT_FALSE(c.xml.empty());
        // Both parsing modes must refuse the document. The code and the reason are checked only
        // where the mode gets far enough to read the declaration or the entity.
        for (Modo modo : {Modo::Utf8, Modo::BytesOriginais}) {
            ResultadoParse r;
            EXPECT_FALSE(Documento::deTexto(c.xml, &r, modo).valido());
            // Read byte for byte, a UTF-7 text is not XML at all.
            if (modo == Modo::BytesOriginais && c.xml.find("UTF-7") != std::string::npos)
                continue;
#ifdef _WIN32
            // The Windows build's libxml2 has no iconv: a UTF-7 document is refused as an unknown encoding.
            if (c.xml.find("UTF-7") != std::string::npos)
                continue;
#endif
            // DOCTYPE cases expect RecusaTipoDeDocumento and entity cases RecusaEntidade; the
            // reason must quote what was found.
            EXPECT_EQ(r.codigo, c.motivo == "<!DOCTYPE>" ? RecusaTipoDeDocumento : RecusaEntidade)
                << c.xml.substr(0, 60);
            EXPECT_NE(r.motivo.find(c.motivo), std::string::npos) << r.motivo;
        }
        // Re-indenting must refuse the same inputs, so it cannot be used to get past the parsing
        // check.
        EXPECT_THROW(reindenta(c.xml), ErroXml);
    }
    // Character references and the predefined entities stay.
    auto d = Documento::deTextoOuErro("<a b=\"&quot;&#65;\">&lt;&amp;&gt;&apos;&#231;</a>");
    // The predefined entities and numeric references are still decoded, in text and in attribute
    // values.
    EXPECT_EQ(d.textoPorCaminho({"a"}), "<&>'\xC3\xA7");
    EXPECT_EQ(d.atributo(d.raiz(), "b"), "\"A");
}

TEST(Xml, NovoDocumentoSerializadoEmUmaLinha) {
    // A nullptr parent appends the child to the root, config. Serialising escapes < and & and adds
    // no line breaks.
    auto d = Documento::novo("config");
    d.adicionaFilho(nullptr, "tipoInter", "ETHE");
    d.adicionaFilho(nullptr, "senha", "a<b&c");
    EXPECT_EQ(d.serializa(), "<?xml version=\"1.0\" encoding=\"utf-8\"?><config><tipoInter>ETHE</tipoInter>"
                             "<senha>a&lt;b&amp;c</senha></config>");
}

TEST(Xml, EsquemaValidaDocumentoEElemento) {
    std::string xsd =
        "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"CFe\"><xs:complexType><xs:sequence><xs:element name=\"n\" type=\"xs:int\" "
        "maxOccurs=\"unbounded\"/></xs:sequence></xs:complexType></xs:element></xs:schema>";
    // The schema is written to the test framework's temporary folder so that Esquema can load it
    // from a path.
    std::string caminho = ::testing::TempDir() + "/teste.xsd";
    { std::ofstream(caminho) << xsd; }
    Esquema e(caminho);
    // valida returns an empty string for a conforming document and otherwise a message that quotes
    // the bad value.
    EXPECT_EQ(e.valida(Documento::deTextoOuErro("<CFe><n>1</n><n>2</n></CFe>")), "");
    auto ruim = Documento::deTextoOuErro("<CFe><n>x</n></CFe>");
    EXPECT_NE(e.valida(ruim).find("'x'"), std::string::npos);
    // validaElemento on the root also reports the bad n.
    EXPECT_FALSE(e.validaElemento(ruim.raiz()).empty());
    // A schema file that does not exist throws when the Esquema is constructed, not later when it
    // validates.
    EXPECT_THROW(Esquema(::testing::TempDir() + "/nao-existe.xsd"), ErroXml);
}

TEST(Xml, CaminhoComDuasBarrasAchaOPrimeiroNoEmQualquerProfundidade) {
    auto d = Documento::deTextoOuErro("<r><x><A><B><C>1</C></B></A></x><A><B><C>2</C></B></A>"
                                      "<A><A><B>dentro</B></A><B>fora</B></A></r>");
    EXPECT_EQ(d.texto(d.primeiro("//A/B/C")), "1");
    // "//A/B" finds the B whose C matched first, so it is the same node as that C's parent.
    EXPECT_EQ(d.primeiro("//A/B"), d.primeiro("//A/B/C")->parent);
    // Document order decides, not the depth of the A that starts the match.
    auto aninhado = Documento::deTextoOuErro("<A><A><B>dentro</B></A><B>fora</B></A>");
    // The outer A starts first, but the inner A's B comes first in document order, so "dentro" is
    // returned.
    EXPECT_EQ(aninhado.texto(aninhado.primeiro("//A/B")), "dentro");
    // Names match whatever the namespace, as for the signature of an emitted CF-e.
    auto assinado = Documento::deTextoOuErro(
        "<CFe><infCFe/><Signature "
        "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><KeyInfo>k</KeyInfo></Signature></CFe>");
    EXPECT_EQ(assinado.texto(assinado.primeiro("//CFe/Signature/KeyInfo")), "k");
    // Each of these returns nullptr rather than throwing: a missing name, a path without the
    // leading "//", a "//" in the middle, a trailing slash, a predicate, or "//" alone.
    for (const char *nada : {"//Z", "//A/Z", "A/B", "//A//B", "//A/B/", "//A[1]", "//"})
        EXPECT_EQ(d.primeiro(nada), nullptr) << nada;
}

// An element below the root is validated against its local declaration in the schema, without a
// global one, and the result is the first error found in its subtree.
TEST(Xml, ElementoValidadoPelaDeclaracaoLocalDandoOPrimeiroErroDaSubarvore) {
    const std::string xsd =
        "<?xml version=\"1.0\"?><xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"a\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"b\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"n\" type=\"xs:int\" maxOccurs=\"2\"/></xs:sequence></xs:complexType></xs:element>"
        "<xs:element name=\"c\"><xs:simpleType><xs:restriction base=\"xs:string\"><xs:maxLength value=\"2\"/>"
        "</xs:restriction></xs:simpleType></xs:element>"
        "</xs:sequence></xs:complexType></xs:element></xs:schema>";
    const std::string caminho = ::testing::TempDir() + "/local.xsd";
    { std::ofstream(caminho) << xsd; }
    Esquema e(caminho);
    auto doc = Documento::deTextoOuErro("<a>\n<b>\n<n>x</n>\n<n>y</n>\n</b>\n<c>ok</c>\n</a>");
    xmlNode *a = doc.raiz(), *b = doc.primeiro("//a/b"), *c = doc.primeiro("//a/c");
    const std::string doB = e.validaElemento(b);
    EXPECT_EQ(doB.find("No matching global declaration"), std::string::npos) << doB;
    // The first of the two errors under b, with the line of its element.
    EXPECT_NE(doB.find("'x'"), std::string::npos) << doB;
    EXPECT_NE(doB.find("linha 3"), std::string::npos) << doB;
    // Validating the root, or an n inside b, gives the same first error as validating b, while c
    // alone passes.
    EXPECT_EQ(e.validaElemento(a), doB);
    EXPECT_EQ(e.validaElemento(c), "");
    EXPECT_EQ(e.validaElemento(doc.primeiro("//a/b/n")), doB);
}
