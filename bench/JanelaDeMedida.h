// What the page benchmarks share: the window's side of a page, without the main window, and a main()
// that runs the benchmarks with widgets on the offscreen platform.
#pragma once

#include "pages/JanelaPrincipal.h"
#include "xmlutil/XmlDoc.h"

#include <QApplication>
#include <QString>
#include <benchmark/benchmark.h>

class JanelaDeMedida : public JanelaPrincipal {
public:
    bool integrador = false;
    QString programa; // the program folder, with its trailing separator
    bool acessoIntegrador() const override { return integrador; }
    LayoutCFe layoutCFe() const override { return LayoutCFe::V007; }
    QString pastaPrograma() const override { return programa; }
    QString pastaDados() const override { return programa; }
    QString pastaIntegrador() const override { return {}; }
    QFileDialog *OpenDialog1() const override { return nullptr; }
    void CursorWait() override {}
    void CursorDefault() override {}
};

inline int executaMedidas(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    xmlutil::inicializa();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
