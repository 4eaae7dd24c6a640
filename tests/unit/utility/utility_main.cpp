// The utility's tests run inside one QApplication with its resources and translation, as the
// program has them (offscreen unless the environment names another platform).
#include <gtest/gtest.h>

#include "UtilityApp.h"
#include "ctouch.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    CUtilityApp app(argc, argv);
    PnPPeriodMs = 50;  // the tests' controllers come and go faster than a user's
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
