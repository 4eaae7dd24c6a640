// "4Pts Cal" on the Tool tab opens the real 4-point screen on the X display (Xvfb); the double
// plays the four touches once the screen asked for raw points, and the result box follows.
#include <QTest>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "EEPROMImage.h"
#include "UtilityFixture.h"
#include "frame.h"

namespace {

// The screen's background colour at a pixel of the root window, through ImageMagick.
std::string RootPixel(int x, int y, const std::string& keep) {
    const std::string command = "import -window root " + keep + " && convert " + keep + " -format '%[hex:p{" +
                                std::to_string(x) + "," + std::to_string(y) + "}]' info: 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

class ToolScreen : public TabsTest {};

TEST_F(ToolScreen, FourPointsRunsTheScreenAndReportsItsResult) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    StartDouble({"--image", "default"});
    CToolTab tab;
    Port()->m_FamilyCode = 0;
    tab.GetPort(Port());
    tab.show();
    Requests();

    // The GUI thread is inside the screen's run meanwhile: only this thread talks to the double.
    // One file per display: both screen sizes run side by side in one folder.
    std::string display = std::getenv("DISPLAY");
    for (char& ch : display) ch = isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    const std::string shot = "tool_4pts_screen" + display + ".png";
    std::string background;
    bool played = false;
    std::thread player([&] {
        if (!m_double->Send("wait =/1 1 30000")) return;
        for (int attempt = 0; attempt < 100 && background != "40C0C0"; ++attempt) {
            background = RootPixel(5, 5, shot);
        }
        played = m_double->Send(
            "touch down 102 1945 75; up; down 1945 1945 75; up; down 1945 102 75; up; "
            "down 102 102 75; up");
    });
    QTest::mouseClick(tab.m_p4PtsButton, Qt::LeftButton);
    player.join();

    EXPECT_EQ(background, "40C0C0");
    EXPECT_TRUE(played);
    ASSERT_EQ(m_boxes->Seen().size(), 1u);
    EXPECT_EQ(m_boxes->Seen()[0].title, "4Pts Calibration");
    EXPECT_EQ(m_boxes->Seen()[0].text, "4Pts Calibration is ok.");
    EXPECT_EQ(tab.m_pCal, nullptr);

    // The corners the double's touches gave reach the image (words 0-7: LL, LR, UL, UR).
    std::string corners;
    bool synced = false;
    for (const Request& r : Requests()) {
        if (r.kind == 'd' && r.ch == "L" && r.payload.substr(0, 2) == "00") corners = r.payload.substr(3, 16 * 3 - 1);
        synced = synced || (r.kind == 'd' && r.ch == "C");
    }
    EXPECT_EQ(corners, "66 00 99 07 99 07 99 07 66 00 66 00 99 07 66 00");
    EXPECT_TRUE(synced);
}

}  // namespace
