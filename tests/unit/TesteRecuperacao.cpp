// Recovery of a call whose reply never came: what the device's answer to ConsultarNumeroSessao means, and
// the steps that record the query, keep the recovered document and settle the pending row.
#include "comum/Apoio.h"
#include "historico/Recuperacao.h"
#include "logic/Respostas.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Catalogo::porPagina;
using Chamada::Desfecho;
using namespace Historico;

namespace {
const QByteArray Cfe =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CFe><infCFe Id=\"CFe35\">ação</infCFe></CFe>";

// A success reply that carries a document, as the device sends it for each operation.
QByteArray venda(int sessao, const char *codigo = "06000") {
    return QByteArray::number(sessao).rightJustified(6, '0') + "|" + codigo +
           "|0000|Emitido com sucesso + conteúdo notas.|||" + Cfe.toBase64() +
           "|20250101120000|CFe35250111222333000181590000000000011234567890|5.00|11144477735|" +
           QByteArray(344, 'A');
}
QByteArray fimAFim(int sessao) {
    return QByteArray::number(sessao).rightJustified(6, '0') + "|09000|Emitido com sucesso|||" +
           Cfe.toBase64() + "|20250101120000|000000|CFe35250111222333000181590000000000011234567890";
}

Registro pendente(const char *operacao, int sessao, const QString &documento = {}) {
    Registro r;
    r.id = 1;
    r.operacao = QLatin1String(operacao);
    r.sessao = sessao;
    r.documento = documento;
    r.desfecho = Interrompido;
    return r;
}
} // namespace

TEST(Recuperacao, OQueARespostaDiz) {
    const struct {
        const char *operacao;
        QByteArray retorno;
        Conclusao conclusao;
        std::optional<Arquivos::Saida> saida;
        QString nome;
    } casos[] = {
        // The call's own reply: its session and its operation's code family.
        {"EnviarDadosVenda", venda(123), Conclusao::Recuperado, Arquivos::Saida::Retorno, "venda.xml"},
        {"CancelarUltimaVenda", venda(123, "07000"), Conclusao::Recuperado,
         Arquivos::Saida::RetornoCancelamento, "venda.xml"},
        {"TesteFimAFim", fimAFim(123), Conclusao::Recuperado, Arquivos::Saida::Retorno, "CFeFimAFim.xml"},
        // Recovered, but nothing to keep: a refusal, or an operation that keeps no document.
        {"EnviarDadosVenda", "000123|06010|1999|Erro não identificado||", Conclusao::Recuperado, {}, {}},
        {"ConsultarSAT", "000123|08000|SAT em operação||", Conclusao::Recuperado, {}, {}},
        // The device has no such session: the call never reached it.
        {"EnviarDadosVenda", "000999|11003|Sessão não existe||", Conclusao::NaoProcessado, {}, {}},
        // Anything else leaves it unknown.
        {"EnviarDadosVenda", "000999|11001|Código ativação inválido||", Conclusao::Pendente, {}, {}},
        {"EnviarDadosVenda",
         "000999|11098|SAT em processamento. Tente novamente.||",
         Conclusao::Pendente,
         {},
         {}},
        {"EnviarDadosVenda", venda(124), Conclusao::Pendente, {}, {}},    // another session's reply
        {"CancelarUltimaVenda", venda(123), Conclusao::Pendente, {}, {}}, // another operation's reply
        {"EnviarDadosVenda", "Pasta do Integrador não encontrada", Conclusao::Pendente, {}, {}},
    };
    for (const auto &c : casos) {
        const Analise a = analisa(pendente(c.operacao, 123, "venda.xml"), c.retorno);
        const std::string quem = std::string(c.operacao) + " " + c.retorno.left(40).toStdString();
        EXPECT_EQ(a.conclusao, c.conclusao) << quem;
        EXPECT_EQ(a.documento.has_value(), c.saida.has_value()) << quem;
        EXPECT_FALSE(a.linhas.isEmpty()) << quem;
        if (c.saida && a.documento) {
            EXPECT_EQ(a.documento->saida, *c.saida) << quem;
            EXPECT_EQ(a.documento->nome, c.nome) << quem;
            EXPECT_EQ(a.documento->dados, Respostas::comQuebrasCRLF(Cfe)) << quem;
        }
    }
    const Analise a = analisa(pendente("EnviarDadosVenda", 123, "venda.xml"), venda(123));
    EXPECT_TRUE(a.linhas.contains("Chave de Consulta: CFe35250111222333000181590000000000011234567890"));
}

class RecuperacaoNoBanco : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(banco.abre(dir.path(), "janela"));
        idVenda = banco.inicia({.operacao = &porPagina(8), .numeroSessao = 123}, "venda.xml");
        Chamada::Resultado r;
        r.desfecho = Desfecho::TempoEsgotado;
        r.retorno = "000123|06098|0000|SAT em processamento. Tente novamente.||";
        banco.conclui(idVenda, r);
    }
    // Recovers the sale with 'retorno' as the device's answer (or 'desfecho' when none came); the call made
    // is kept in 'feita'.
    ResultadoRecuperacao recupera(const QByteArray &retorno, Desfecho desfecho = Desfecho::Resposta) {
        return Historico::recupera(banco, idVenda, "cod12345", {.numeroSessao = 555}, dir.path(), dir.path(),
                                   [&](const Chamada::Pedido &p) {
                                       feita = p;
                                       Chamada::Resultado r;
                                       r.retorno = retorno;
                                       r.desfecho = desfecho;
                                       return r;
                                   });
    }
    QTemporaryDir dir;
    Banco banco;
    qint64 idVenda = 0;
    Chamada::Pedido feita;
};

TEST_F(RecuperacaoNoBanco, VendaRecuperadaESalva) {
    const ResultadoRecuperacao res = recupera(venda(123));
    EXPECT_EQ(res.conclusao, Conclusao::Recuperado);
    // The query: ConsultarNumeroSessao for the sale's session, under the session number it was given.
    EXPECT_EQ(QLatin1String(feita.operacao->nome), "ConsultarNumeroSessao");
    EXPECT_EQ(feita.numeroSessao, 555);
    ASSERT_EQ(feita.argumentos.size(), 2u);
    EXPECT_EQ(feita.argumentos[0].texto, "cod12345");
    EXPECT_EQ(feita.argumentos[1].numero, 123);
    // Kept as the sale's page keeps it, and said so.
    const QString arquivo = QDir(dir.path()).filePath("Retornos/Resp_venda.xml");
    EXPECT_EQ(leArquivo(arquivo), Respostas::comQuebrasCRLF(Cfe));
    EXPECT_TRUE(res.texto.contains("CFe de retorno salvo na pasta Retornos com nome: Resp_venda.xml"));
    // The query is a row of its own, linked to the sale, which is settled.
    const auto consulta = banco.registro(res.consulta);
    ASSERT_TRUE(consulta);
    EXPECT_EQ(consulta->recupera, idVenda);
    EXPECT_EQ(consulta->retorno, venda(123));
    EXPECT_EQ(consulta->argumentos[0].valor.toByteArray(), "********");
    const auto v = banco.registro(idVenda);
    EXPECT_EQ(v->situacao(), Recuperado);
    EXPECT_EQ(v->arquivos, QStringList{arquivo});
    EXPECT_EQ(v->recuperacoes, QList<qint64>{res.consulta});
    EXPECT_EQ(banco.pendentes(), 0);
    // Settled: no second query.
    EXPECT_EQ(recupera(venda(123)).consulta, 0);
}

TEST_F(RecuperacaoNoBanco, OQueFicaPendenteEOQueNao) {
    // No answer to the query: still pending, the query recorded with its outcome.
    ResultadoRecuperacao res = recupera("000555|11098|SAT em processamento||", Desfecho::TempoEsgotado);
    EXPECT_EQ(res.conclusao, Conclusao::Pendente);
    EXPECT_TRUE(res.texto.contains("tempo esgotado"));
    EXPECT_EQ(banco.registro(res.consulta)->desfecho, "tempo esgotado");
    EXPECT_EQ(banco.pendentes(), 1) << "a query without reply is no pending call of its own";
    // A folder where the document cannot be kept: the reply is in the history, the sale still pending.
    escreveArquivo(QDir(dir.path()).filePath("Retornos"), "um arquivo no lugar da pasta");
    res = recupera(venda(123));
    EXPECT_EQ(res.conclusao, Conclusao::Pendente);
    EXPECT_EQ(banco.registro(res.consulta)->retorno, venda(123));
    EXPECT_EQ(banco.pendentes(), 1);
    // The device has no such session.
    res = recupera("000555|11003|Sessão não existe||");
    EXPECT_EQ(res.conclusao, Conclusao::NaoProcessado);
    EXPECT_EQ(banco.registro(idVenda)->situacao(), NaoProcessado);
    EXPECT_EQ(banco.pendentes(), 0);
}
