// The extrato of a 500-item CF-e the emulated device emits: reading and laying out, and the whole way to
// a PDF and to a PNG.
#include "CFeGrande.h"
#include "extrato/Renderizador.h"
#include "xmlutil/XmlDoc.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_Modelo500Itens(benchmark::State &s) {
    const QByteArray &cfe = cfe500(); // emitted once, outside the measure
    for (auto _ : s)
        benchmark::DoNotOptimize(Extrato::extrato(cfe, {}));
}
BENCHMARK(BM_Modelo500Itens)->Unit(benchmark::kMillisecond);

// The target: a 500-item CF-e to PDF in 300 ms at most.
void BM_Pdf500Itens(benchmark::State &s) {
    const Extrato::Largura largura = s.range(0) ? Extrato::Largura::Mm58 : Extrato::Largura::Mm80;
    qsizetype tamanho = 0;
    for (auto _ : s)
        tamanho = Renderizador::pdf(*Extrato::extrato(cfe500(), {largura, false})).size();
    s.counters["bytes"] = double(tamanho);
}
BENCHMARK(BM_Pdf500Itens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Png500Itens(benchmark::State &s) {
    for (auto _ : s)
        benchmark::DoNotOptimize(Renderizador::imagem(*Extrato::extrato(cfe500(), {})));
}
BENCHMARK(BM_Png500Itens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    xmlutil::inicializa();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
