#include "xmlutil/XmlDoc.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    xmlutil::inicializa();
    return RUN_ALL_TESTS();
}
