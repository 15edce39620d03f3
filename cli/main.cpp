#include "cli/QuiloraCli.h"
#include "xmlutil/XmlDoc.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    xmlutil::inicializa();
    return QuiloraCli::roda(QCoreApplication::arguments().mid(1));
}
