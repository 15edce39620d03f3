// The help-file reader on any bytes (rich text when they start with "{\rtf", plain text otherwise).
#include "app/LeitorRtf.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    static int argc = 1;
    static char nome[] = "ajuda_rtf";
    static char *argv[] = {nome, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    // Fonts and formats are cached on first use; take that cost before the first input.
    QTextDocument doc;
    LeitorRtf::carrega(&doc, "{\\rtf1 {\\b a}{\\i b}\\par c}");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    QTextDocument doc;
    LeitorRtf::carrega(&doc, QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho)));
    (void)doc.toPlainText();
    return 0;
}
