#include "app/UQuilora.h"
#include "xmlutil/XmlDoc.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiloraVoda"));
    // The menu entry the packages install: desktops take the window's icon and name from it.
    QApplication::setDesktopFileName(QStringLiteral("quiloravoda"));
    xmlutil::inicializa();
    TFQuilora FQuilora;
    FQuilora.show();
    return app.exec();
}
