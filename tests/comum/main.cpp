#include "xmlutil/XmlDoc.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    xmlutil::inicializa();
    const int resultado = RUN_ALL_TESTS();
#ifdef Q_OS_WIN
    // The results are written: the suite ends here, without the process-exit sequence, which under Wine now
    // and then never returns once every test has passed (a time-out for ctest, with no output).
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(resultado));
#endif
    return resultado;
}
