// Request files byte for byte, and reply collection against real files in a temporary Output folder.
#include "access/Catalogo.h"
#include "access/UIntegrador.h"
#include "comum/Apoio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace UIntegrador;
using Catalogo::porPagina;

namespace {
QByteArray linhasCrLf(std::initializer_list<const char *> l) {
    QByteArray r;
    for (const char *x : l)
        r += QByteArray(x) + "\r\n";
    return r;
}
} // namespace

// Markup characters in a plain text value become entities. A document value goes in CDATA, where
// an inner "]]>" is split across two sections, so reading the sections back gives the original
// bytes. The nrDocumento parameter "01" is written although no argument supplied it.
TEST(RequisicaoIntegrador, DocumentosByteAByte) {
    // The session number is always the first parameter, typed `<!--int-->`. Page 0 takes no other
    // parameter.
    EXPECT_EQ(documentoRequisicao(porPagina(0), "00012345", 123, {}),
              linhasCrLf({"<?xml version=\"1.0\" encoding=\"utf-8\" ?>", "<Integrador>", "  <Identificador>",
                          "    <Valor>00012345</Valor>", "  </Identificador>", "  <Componente Nome=\"MF-e\">",
                          "    <Metodo Nome=\"ConsultarMFe\">", "      <Parametros>", "        <Parametro>",
                          "          <Nome>numeroSessao</Nome>", "          <!--int-->",
                          "          <Valor>123</Valor>", "        </Parametro>", "      </Parametros>",
                          "    </Metodo>", "  </Componente>", "</Integrador>"}));
    // The fullest document; values that would break the XML are written so the Integrador reads back
    // exactly the bytes given.
    EXPECT_EQ(documentoRequisicao(porPagina(8), "00000001", 7,
                                  {Argumento::Txt("a<b&c>"), Argumento::Txt("<CFe>\xC3\xA7]]>fim</CFe>")}),
              linhasCrLf({"<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                          "<Integrador>",
                          "  <Identificador>",
                          "    <Valor>00000001</Valor>",
                          "  </Identificador>",
                          "  <Componente Nome=\"MF-e\">",
                          "    <Metodo Nome=\"EnviarDadosVenda\">",
                          "      <Parametros>",
                          "        <Parametro>",
                          "          <Nome>numeroSessao</Nome>",
                          "          <!--int-->",
                          "          <Valor>7</Valor>",
                          "        </Parametro>",
                          "        <Parametro>",
                          "          <Nome>codigoDeAtivacao</Nome>",
                          "          <!--string-->",
                          "          <Valor>a&lt;b&amp;c&gt;</Valor>",
                          "        </Parametro>",
                          "        <Parametro>",
                          "          <Nome>dadosVenda</Nome>",
                          "          <!--string-->",
                          "          <Valor><![CDATA[<CFe>\xC3\xA7]]]]><![CDATA[>fim</CFe>]]></Valor>",
                          "        </Parametro>",
                          "        <Parametro>",
                          "          <Nome>nrDocumento</Nome>",
                          "          <!--string-->",
                          "          <Valor>01</Valor>",
                          "        </Parametro>",
                          "      </Parametros>",
                          "    </Metodo>",
                          "  </Componente>",
                          "</Integrador>"}));
}

// Each case gives chosen lines by 1-based number and the total line count. Page 2 writes its
// integer first argument as a string, while the last one stays an int. Page 5 uses shallower
// indentation and has 22 lines.
TEST(RequisicaoIntegrador, FormasPorOperacao) {
    struct {
        int pagina;
        std::vector<Argumento> args;
        std::vector<std::pair<int, QByteArray>> linhas; // line number (from 1) and text
        int total;
    } casos[] = {
        {2,
         {Argumento::Int(1), Argumento::Txt("12345678"), Argumento::Txt("11222333000181"),
          Argumento::Int(23)},
         {{16, "          <!--string-->"},
          {17, "          <Valor>1</Valor>"},
          {31, "          <!--int-->"},
          {32, "          <Valor>23</Valor>"}},
         37},
        {4, {Argumento::Txt("c"), Argumento::Txt("<x/>")}, {{7, "    <Metodo Nome=\"TesteFimAFim\">"}}, 27},
        {5,
         {Argumento::Txt("cod")},
         {{8, "     <Parametros>"},
          {11, "         <!--int-->"},
          {12, "         <Valor>-5</Valor>"},
          {15, "         <Nome>codigoDeAtivacao</Nome>"},
          {16, "          <!--string-->"},
          {17, "          <Valor>cod</Valor>"},
          {21, "   </Componente>"}},
         22},
        {16, {Argumento::Txt(""), Argumento::Txt("<config/>|||")}, {{27, "          <Valor>01</Valor>"}}, 32},
        {10,
         {Argumento::Txt("c"), Argumento::Int(654321)},
         {{21, "          <!--int-->"}, {22, "          <Valor>654321</Valor>"}},
         27},
    };
    for (const auto &c : casos) {
        const auto &op = porPagina(c.pagina);
        // Page 5 is sent session −5 and the rest 0. Splitting on '\n' leaves a '\r' on each line
        // (hence `t + "\r"`) and one empty piece after the final CR LF.
        QList<QByteArray> l =
            documentoRequisicao(op, "99999998", -5 + (c.pagina == 5 ? 0 : 5), c.args).split('\n');
        ASSERT_EQ(l.takeLast(), QByteArray()); // CR LF after the last line too
        EXPECT_EQ(l.size(), c.total) << c.pagina;
        for (const auto &[n, t] : c.linhas)
            EXPECT_EQ(l.at(n - 1), t + "\r") << c.pagina << " linha " << n;
    }
    // The file name is the name for the operation, then the identifier, then ".xml". An empty
    // identifier leaves the name alone. For page 4 the name differs in case from the method
    // written in the document.
    EXPECT_EQ(nomeArquivoRequisicao(porPagina(4), "00000042"), QStringLiteral("TesteFimaFim00000042.xml"));
    EXPECT_EQ(nomeArquivoRequisicao(porPagina(6), "00000042"),
              QStringLiteral("TrocarCodigoAtivacao00000042.xml"));
    EXPECT_EQ(nomeArquivoRequisicao(porPagina(0), ""), QStringLiteral("ConsultarMFe.xml"));
}

TEST(RequisicaoIntegrador, RespostaOcupadoEFalhaDeDiretorios) {
    // The session is padded to six digits (4711 becomes "004711"); a seven-digit session is kept
    // whole. Pages 8 and 9 carry the extra "0000" field and page 0 does not.
    EXPECT_EQ(respostaOcupado(porPagina(8), 4711),
              "004711|06098|0000|SAT em processamento. Tente novamente.||");
    EXPECT_EQ(respostaOcupado(porPagina(0), 4711), "004711|08098|SAT em processamento. Tente novamente.||");
    EXPECT_EQ(respostaOcupado(porPagina(9), 1234567),
              "1234567|07098|0000|SAT em processamento. Tente novamente.||");
    // With no Input folder the request ends as `SemPastas`, with this exact text as the reply.
    QTemporaryDir raiz; // no Input folder in it
    ClienteIntegrador cliente;
    const Resultado r = cliente.requisita(
        {.operacao = &porPagina(0), .identificador = "00000001", .numeroSessao = 1, .raiz = raiz.path()});
    EXPECT_EQ(
        r.retorno,
        QByteArray("Diret\xC3\xB3rios do Integrador n\xC3\xA3o est\xC3\xA3o presentes.\n\rVerifique se o "
                   "Integrador est\xC3\xA1 devidamente instalado."));
    EXPECT_EQ(r.fim, FimEspera::SemPastas);
}

namespace {

// Each test gets its own root holding both Output and Input. Collectors watch Output, and requests
// use session 4711 with a default deadline of 5 s.
class Coleta : public ::testing::Test {
protected:
    void SetUp() override {
        saida = raiz.filePath("Output");
        QDir().mkpath(saida);
        QDir().mkpath(raiz.filePath("Input"));
    }
    // A collection for the identifier, ending after 'ms' at the latest.
    Coletor coletor(int identificador, int ms = 5000) {
        return Coletor(cliente, saida, identificador, QDeadlineTimer(ms));
    }
    Requisicao requisicao(int pagina, const QString &identificador, int ms = 5000) {
        return {.operacao = &porPagina(pagina),
                .identificador = identificador,
                .numeroSessao = 4711,
                .raiz = raiz.path(),
                .prazo = QDeadlineTimer(ms)};
    }
    // A reply file written some time ago (so it is read at once).
    void resposta(const QString &nome, const QByteArray &conteudo, bool antigo = true) {
        // `setFileTime` needs an open file, so the file is opened again in ReadWrite mode, which
        // keeps its content. The time is set 60 s back.
        QFile f(QDir(saida).filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        f.close();
        if (antigo) {
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        }
    }
    // A null `erro` (the default) leaves out the Erro element. An empty but non-null one would
    // write an empty Erro.
    static QByteArray doc(const QByteArray &id, const QByteArray &retorno, const QByteArray &erro = {}) {
        QByteArray d = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Integrador><Identificador><Valor>" + id +
                       "</Valor></Identificador>";
        if (!erro.isNull())
            d += "<Erro><Valor>" + erro + "</Valor></Erro>";
        return d + "<Resposta><retorno>" + retorno + "</retorno></Resposta></Integrador>";
    }
    bool existe(const QString &nome) { return QFile::exists(QDir(saida).filePath(nome)); }
    QTemporaryDir raiz;
    QString saida;
    ClienteIntegrador cliente;
};

} // namespace

// A return of 1 means a reply was taken. Entities are decoded, other bytes come back as written,
// and the file is deleted.
TEST_F(Coleta, RespostaDaRequisicaoETomadaEApagada) {
    resposta("r.xml", doc("00012345", "000123|08000|SAT em opera\xC3\xA7\xC3\xA3o &amp; \xE7||"));
    Coletor c = coletor(12345);
    EXPECT_EQ(c.AguardaRetornoIntegrador(), 1);
    EXPECT_EQ(c.retorno(), QByteArray("000123|08000|SAT em opera\xC3\xA7\xC3\xA3o & \xE7||"));
    EXPECT_TRUE(c.xml().contains("<retorno>000123|08000"));
    EXPECT_FALSE(existe("r.xml"));
}

TEST_F(Coleta, OutrosIdentificadoresComESemErro) {
    // Identifier 777 is not 12345. The matching file has an empty reply text.
    resposta("a.xml", doc("777", "000001|08000|de outro||"));
    resposta("b.xml", doc("12345", ""));
    Coletor c = coletor(12345, 300);
    // With only these files and a 300 ms deadline, the wait ends and returns 2.
    EXPECT_EQ(c.AguardaRetornoIntegrador(), 2); // nothing to take: the deadline ends the wait
    EXPECT_TRUE(existe("a.xml"));
    EXPECT_TRUE(existe("b.xml")); // matching but without a reply text: left in place
    EXPECT_TRUE(c.retorno().isEmpty());
    // The matching file's document is kept even though no reply text came from it.
    EXPECT_TRUE(c.xml().contains("<Valor>12345</Valor>"));
    // An error reply is taken whatever its identifier; it carries no reply XML.
    QFile::remove(QDir(saida).filePath("b.xml"));
    // Identifier 999: an error reply is taken anyway, and its error text becomes the reply.
    resposta("c.xml", doc("999", "", "Falha no Integrador"));
    Coletor erro = coletor(12345);
    EXPECT_EQ(erro.AguardaRetornoIntegrador(), 1);
    EXPECT_EQ(erro.retorno(), QByteArray("Falha no Integrador"));
    EXPECT_TRUE(erro.xml().isEmpty());
    EXPECT_FALSE(existe("c.xml"));
    EXPECT_TRUE(existe("a.xml"));
}

TEST_F(Coleta, PastaVaziaOuAusenteECancelamento) {
    Coletor vazia = coletor(1);
    // Both an empty Output folder and a missing one give 0.
    EXPECT_EQ(vazia.AguardaRetornoIntegrador(), 0);
    Coletor ausente(cliente, raiz.filePath("naoexiste"), 1, QDeadlineTimer(5000));
    EXPECT_EQ(ausente.AguardaRetornoIntegrador(), 0);
    // A request that gets no reply ends with the exact busy reply (Cancelar ends it as a time-out does).
    std::atomic<bool> cancelar{true};
    Requisicao cancelada = requisicao(9, "00000042");
    cancelada.cancelar = &cancelar;
    Resultado r = cliente.requisita(cancelada);
    EXPECT_EQ(r.retorno, "004711|07098|0000|SAT em processamento. Tente novamente.||");
    EXPECT_EQ(r.fim, FimEspera::Cancelado);
    EXPECT_TRUE(QFile::exists(raiz.filePath("Input/CancelarUltimaVenda00000042.xml")));
    // A zero deadline ends the wait as a time-out with page 0's busy reply.
    r = cliente.requisita(requisicao(0, "00000043", 0));
    EXPECT_EQ(r.retorno, "004711|08098|SAT em processamento. Tente novamente.||");
    EXPECT_EQ(r.fim, FimEspera::TempoEsgotado);
    // An empty identifier: the file is still written, then the number conversion fails.
    EXPECT_THROW(cliente.requisita(requisicao(0, "")), ErroIntegrador);
    EXPECT_TRUE(QFile::exists(raiz.filePath("Input/ConsultarMFe.xml")));
}

// The first 40 bytes are flushed before the collector starts, and the rest follows 300 ms later.
// The file's modification time is recent, so the collector must wait and must not take the
// part-written document.
TEST_F(Coleta, ArquivoAindaSendoEscritoEsperaOEscritor) {
    const QByteArray completo = doc("5", "000005|08000|ok||");
    QFile f(QDir(saida).filePath("lento.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(completo.left(40));
    f.flush();
    std::thread escritor([&] {
        QThread::msleep(300); // a slow writer, not a synchronisation
        f.write(completo.mid(40));
        f.close();
    });
    Coletor c = coletor(5);
    int r = c.AguardaRetornoIntegrador();
    // The thread uses `f` by reference, so it is joined before the checks and before `f` goes out
    // of scope.
    escritor.join();
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c.retorno(), QByteArray("000005|08000|ok||"));
}

// Files from other writers that cannot be used stay in Output and do not keep a request from its own
// reply; when a wait ends without a reply, they are named.
TEST_F(Coleta, ArquivosIlegiveisNaoImpedemAResposta) {
    // Two fixtures are copied in. Of the files written here, one is cut short, one has another
    // root, and one hides a comment inside its identifier.
    const QString hostis = QStringLiteral(QV_FIXTURES "/hostis/");
    for (const char *f : {"resposta-utf16-bomba.xml", "resposta-utf16-entidade-externa.xml"})
        QFile::copy(hostis + f, QDir(saida).filePath(f));
    resposta("ruim.xml", "<Integrador><Identificador>");
    resposta("outro.xml", "<Outro/>");
    resposta("comentario.xml", doc("5<!--x-->", "000005|08000|de quem?||"));
    // Another request's reply whose reply text is not a text: its reply text is never read.
    resposta("alheia.xml", doc("6", "<x/>"));
    resposta("r.xml", doc("5", "000005|08000|ok||"));
    Coletor c = coletor(5);
    EXPECT_EQ(c.AguardaRetornoIntegrador(), 1);
    EXPECT_EQ(c.retorno(), QByteArray("000005|08000|ok||"));
    EXPECT_FALSE(existe("r.xml"));
    // Only r.xml was taken. The two copies, ruim, outro, comentario and alheia remain: six files.
    EXPECT_EQ(QDir(saida).entryList(QDir::Files).size(), 6);

    // The hostile replies answer 77 and 78, but are refused before any of their text is read. The wait
    // ends without a reply, naming the files that could not be read.
    const Resultado r = cliente.requisita(requisicao(0, "00000077", 200));
    EXPECT_EQ(r.fim, FimEspera::TempoEsgotado);
    EXPECT_EQ(r.ignorados.size(), 5);
    const QString m = avisoIgnorados(r);
    for (const char *nome : {"resposta-utf16-bomba.xml", "resposta-utf16-entidade-externa.xml", "ruim.xml",
                             "outro.xml", "comentario.xml"})
        EXPECT_TRUE(m.contains(QDir::toNativeSeparators(QDir(saida).filePath(nome)))) << nome;
    EXPECT_TRUE(m.contains("<!DOCTYPE>")) << m.toStdString();
    EXPECT_TRUE(m.contains("\"Integrador\"")) << m.toStdString();
    EXPECT_FALSE(m.contains("alheia.xml"));
    // The failed wait deletes nothing.
    EXPECT_EQ(QDir(saida).entryList(QDir::Files).size(), 6);

    // The reply of this request whose reply text holds an element ends the call; the file stays.
    Coletor seis = coletor(6);
    EXPECT_THROW(seis.AguardaRetornoIntegrador(), ErroIntegrador);
    EXPECT_TRUE(existe("alheia.xml"));
}

// Checked against 12345. Leading zeros, leading blanks, '+' and '$' followed by hex digits (0x3039
// = 12345) are accepted. A trailing blank or letter, an empty value, and a number too large to
// convert are rejected. Every case stays readable, and a non-match has an empty reply text.
TEST(RespostaIntegrador, IdentificadorPelaRegraDosInteiros) {
    struct {
        QByteArray valor;
        bool responde;
    } casos[] = {{"00012345", true}, {"  12345", true}, {"12345 ", false}, {"$3039", true},
                 {"+12345", true},   {"12345x", false}, {"", false},       {"99999999999", false}};
    for (const auto &c : casos) {
        const QByteArray d = "<Integrador><Identificador><Valor>" + c.valor +
                             "</Valor></Identificador><Resposta><retorno>r</retorno></Resposta></Integrador>";
        ArquivoResposta a = leArquivoResposta(d, 12345);
        EXPECT_TRUE(a.legivel);
        EXPECT_EQ(a.candidato, c.responde) << c.valor.toStdString();
        EXPECT_EQ(a.retorno, c.responde ? "r" : "") << c.valor.toStdString();
    }
    // An error reply answers any request; its reply text is not read.
    ArquivoResposta e = leArquivoResposta("<Integrador><Erro><Valor>falhou</Valor></Erro><Resposta><retorno>"
                                          "<x/></retorno></Resposta></Integrador>",
                                          1);
    // A matching error file is a candidate. Its reply text holds an element but is not read, so
    // nothing throws.
    EXPECT_TRUE(e.candidato);
    EXPECT_EQ(e.erro, "falhou");
    // A text beside a comment is not one text.
    EXPECT_THROW(leArquivoResposta("<Integrador><Identificador><Valor>1</Valor></Identificador><Resposta>"
                                   "<retorno>r<!--c--></retorno></Resposta></Integrador>",
                                   1),
                 ErroIntegrador);
    EXPECT_FALSE(
        leArquivoResposta("<Integrador><Erro><Valor>e<!--c--></Valor></Erro></Integrador>", 1).legivel);
}

TEST(RespostaIntegrador, RetornoEmCdataEntreEspacos) {
    // A reply string in a CDATA section laid out on its own lines is the section's text; texts and sections
    // side by side are one text.
    const struct {
        QByteArray retorno, esperado;
    } casos[] = {
        {"\n      <![CDATA[000001|08000|a<b&c||]]>\n    ", "000001|08000|a<b&c||"},
        {"<![CDATA[000001|]]><![CDATA[08000||]]>", "000001|08000||"},
        {"000001|<![CDATA[08000]]>||", "000001|08000||"},
        {"  000001|08000||  ", "  000001|08000||  "}, // no section: the blanks are the text's own
    };
    for (const auto &c : casos) {
        const QByteArray d =
            "<Integrador><Identificador><Valor>1</Valor></Identificador><Resposta><retorno>" + c.retorno +
            "</retorno></Resposta></Integrador>";
        EXPECT_EQ(leArquivoResposta(d, 1).retorno, c.esperado) << c.retorno.toStdString();
    }
}

#ifdef Q_OS_LINUX // another user's identity: see ComoOutroUsuario
// Input allows no writing for anyone, and the root gives its group nothing. Under the other
// identity the request ends as `SemPermissao`, and the reply names the Input folder in native
// form.
TEST(RequisicaoIntegrador, PastaInputSemPermissaoDeGravacao) {
    QTemporaryDir raiz;
    QDir().mkpath(raiz.filePath("Input"));
    QFile::setPermissions(raiz.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(raiz.filePath("Input"),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    ClienteIntegrador cliente;
    Resultado r;
    {
        ComoOutroUsuario outro;
        r = cliente.requisita({.operacao = &porPagina(0), .identificador = "00000001", .raiz = raiz.path()});
    }
    EXPECT_EQ(r.fim, FimEspera::SemPermissao);
    EXPECT_EQ(QString::fromUtf8(r.retorno),
              QStringLiteral("Sem permissão para gravar na pasta do Integrador \"%1\".\n\r"
                             "Verifique as permissões da pasta.")
                  .arg(QDir::toNativeSeparators(raiz.filePath("Input"))));
}
#endif

TEST_F(Coleta, MarcaDeOrdemDeBytes) {
    // The UTF-8 byte order mark before the document is skipped, and the reply comes back intact.
    resposta("bom.xml", "\xEF\xBB\xBF" + doc("9", "000009|08000|opera\xC3\xA7\xC3\xA3o||"));
    Coletor c = coletor(9);
    EXPECT_EQ(c.AguardaRetornoIntegrador(), 1);
    EXPECT_EQ(c.retorno(), QByteArray("000009|08000|opera\xC3\xA7\xC3\xA3o||"));
}
