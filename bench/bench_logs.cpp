// The log page with a 5 MB log: from the reply string to the memo filled (reply line, decoded log,
// scrolled to its end), and the longest stretch in which the window handled no events meanwhile.
#include "JanelaDeMedida.h"
#include "access/Catalogo.h"
#include "pages/EstadoConsole.h"
#include "pages/PaginaOperacao.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

QByteArray respostaComLog(qsizetype bytes) {
    QByteArray log;
    for (int i = 0; log.size() < bytes; ++i)
        log += QByteArray::number(20240105103000LL + i) +
               "|SAT|info|evento registrado pelo equipamento n\xC3\xBAmero " + QByteArray::number(i) + "\r\n";
    return "000001|15000|Transfer\xC3\xAAncia completa|||" + log.toBase64();
}

void LogDe5MBNoMemo(benchmark::State &s) {
    JanelaDeMedida janela;
    EstadoConsole estado(janela);
    PaginaCodigo pagina(Catalogo::porPagina(7), estado);
    pagina.resize(600, 500);
    pagina.show();
    pagina.PC()->setCurrentIndex(1);
    const QByteArray resposta = respostaComLog(5 * 1024 * 1024);
    // The event loop's pulse: a zero timer fires whenever the window handles events.
    QElapsedTimer relogio;
    qint64 ultimo = 0, maiorPausa = 0;
    QTimer pulso;
    QObject::connect(&pulso, &QTimer::timeout, [&] {
        const qint64 agora = relogio.elapsed();
        maiorPausa = std::max(maiorPausa, agora - ultimo);
        ultimo = agora;
    });
    for (auto _ : s) {
        QApplication::processEvents();
        relogio.start();
        ultimo = 0;
        pulso.start(0);
        // What Executar does once the call has returned.
        estado.RetornoMFE = resposta;
        pagina.mostraResposta();
        s.PauseTiming();
        maiorPausa = std::max(maiorPausa, relogio.elapsed() - ultimo);
        pulso.stop();
        s.counters["maior_pausa_ms"] =
            benchmark::Counter(double(maiorPausa), benchmark::Counter::kAvgIterations);
        maiorPausa = 0;
        s.ResumeTiming();
    }
    s.counters["linhas"] = pagina.MemoResposta()->blockCount();
}
BENCHMARK(LogDe5MBNoMemo)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    return executaMedidas(argc, argv);
}
