// The utility's tests run inside one QApplication with its resources and translation, as the
// program has them (offscreen unless the environment names another platform).
#include <QApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include "ctouch.h"

#include <X11/Xlib.h>  // last: its macros clash with the names above

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    XInitThreads();
    RegisterUtilityResources();
    QApplication app(argc, argv);
    QTranslator translator;
    translator.load(":/lang/lang_en_US");
    app.installTranslator(&translator);
    PnPPeriodMs = 50;  // the tests' controllers come and go faster than a user's
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
