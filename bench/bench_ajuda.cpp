// Loading help files as the window does, into a document that is laid out (as the one of a "Descrição"
// page is) and laid out whole afterwards: a 1 MB rich-text file in one paragraph, with bold, italic and
// colour groups, and a 1 MB plain one.
#include "app/LeitorRtf.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

QByteArray rtfDeUmMega() {
    QByteArray d = "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 ";
    while (d.size() < 1024 * 1024)
        d += "Texto comum da opera\\'e7\\'e3o {\\b em negrito} e {\\i em it\\'e1lico}, {\\cf1 vermelho} ";
    return d + "}";
}

// Loads 'dados' the way the window does, into a laid-out document, and lays it out whole.
void carrega(benchmark::State &s, const QByteArray &dados) {
    for (auto _ : s) {
        QTextDocument doc;
        doc.setTextWidth(600);
        doc.documentLayout();
        LeitorRtf::carrega(&doc, dados);
        benchmark::DoNotOptimize(doc.size());
    }
    s.SetBytesProcessed(int64_t(s.iterations()) * dados.size());
}

void CarregaAjudaRtfDeUmMega(benchmark::State &s) {
    carrega(s, rtfDeUmMega());
}
BENCHMARK(CarregaAjudaRtfDeUmMega)->Unit(benchmark::kMillisecond)->UseRealTime();

void CarregaAjudaTextoDeUmMega(benchmark::State &s) {
    QByteArray texto;
    while (texto.size() < 1024 * 1024)
        texto += "Texto comum da opera\xC3\xA7\xC3\xA3o em uma linha s\xC3\xB3. ";
    carrega(s, texto);
}
BENCHMARK(CarregaAjudaTextoDeUmMega)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
