// The Integrador request document of every operation, as the request file, the preview of Mostrar and the
// reference template write it from the catalogue.
#include "access/DocumentoIntegrador.h"
#include "access/UIntegrador.h"
#include "comum/Impressao.h"
#include "xmlutil/XmlDoc.h"

#include <gtest/gtest.h>

using Catalogo::porPagina;

// Covers each catalogue operation listed here and checks that three outputs agree. The request
// file must parse with the right method and parameter names. The preview must equal the file minus
// its type-comment lines, unless the operation keeps them. The template must equal a preview built
// from placeholders.
TEST(DocumentoIntegrador, OsDezesseisDocumentos) {
    const struct {
        int pagina;
        const char *metodo;
        QStringList nomes; // the parameters after numeroSessao, as the file names them
    } casos[] = {
        {0, "ConsultarMFe", {}},
        {1, "ConfigurarInterfaceDeRede", {"codigoDeAtivacao", "dadosConfiguracao", "nrDocumento"}},
        {2, "AtivarSAT", {"subComando", "codigoDeAtivacao", "CNPJ", "cUF"}},
        {3, "AssociarAssinatura", {"codigoDeAtivacao", "cnpjValue", "assinaturaCNPJs"}},
        {4, "TesteFimAFim", {"codigoDeAtivacao", "dadosVenda"}},
        {5, "ConsultarStatusOperacional", {"codigoDeAtivacao"}},
        {6, "TrocarCodigoDeAtivacao", {"codigoDeAtivacao", "opcao", "novoCodigo", "confNovoCodigo"}},
        {7, "ExtrairLogs", {"codigoDeAtivacao"}},
        {8, "EnviarDadosVenda", {"codigoDeAtivacao", "dadosVenda", "nrDocumento"}},
        {9, "CancelarUltimaVenda", {"codigoDeAtivacao", "chave", "dadosCancelamento"}},
        {10, "ConsultarNumeroSessao", {"codigoDeAtivacao", "cNumeroDeSessao"}},
        {11, "BloquearSAT", {"codigoDeAtivacao"}},
        {12, "DesbloquearSAT", {"codigoDeAtivacao"}},
        {13, "AtualizarSoftwareSAT", {"codigoDeAtivacao"}},
        {15, "ConsultarStatusOperacionalMFE", {"codigoDeAtivacao"}},
        {16, "ConfigurarInterfaceDeRedeMFE", {"codigoDeAtivacao", "dadosConfiguracao", "nrDocumento"}},
    };
    // Ties this table to the catalogue, so an operation added without a case here fails the test.
    ASSERT_EQ(std::size(casos), Catalogo::operacoes().size());
    for (const auto &c : casos) {
        SCOPED_TRACE(c.metodo);
        const auto &op = porPagina(c.pagina);
        // Values free of markup, so the three texts can be compared row by row.
        QStringList valores{"123"};
        std::vector<Argumento> args;
        for (const auto &p : op.parametros) {
            const bool inteiro = p.tipo == Catalogo::TipoC::Int;
            valores << (inteiro ? "7" : QString::fromLatin1(p.nomeDll) + "-valor");
            args.push_back(inteiro ? Argumento::Int(7) : Argumento::Txt(valores.last().toLatin1()));
        }
        // 00000042 is the identifier and 123 the session number, the same pair previa receives
        // below.
        const QByteArray arquivo = UIntegrador::documentoRequisicao(op, "00000042", 123, args);

        // The request file: well-formed, the method, and its parameters in order.
        auto doc = xmlutil::Documento::deTextoOuErro(arquivo.toStdString());
        xmlNode *metodo = doc.primeiro("//Integrador/Componente/Metodo");
        ASSERT_NE(metodo, nullptr);
        EXPECT_EQ(doc.atributo(metodo, "Nome"), std::string(c.metodo));
        QStringList nomes;
        // Walks the first child of Metodo, the parameter list, and takes each parameter's first
        // child element's text as its name.
        for (xmlNode *p : xmlutil::filhosElementos(xmlutil::filhosElementos(metodo).at(0)))
            nomes << QString::fromStdString(doc.texto(xmlutil::filhosElementos(p).at(0)));
        EXPECT_EQ(nomes, QStringList{"numeroSessao"} + c.nomes);
        // Twelve rows of frame, five for each parameter (name, type comment and value in its block).
        QStringList linhasArquivo = QString::fromLatin1(arquivo).split(QStringLiteral("\r\n"));
        // The file uses CRLF and ends with one, so the split leaves a last empty string, which is
        // removed before counting.
        EXPECT_EQ(linhasArquivo.takeLast(), QString());
        // E.g. ConsultarMFe, with numeroSessao alone, has 12 + 5 = 17 rows; CancelarUltimaVenda,
        // with three more parameters, has 12 + 20 = 32.
        EXPECT_EQ(linhasArquivo.size(), 12 + 5 * (c.nomes.size() + 1));

        // The preview is the file without its type comments (unless the operation shows them).
        QStringList preview = DocumentoIntegrador::previa(op, "00000042", valores);
        QStringList semComentarios = linhasArquivo;
        if (!op.previewComTipos)
            semComentarios.removeIf([](const QString &l) { return l.trimmed().startsWith("<!--"); });
        EXPECT_EQ(preview, semComentarios);

        // The template is the preview of its placeholders, the value rows in red.
        QStringList marcadores{QLatin1String(op.modeloSessao)};
        for (const auto &p : op.parametros)
            marcadores << QLatin1String(p.modelo ? p.modelo : p.nomeIntegrador);
        QStringList esperado = DocumentoIntegrador::previa(op, "numeroIdentificador", marcadores);
        // The template never shows type comments, even for operations whose preview keeps them.
        if (op.previewComTipos)
            esperado.removeIf([](const QString &l) { return l.trimmed().startsWith("<!--"); });
        // For operations with comNrDocumento, the template shows the modeloNrDocumento placeholder
        // in that value row instead of the fixed value previa writes.
        if (op.comNrDocumento)
            esperado.replace(esperado.indexOf("          <Valor>01</Valor>"),
                             "          <Valor>" + QLatin1String(op.modeloNrDocumento) + "</Valor>");
        QStringList modelo;
        int vermelhas = 0;
        for (const auto &[texto, vermelho] : DocumentoIntegrador::modelo(op)) {
            modelo << texto;
            // The bool adds as 0 or 1, counting the rows marked red.
            vermelhas += vermelho;
        }
        EXPECT_EQ(modelo, esperado);
        EXPECT_EQ(vermelhas, c.nomes.size() + 2); // identifier, numeroSessao and each parameter
    }
}

// The preview layout follows each operation's catalogue entry. Page 12 gives the plain 20-row
// layout, and page 11 adds a type comment after each parameter name. Page 15 indents some rows
// differently, and the given values are placed as they are.
TEST(DocumentoIntegrador, PreviewSegueAColunaDoCatalogo) {
    const QStringList comum = DocumentoIntegrador::previa(porPagina(12), "00000042", {"000123", "cod"});
    const QStringList comTipos = DocumentoIntegrador::previa(porPagina(11), "00000042", {"000123", "cod"});
    const QStringList status = DocumentoIntegrador::previa(porPagina(15), "00000042", {"000123", "cod"});
    ASSERT_EQ(comum.size(), 20);
    EXPECT_EQ(comum.mid(7, 10),
              QStringList({"      <Parametros>", "        <Parametro>", "          <Nome>numeroSessao</Nome>",
                           "          <Valor>000123</Valor>", "        </Parametro>", "        <Parametro>",
                           "          <Nome>codigoDeAtivacao</Nome>", "          <Valor>cod</Valor>",
                           "        </Parametro>", "      </Parametros>"}));
    // The same call with a type-comment line after each name line.
    ASSERT_EQ(comTipos.size(), 22);
    EXPECT_EQ(comTipos[10], "          <!--int-->");
    EXPECT_EQ(comTipos[15], "          <!--string-->");
    QStringList semTipos = comTipos;
    semTipos.removeAt(15);
    semTipos.removeAt(10);
    // Besides the two comment rows, row 6 also differs between the two operations, so it is copied
    // over before the lists are compared.
    semTipos[6] = comum[6];
    EXPECT_EQ(semTipos, comum);
    // The status queries: uneven indentation on five lines.
    ASSERT_EQ(status.size(), 20);
    // Exact space counts matter: these rows use 5 and 9 spaces where the plain layout uses 6 and
    // 10.
    EXPECT_EQ(status[7], "     <Parametros>");
    EXPECT_EQ(status[9], "          <Nome>numeroSessao</Nome>");
    EXPECT_EQ(status[10], "         <Valor>000123</Valor>");
    EXPECT_EQ(status[13], "         <Nome>codigoDeAtivacao</Nome>");
    EXPECT_EQ(status[14], "          <Valor>cod</Valor>");
    EXPECT_EQ(status[18], "   </Componente>");
}

// The cancellation preview keeps type comments and wraps the document value in CDATA so its markup
// shows literally, while the key is written unwrapped.
TEST(DocumentoIntegrador, PreviewDoCancelamentoComTiposEDocumento) {
    const QStringList l =
        DocumentoIntegrador::previa(porPagina(9), "00000001", {"000001", "cod", "CFe123", "<CFeCanc/>"});
    ASSERT_EQ(l.size(), 32);
    EXPECT_EQ(l.mid(18, 10),
              QStringList({"        <Parametro>", "          <Nome>chave</Nome>", "          <!--string-->",
                           "          <Valor>CFe123</Valor>", "        </Parametro>", "        <Parametro>",
                           "          <Nome>dadosCancelamento</Nome>", "          <!--string-->",
                           "          <Valor><![CDATA[<CFeCanc/>]]></Valor>", "        </Parametro>"}));
}
