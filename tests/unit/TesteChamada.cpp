// One call and its outcome, through the test driver and through an Integrador folder nobody answers.
#include "access/Chamada.h"
#include "comum/Apoio.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Catalogo::porPagina;
using Chamada::Desfecho;

// Runs Chamada::executa against the test driver, whose reply ControleDriver sets before each case.
// The reply must come back byte for byte and be classified. The 'processing' reply counts as
// Ocupado for both page 0 and page 8, and the other replies as Resposta.
TEST(Chamada, DesfechosPeloDriver) {
    FuncoesDLL funcoes;
    // Stops the test at once if the driver cannot be loaded, since every call below depends on it.
    ASSERT_TRUE(funcoes.carrega(QStringLiteral(QV_DRIVER_TESTE)));
    ControleDriver drv(QStringLiteral(QV_DRIVER_TESTE));
    UIntegrador::ClienteIntegrador cliente;
    const struct {
        int pagina;
        QByteArray resposta;
        Desfecho desfecho;
    } casos[] = {
        {0, "000001|08000|SAT em operação|||", Desfecho::Resposta},
        {0, "000001|08098|SAT em processamento. Tente novamente.||", Desfecho::Ocupado},
        {8, "000001|06098|0000|SAT em processamento. Tente novamente.||", Desfecho::Ocupado},
        {8, "000001|06000|0000|Emitido|||", Desfecho::Resposta},
    };
    for (const auto &c : casos) {
        drv.resposta(c.resposta);
        // The same two text arguments are passed for every page, since only the classification of
        // the set reply is under test.
        const auto r =
            Chamada::executa({.operacao = &porPagina(c.pagina),
                              .numeroSessao = 1,
                              .argumentos = {Argumento::Txt("cod12345"), Argumento::Txt("<CFe/>")}},
                             funcoes, cliente);
        EXPECT_EQ(r.retorno, c.resposta);
        EXPECT_EQ(r.desfecho, c.desfecho) << c.resposta.toStdString();
        EXPECT_TRUE(r.erro.isEmpty());
    }
    // An entry the library lacks: an error with its reason, no reply.
    const auto falta = Chamada::executa(
        {.operacao = &porPagina(13), .numeroSessao = 1, .argumentos = {Argumento::Txt("cod12345")}}, funcoes,
        cliente);
    EXPECT_EQ(falta.desfecho, Desfecho::Erro);
    EXPECT_TRUE(falta.erro.contains("AtualizarSoftwareSAT")) << falta.erro.toStdString();
    EXPECT_TRUE(falta.retorno.isEmpty());
}

// With no driver loaded the call goes to the folder-based client at raiz. Nothing answers there,
// so only the error, timeout and cancel paths are reached.
TEST(Chamada, DesfechosPeloIntegrador) {
    QTemporaryDir raiz;
    FuncoesDLL semDriver;
    UIntegrador::ClienteIntegrador cliente;
    // Builds a page-0 request for session 7. ms sets the deadline, so 0 expires at once. cancelar,
    // when given and already true, makes the call end as Cancelado.
    auto pedido = [&](int ms, std::atomic<bool> *cancelar = nullptr) {
        return Chamada::Pedido{.operacao = &porPagina(0),
                               .numeroSessao = 7,
                               .raizIntegrador = raiz.path(),
                               .identificador = QStringLiteral("00000001"),
                               .cancelar = cancelar,
                               .prazo = QDeadlineTimer(ms)};
    };
    // No Input folder: the client's failure text is the reply, and the call an error.
    auto r = Chamada::executa(pedido(5000), semDriver, cliente);
    EXPECT_EQ(r.desfecho, Desfecho::Erro);
    EXPECT_TRUE(r.erro.isEmpty());
    // The expected prefix is spelled as UTF-8 bytes, so the check does not depend on how the
    // source file is encoded.
    EXPECT_TRUE(r.retorno.startsWith("Diret\xC3\xB3rios do Integrador")) << r.retorno.toStdString();
    QDir().mkpath(raiz.filePath("Input"));
    QDir().mkpath(raiz.filePath("Output"));
    // With both folders present and a zero deadline, the outcome is TempoEsgotado. The reply is a
    // generated 'processing' line carrying session 7.
    r = Chamada::executa(pedido(0), semDriver, cliente);
    EXPECT_EQ(r.desfecho, Desfecho::TempoEsgotado);
    EXPECT_EQ(r.retorno, "000007|08098|SAT em processamento. Tente novamente.||");
    std::atomic<bool> cancelar{true};
    // The flag is true before the call starts, so cancellation wins even with a five-second
    // deadline, and the same generated reply is returned.
    r = Chamada::executa(pedido(5000, &cancelar), semDriver, cliente);
    EXPECT_EQ(r.desfecho, Desfecho::Cancelado);
    EXPECT_EQ(r.retorno, "000007|08098|SAT em processamento. Tente novamente.||");
    EXPECT_EQ(Chamada::nome(r.desfecho), "cancelado");
}
