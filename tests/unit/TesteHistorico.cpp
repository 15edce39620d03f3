// The call history's store: what a call leaves in it, what counts as pending, the filter and its pages,
// the CSV, and how it degrades when the file cannot be used.
#include "comum/Apoio.h"
#include "historico/Historico.h"
#include "historico/ModeloHistorico.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Catalogo::porPagina;
using Chamada::Desfecho;
using namespace Historico;

namespace {
Chamada::Pedido pedido(int pagina, int sessao, std::vector<Argumento> args = {}, bool integrador = false) {
    Chamada::Pedido p{.operacao = &porPagina(pagina), .numeroSessao = sessao, .argumentos = std::move(args)};
    if (integrador) {
        p.raizIntegrador = QStringLiteral("/tmp/Integrador");
        p.identificador = QStringLiteral("12345678");
    }
    return p;
}

// A completed call with the given reply bytes, outcome and duration. By default it is a plain
// reply that took 5 ms.
Chamada::Resultado resultado(const QByteArray &retorno, Desfecho d = Desfecho::Resposta, qint64 ms = 5) {
    Chamada::Resultado r;
    r.retorno = retorno;
    r.desfecho = d;
    r.duracaoMs = ms;
    return r;
}

// Every byte of the database and its WAL and shared-memory files.
QByteArray bytesDoBanco(const QString &arquivo) {
    // In WAL mode SQLite keeps recent writes in the -wal file until a checkpoint. A secret could
    // be there and not in the main file, so all three files are searched together.
    return leArquivo(arquivo) + leArquivo(arquivo + "-wal") + leArquivo(arquivo + "-shm");
}

// The id of a process that has ended.
qint64 processoEncerrado() {
    // `true` exits at once. QProcess::processId() returns 0 once the process is no longer running,
    // so the id is read after the start and before the wait for the end.
    QProcess p;
    p.start(QStringLiteral("true"));
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}
} // namespace

// Each test gets a fresh temporary folder with the store opened in it under the origin "janela".
// If opening fails, the assertion in SetUp stops the test and prints the store's reason.
class HistoricoBanco : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(banco.abre(dir.path(), "janela")) << banco.motivo().toStdString(); }
    QString arquivo() const { return dir.filePath(NomeArquivo); }
    QTemporaryDir dir;
    Banco banco;
};

TEST_F(HistoricoBanco, UmaChamadaEmDoisPassos) {
    // Written before the call: in progress, with what was sent.
    const qint64 id = banco.inicia(
        pedido(8, 4321, {Argumento::Txt("segredo123"), Argumento::Txt("<CFe/>")}, true), "venda.xml");
    ASSERT_GT(id, 0);
    auto r = banco.registro(id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->desfecho, EmAndamento);
    // The duration stays empty until `conclui` supplies one.
    EXPECT_FALSE(r->duracaoMs);
    EXPECT_EQ(r->operacao, "EnviarDadosVenda");
    EXPECT_EQ(r->acesso, "Integrador");
    EXPECT_EQ(r->origem, "janela");
    EXPECT_EQ(r->processo, QCoreApplication::applicationPid());
    EXPECT_EQ(r->sessao, 4321);
    EXPECT_EQ(r->identificador, "12345678");
    EXPECT_EQ(r->documento, "venda.xml");
    ASSERT_EQ(r->argumentos.size(), 2);
    // The first argument of page 8 is stored under its parameter name with its value masked. The
    // document argument keeps its bytes.
    EXPECT_EQ(r->argumentos[0].nome, "codigoDeAtivacao");
    EXPECT_EQ(r->argumentos[0].valor.toByteArray(), "********");
    EXPECT_EQ(r->argumentos[1].valor.toByteArray(), "<CFe/>");
    EXPECT_FALSE(r->pendente()); // in flight is not lost

    // Completed after it.
    auto res = resultado("004321|06010|1999|Erro não identificado||", Desfecho::Resposta, 37);
    res.xml = "<Integrador/>";
    // The third argument is the list of reply files, stored as the row's `arquivos`.
    banco.conclui(id, res, {"/x/Retornos/Resp_venda.xml"});
    r = banco.registro(id);
    EXPECT_EQ(r->desfecho, "resposta");
    EXPECT_EQ(r->duracaoMs, 37);
    EXPECT_EQ(r->codigo, "06010");
    EXPECT_EQ(r->mensagem, "Erro não identificado");
    EXPECT_EQ(r->retorno, res.retorno);
    EXPECT_EQ(r->xml, "<Integrador/>");
    EXPECT_EQ(r->arquivos, QStringList{"/x/Retornos/Resp_venda.xml"});

    // In DLL access there is no identifier.
    const qint64 dll = banco.inicia(pedido(0, 1));
    EXPECT_EQ(banco.registro(dll)->acesso, "DLL");
    EXPECT_TRUE(banco.registro(dll)->identificador.isEmpty());
}

// The message comes right after the code in "…|08000|msg" and "…|10000|msg" replies. In
// "…|06000|0000|msg" and "…|07007|1218|msg" replies it comes after the extra numeric field. A
// reply with no '|' and an empty reply give both parts empty.
TEST(HistoricoCodigo, CodigoEMensagem) {
    const struct {
        QByteArray retorno;
        QString codigo, mensagem;
    } casos[] = {
        {"000001|08000|SAT em operação||", "08000", "SAT em operação"},
        {"000001|06000|0000|Emitido com sucesso|||QkFTRTY0", "06000", "Emitido com sucesso"},
        {"000001|07007|1218|Cancelado antes||", "07007", "Cancelado antes"},
        {"000001|10000|Resposta com Sucesso|||900004019|DHCP", "10000", "Resposta com Sucesso"},
        {"Pasta do Integrador não encontrada", "", ""},
        {"", "", ""},
    };
    for (const auto &c : casos) {
        const auto [codigo, mensagem] = codigoEMensagem(c.retorno);
        EXPECT_EQ(codigo, c.codigo) << c.retorno.toStdString();
        EXPECT_EQ(mensagem, c.mensagem) << c.retorno.toStdString();
    }
}

TEST_F(HistoricoBanco, SemRespostaEPendente) {
    // Whose reply never came is pending; a reply of any kind is not; a recovery call never is.
    const struct {
        Desfecho desfecho;
        bool pendente;
    } casos[] = {{Desfecho::Resposta, false},
                 {Desfecho::Ocupado, false},
                 {Desfecho::TempoEsgotado, true},
                 {Desfecho::Cancelado, true},
                 {Desfecho::Erro, true}};
    // Counts the outcomes expected to stay pending: three of the five (time-out, cancelled,
    // error).
    int esperados = 0;
    for (const auto &c : casos) {
        const qint64 id = banco.inicia(pedido(8, 10));
        banco.conclui(id, resultado("000010|06098|0000|SAT em processamento||", c.desfecho));
        EXPECT_EQ(banco.registro(id)->pendente(), c.pendente) << Chamada::nome(c.desfecho).toStdString();
        esperados += c.pendente;
    }
    // The third argument to `inicia` marks this as the kind of call that is never pending, even
    // after a time-out.
    const qint64 consulta = banco.inicia(pedido(10, 11), {}, 1);
    banco.conclui(consulta, resultado("", Desfecho::TempoEsgotado));
    EXPECT_FALSE(banco.registro(consulta)->pendente());
    // Both counts are 3. The recovery call adds nothing, and neither do the reply and busy
    // outcomes.
    EXPECT_EQ(banco.pendentes(), esperados);
    EXPECT_EQ(banco.idsPendentes().size(), esperados);

    // Once recovered, or known never to have reached the device, it no longer is; its files are added.
    const QList<qint64> ids = banco.idsPendentes();
    banco.registraRecuperacao(ids[0], Recuperado, {"/x/Resp_a.xml"});
    banco.registraRecuperacao(ids[1], NaoProcessado);
    // 3 − 2 = 1: only the error call is still pending.
    EXPECT_EQ(banco.pendentes(), esperados - 2);
    EXPECT_EQ(banco.registro(ids[0])->situacao(), Recuperado);
    EXPECT_EQ(banco.registro(ids[0])->arquivos, QStringList{"/x/Resp_a.xml"});
    EXPECT_EQ(banco.registro(ids[1])->situacao(), NaoProcessado);
    EXPECT_EQ(banco.registro(ids[1])->desfecho, "cancelado") << "the call's own outcome stays";
}

// The check runs when the store opens, so the store is closed, the row is rewritten by hand and
// the store is opened again, this time under another origin.
TEST_F(HistoricoBanco, EmAndamentoDeUmProcessoQueMorreuViraInterrompido) {
    const qint64 morto = banco.inicia(pedido(8, 1));
    const qint64 vivo = banco.inicia(pedido(8, 2));
    banco.fecha();
    {
        // The scope closes the direct connection before `abre` reads the file.
        ConexaoDeTeste d(arquivo());
        ASSERT_TRUE(d.executa(QStringLiteral("UPDATE chamadas SET processo = %1 WHERE id = %2")
                                  .arg(processoEncerrado())
                                  .arg(morto)));
    }
    ASSERT_TRUE(banco.abre(dir.path(), "quilora-cli"));
    EXPECT_EQ(banco.registro(morto)->desfecho, Interrompido);
    EXPECT_TRUE(banco.registro(morto)->pendente());
    // This process still runs: its call is still in flight.
    EXPECT_EQ(banco.registro(vivo)->desfecho, EmAndamento);
    // Only the row whose process ended counts. The row owned by this still-running process stays
    // in flight and is not pending.
    EXPECT_EQ(banco.pendentes(), 1);
    // The call's completion stands, whatever a start marked meanwhile.
    banco.conclui(vivo, resultado("000002|06000|0000|ok||"));
    EXPECT_EQ(banco.registro(vivo)->desfecho, "resposta");
}

// Covers pages 2, 6 and 1. Their activation codes, the new code given twice, and the two password
// elements inside the configuration document must not reach any byte of the database.
TEST_F(HistoricoBanco, SegredosNuncaGravados) {
    const QByteArray config = "<config><tipoInter>ETHE</tipoInter><proxy_senha>SenhaProxy77</proxy_senha>"
                              "<senha>SenhaWifi88</senha></config>";
    const struct {
        int pagina;
        std::vector<Argumento> args;
    } chamadas[] = {
        {2,
         {Argumento::Int(1), Argumento::Txt("AtivacaoZ123"), Argumento::Txt("11222333000181"),
          Argumento::Int(35)}},
        {6,
         {Argumento::Txt("AtivacaoZ123"), Argumento::Int(2), Argumento::Txt("NovoCodigoQ9"),
          Argumento::Txt("NovoCodigoQ9")}},
        {1, {Argumento::Txt("AtivacaoZ123"), Argumento::Txt(config)}},
    };
    for (const auto &c : chamadas)
        banco.conclui(banco.inicia(pedido(c.pagina, 7, c.args)), resultado("000007|12000|ok||"));
    const QByteArray bytes = bytesDoBanco(arquivo());
    // If nothing had been read, every `contains` check below would pass without proving anything.
    ASSERT_FALSE(bytes.isEmpty());
    for (const char *segredo : {"AtivacaoZ123", "NovoCodigoQ9", "SenhaProxy77", "SenhaWifi88"})
        EXPECT_FALSE(bytes.contains(segredo)) << segredo;
    EXPECT_TRUE(bytes.contains("<tipoInter>ETHE</tipoInter>")) << "the document is kept as sent";
}

TEST_F(HistoricoBanco, ArquivoSoDoDonoEmWal) {
    // One write first, so that the -wal file exists to be checked.
    banco.inicia(pedido(0, 1));
    const auto outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &a : {arquivo(), arquivo() + "-wal"}) {
        EXPECT_TRUE(QFile::permissions(a).testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
#ifndef Q_OS_WIN // no owner-only mode there: the data folder is the user's own
        EXPECT_FALSE(QFile::permissions(a) & outros) << a.toStdString();
#endif
    }
    ConexaoDeTeste d(arquivo());
    // The store must leave the journal in WAL mode and stamp the file with the schema version it
    // writes.
    EXPECT_EQ(d.valor("PRAGMA journal_mode").toString(), "wal");
    EXPECT_EQ(d.valor("PRAGMA user_version").toInt(), VersaoEsquema);
}

TEST_F(HistoricoBanco, FiltroEPaginas) {
    // 450 calls: sales with a long Base64 field, status queries, timed-out consultations.
    const QByteArray base64(400, 'Q');
    // Page by i % 3: i = 1 gives page 5, i = 2 gives page 10, i = 3 gives page 8. That makes 150
    // calls of each. The session is i padded to six digits, so 123 becomes "000123".
    for (int i = 1; i <= 450; ++i) {
        const int pagina = i % 3 == 0 ? 8 : i % 3 == 1 ? 5 : 10;
        const qint64 id = banco.inicia(pedido(pagina, i));
        const QByteArray s = QByteArray::number(i).rightJustified(6, '0');
        // Only page 8 replies end in "CFe35" plus the session. For i = 300 (300 % 3 == 0, so page
        // 8) that is "CFe35000300", the single match of the short-field case below.
        const QByteArray retorno = pagina == 8 ? s + "|06000|0000|Emitido|||" + base64 + "|20250101|CFe35" + s
                                   : pagina == 5 ? s + "|10000|Resposta com Sucesso|||DHCP"
                                                 : s + "|11098|SAT em processamento||";
        banco.conclui(id, resultado(retorno, pagina == 10 ? Desfecho::TempoEsgotado : Desfecho::Resposta));
    }
    auto ids = [](const QList<Linha> &l) {
        QList<qint64> r;
        for (const Linha &x : l)
            r << x.id;
        return r;
    };
    // Newest first, a page at a time, with nothing missed or repeated.
    QList<qint64> todas;
    // Keyset paging: `antes` = 0 starts at the newest row, and each later page begins below the
    // last id of the one before. 450 rows give pages of 200, 200 and 50, and the short last page
    // ends the loop.
    for (qint64 antes = 0;;) {
        const QList<Linha> p = banco.linhas({}, antes, 200);
        todas << ids(p);
        if (p.size() < 200)
            break;
        antes = p.last().id;
    }
    ASSERT_EQ(todas.size(), 450);
    // The database is fresh, so ids run from 1 to 450 and the newest is 450.
    EXPECT_EQ(todas.first(), 450);
    // Read backwards the list is ascending, so as returned it is strictly newest first.
    EXPECT_TRUE(std::is_sorted(todas.rbegin(), todas.rend()));

    const struct {
        Filtro filtro;
        int quantas;
    } casos[] = {
        {{"enviardadosvenda", ""}, 150}, // operation, any case
        {{"000123", ""}, 1},             // session
        {{"10000", ""}, 150},            // code
        {{"RESPOSTA COM", ""}, 150},     // message
        {{"cfe35000300", ""}, 1},        // a short field of the reply
        {{"QQQQQQQQ", ""}, 0},           // not inside a Base64 document
        {{"", "ConsultarNumeroSessao"}, 150},
        {{"000012", "ConsultarNumeroSessao"}, 0}, // session 12 is a status query
        {{"tempo esgotado", ""}, 0},              // the outcome is a column of its own, not the reply
    };
    // The text filter matches operation, session, code, message and short reply fields, and
    // ignores case. It does not match inside the long field or the outcome column. "000012"
    // matches row 12 alone (12 % 3 == 0, a page 8 call), so adding the operation filter leaves
    // nothing.
    for (const auto &c : casos)
        EXPECT_EQ(banco.linhas(c.filtro, 0, 1000).size(), c.quantas)
            << c.filtro.texto.toStdString() << " / " << c.filtro.operacao.toStdString();
    // The distinct operation names, sorted.
    EXPECT_EQ(banco.operacoes(),
              (QStringList{"ConsultarNumeroSessao", "ConsultarStatusOperacional", "EnviarDadosVenda"}));

    // The window's model reads the rows as the view asks for them.
    ModeloHistorico m(banco);
    // The checks here need `TamanhoPagina` to be at least 150 and below 450. The filtered 150 rows
    // then arrive in one read, and the unfiltered table needs further fetches.
    m.defineFiltro({"", "EnviarDadosVenda"});
    EXPECT_EQ(m.rowCount(), 150);
    EXPECT_FALSE(m.canFetchMore({}));
    m.defineFiltro({});
    EXPECT_EQ(m.rowCount(), ModeloHistorico::TamanhoPagina);
    while (m.canFetchMore({}))
        m.fetchMore({});
    EXPECT_EQ(m.rowCount(), 450);
    // Row 0 is id 450 (450 % 3 == 0, page 8, a reply). Row 1 is id 449 (449 % 3 == 2, page 10,
    // timed out). `linhaDe` maps a table row back to its id.
    EXPECT_EQ(m.data(m.index(0, ModeloHistorico::Sessao)).toString(), "000450");
    EXPECT_EQ(m.data(m.index(0, ModeloHistorico::Desfecho)).toString(), "resposta");
    EXPECT_EQ(m.data(m.index(1, ModeloHistorico::Desfecho)).toString(), "tempo esgotado");
    EXPECT_EQ(m.linhaDe(1), 449);
}

TEST_F(HistoricoBanco, Csv) {
    const qint64 a = banco.inicia(pedido(0, 1));
    banco.conclui(a, resultado("000001|08000|SAT em operação||"));
    const qint64 b =
        banco.inicia(pedido(4, 2, {Argumento::Txt("cod12345"), Argumento::Txt("<CFe a=\"1\">\r\n</CFe>")}));
    // The message holds both ';' and quotes, and the document argument holds quotes and a CR LF,
    // so both fields must be quoted.
    banco.conclui(b, resultado("000002|09001|Código; \"inválido\"||"), {"/r/Resp_CFeFimAFim.xml"});
    const QString csv = dir.filePath("h.csv");
    QString erro;
    ASSERT_TRUE(banco.exportaCsv(csv, {}, &erro)) << erro.toStdString();
    const QByteArray bytes = leArquivo(csv);
    // The file starts with the UTF-8 byte order mark, which is skipped before decoding.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString texto = QString::fromUtf8(bytes.mid(3));
    // The quoted document field holds its own CR LF, so after the header these pieces are not one
    // per record. Only the header and the start of the first record are compared as lines.
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas[0], "id;início;operação;acesso;origem;sessão;identificador;código;mensagem;desfecho;"
                         "recuperação;recupera;duração (ms);arquivos;erro;argumentos;retorno");
    // Newest first; a field with ";", quotes or line breaks is quoted, its quotes doubled.
    EXPECT_TRUE(linhas[1].startsWith(QStringLiteral("%1;").arg(b)));
    EXPECT_TRUE(texto.contains(QStringLiteral(";09001;\"Código; \"\"inválido\"\"\";resposta;")));
    // The arguments field is name=value per argument, joined by "\n". The activation code is
    // masked and the quotes are doubled.
    EXPECT_TRUE(texto.contains(
        QStringLiteral("\"codigoDeAtivacao=********\ndadosVenda=<CFe a=\"\"1\"\">\r\n</CFe>\"")));
    // The older record has an empty identifier because it was a DLL call.
    EXPECT_TRUE(texto.contains(QStringLiteral(";000001;;08000;SAT em operação;resposta;")));
    EXPECT_FALSE(bytes.contains("cod12345"));
    // The filter the table shows is the one exported.
    ASSERT_TRUE(banco.exportaCsv(csv, {"", "ConsultarSAT"}));
    // With only the page 0 call left, two CR LFs means one after the header and one after that
    // single record.
    EXPECT_EQ(QString::fromUtf8(leArquivo(csv)).count(QStringLiteral("\r\n")), 2);
    // A folder that does not exist: the reason, and no file.
    EXPECT_FALSE(banco.exportaCsv(dir.filePath("nao/existe/h.csv"), {}, &erro));
    EXPECT_TRUE(erro.contains(QDir::toNativeSeparators("nao/existe"))) << erro.toStdString();
}

// A file that is not a database is renamed aside, byte for byte, and a new store is created in its
// place. Opening succeeds but carries a warning.
TEST(HistoricoFalhas, ArquivoDanificadoPostoDeLado) {
    QTemporaryDir dir;
    const QByteArray lixo = QByteArray(8192, 'x');
    escreveArquivo(dir.filePath(NomeArquivo), lixo);
    Banco banco;
    ASSERT_TRUE(banco.abre(dir.path(), "janela")) << banco.motivo().toStdString();
    EXPECT_TRUE(banco.aviso().contains("danificado")) << banco.aviso().toStdString();
    const QStringList guardados = QDir(dir.path()).entryList({"historico-danificado-*.sqlite"});
    ASSERT_EQ(guardados.size(), 1);
    EXPECT_EQ(leArquivo(dir.filePath(guardados[0])), lixo) << "set aside as it was, never deleted";
    EXPECT_GT(banco.inicia(pedido(0, 1)), 0);
}

TEST(HistoricoFalhas, EsquemaMaisNovoNaoETocado) {
    QTemporaryDir dir;
    {
        ConexaoDeTeste d(dir.filePath(NomeArquivo));
        // An otherwise empty database whose schema version is set above any the store knows.
        d.executa("PRAGMA user_version = 99");
    }
    const QByteArray antes = leArquivo(dir.filePath(NomeArquivo));
    Banco banco;
    EXPECT_FALSE(banco.abre(dir.path(), "janela"));
    EXPECT_TRUE(banco.motivo().contains("versão mais nova")) << banco.motivo().toStdString();
    EXPECT_EQ(banco.inicia(pedido(0, 1)), 0);
    // Refusing to open also means leaving the newer file exactly as it was.
    EXPECT_EQ(leArquivo(dir.filePath(NomeArquivo)), antes);
}

#ifdef Q_OS_LINUX // another user's identity: see ComoOutroUsuario
// The folder allows writing only to its owner, so the other identity used while opening cannot
// create the file.
TEST(HistoricoFalhas, PastaSemPermissaoDeGravacao) {
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                          QFile::ExeOther);
    Banco banco;
    // The spy is attached before `abre`, so the failed open itself must raise the signal, and only
    // once.
    QSignalSpy aviso(&banco, &Banco::indisponivel);
    {
        ComoOutroUsuario outro;
        EXPECT_FALSE(banco.abre(dir.path(), "janela"));
    }
    EXPECT_TRUE(banco.motivo().contains(QDir::toNativeSeparators(dir.filePath(NomeArquivo))))
        << banco.motivo().toStdString();
    EXPECT_EQ(aviso.count(), 1);
    // Recording and queries are quiet no-ops.
    EXPECT_EQ(banco.inicia(pedido(0, 1)), 0);
    // Id 1 on a store that never opened: nothing is written and nothing is signalled.
    banco.conclui(1, resultado("x"));
    EXPECT_TRUE(banco.linhas({}).isEmpty());
    EXPECT_EQ(banco.pendentes(), 0);
    EXPECT_EQ(aviso.count(), 1);
}
#endif

// Covers a lock taken while the store is open and a lock present when it opens. Once the lock is
// released, the same object reopens.
TEST(HistoricoFalhas, TravadoPorOutroProcesso) {
    QTemporaryDir dir;
    Banco banco;
    ASSERT_TRUE(banco.abre(dir.path(), "janela"));
    const qint64 antes = banco.inicia(pedido(0, 1));
    QSignalSpy aviso(&banco, &Banco::indisponivel);
    {
        TravaDeBanco trava(dir.filePath(NomeArquivo));
        // Held while the store is open: the call's completion cannot be written, and recording stops.
        banco.conclui(antes, resultado("000001|08000|ok||"));
        EXPECT_FALSE(banco.disponivel());
        EXPECT_TRUE(banco.motivo().contains("em uso por outro programa")) << banco.motivo().toStdString();
        EXPECT_EQ(aviso.count(), 1);
        // Held when the store opens.
        Banco outro;
        EXPECT_FALSE(outro.abre(dir.path(), "janela"));
        EXPECT_TRUE(outro.motivo().contains("em uso por outro programa")) << outro.motivo().toStdString();
    }
    // Let go: the next start records again, and the call recorded before is still there.
    ASSERT_TRUE(banco.abre(dir.path(), "janela"));
    EXPECT_EQ(banco.registro(antes)->desfecho, EmAndamento);
}
