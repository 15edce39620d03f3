#include "UQuilora.h"
#include "XmlDoc.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuiloraVoda"));
    xmlutil::inicializa();
    TFQuilora FQuilora;
    FQuilora.show();
    return app.exec();
}
