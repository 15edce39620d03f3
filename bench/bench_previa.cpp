// The receipt preview window opened on a 500-item CF-e the emulated device emits: read, laid out and
// painted on the screen (the target: 300 ms at most).
#include "CFeGrande.h"
#include "JanelaDeMedida.h"
#include "pages/FormExtrato.h"

#include <QComboBox>
#include <benchmark/benchmark.h>

namespace {

void BM_AbrePrevia500Itens(benchmark::State &s) {
    const QByteArray &cfe = cfe500(); // emitted once, outside the measure
    for (auto _ : s) {
        FormExtrato f;
        f.mostra(cfe, QStringLiteral("venda.xml"));
        f.show();
        // Painted before it returns: the window and the part of the receipt it shows.
        f.repaint();
    }
}
BENCHMARK(BM_AbrePrevia500Itens)->Unit(benchmark::kMillisecond);

// Another paper width on the open window: laid out and painted again.
void BM_TrocaLargura500Itens(benchmark::State &s) {
    FormExtrato f;
    f.mostra(cfe500(), QStringLiteral("venda.xml"));
    f.show();
    auto *largura = f.findChild<QComboBox *>(QStringLiteral("CboLarguraExtrato"));
    int i = 0;
    for (auto _ : s) {
        largura->setCurrentIndex(++i % 2);
        f.repaint();
    }
}
BENCHMARK(BM_TrocaLargura500Itens)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    return executaMedidas(argc, argv);
}
