#include "cli/QuiloraCli.h"
#include "xmlutil/XmlDoc.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

int main(int argc, char **argv) {
    // Only "extrato" draws: it gets a graphical application (fonts need one) on the offscreen platform,
    // unless the user chose a platform. Every other command stays a plain one.
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (QuiloraCli::desenha(argumentos)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    xmlutil::inicializa();
    return QuiloraCli::roda(QCoreApplication::arguments().mid(1));
}
