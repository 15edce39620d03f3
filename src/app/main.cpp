#include "app/UQuilora.h"
#include "xmlutil/XmlDoc.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiloraVoda"));
    xmlutil::inicializa();
    TFQuilora FQuilora;
    FQuilora.show();
    return app.exec();
}
