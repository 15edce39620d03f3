#include "xmlutil/XmlDoc.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

// Drawing needs fonts, and fonts need a QGuiApplication; nothing here needs widgets.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    xmlutil::inicializa();
    return RUN_ALL_TESTS();
}
