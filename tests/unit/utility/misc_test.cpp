// The Misc tab against the daemon double: beep bits, report mode captions, failed reads.
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

// Exercises a tab that holds two independent records, one for the beep and one for the report
// mode. GetPort reads them with requests H and E, and SaveParam writes them back with G and then
// D. Tests script the double first, load, drop the load's traffic with a bare Requests call, and
// then compare what the save sent. A record whose read failed is left out of the save, which still
// returns 1.
class MiscTab : public TabTest<CMiscTab> {
protected:
    QString Caption() {
        // The caption is the bold label of the "Mouse Mode" group.
        for (QLabel* label : Group(m_tab.get(), "Mouse Mode")->findChildren<QLabel*>()) {
            if (label->font().bold()) return label->text();
        }
        return "?";
    }
    QCheckBox* Box(const char* text) { return Check(m_tab.get(), text); }
};

TEST_F(MiscTab, Defaults) {
    EXPECT_FALSE(Box("Beep from System Beep")->isChecked());
    EXPECT_FALSE(Box("Beep on Touch")->isEnabled());
    EXPECT_FALSE(Box("Beep on Release")->isEnabled());
    QGroupBox* beep = Group(m_tab.get(), "System Beep");
    // Range 0 of the group is the frequency and range 1 the duration; both are disabled as long as
    // the system beep is unchecked.
    EXPECT_EQ(RangeIn(beep, 0)->value(), 1000);
    EXPECT_EQ(RangeIn(beep, 1)->value(), 200);
    EXPECT_FALSE(RangeIn(beep, 0)->isEnabled());
    EXPECT_EQ(Caption(), "Touch Mode");
}

// The first two fields are the raw record bytes, the others what the widgets must show for them.
// eventsUsable covers the touch and release boxes, numbersUsable the frequency range.
struct BeepCase {
    int state, device;
    bool systemBeep, soundCard, onTouch, onRelease, eventsUsable, numbersUsable;
};

// MiscTab already brings the gtest fixture base, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class MiscBeep : public MiscTab, public ::testing::WithParamInterface<BeepCase> {};

// The boxes follow the bits; the bits without a box go back as they came.
TEST_P(MiscBeep, BoxesFollowTheBitsAndOtherBitsStay) {
    const BeepCase& c = GetParam();
    // Both numbers are out of range on purpose: frequency 2500 loads as 2000 and length 40 as 50,
    // and the save below sends the clamped values.
    ASSERT_TRUE(Send("record beep BeepState=" + std::to_string(c.state) + " BeepDevice=" + std::to_string(c.device) +
                     " BeepFreq=2500 BeepLength=40"));
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    m_tab->GetPort(Port());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(Box("Beep from System Beep")->isChecked(), c.systemBeep);
    EXPECT_EQ(Box("Beep from Sound Card")->isChecked(), c.soundCard);
    EXPECT_EQ(Box("Beep on Touch")->isChecked(), c.onTouch);
    EXPECT_EQ(Box("Beep on Release")->isChecked(), c.onRelease);
    EXPECT_EQ(Box("Beep on Touch")->isEnabled(), c.eventsUsable);
    EXPECT_EQ(Box("Beep on Release")->isEnabled(), c.eventsUsable);
    QGroupBox* beep = Group(m_tab.get(), "System Beep");
    EXPECT_EQ(RangeIn(beep, 0)->isEnabled(), c.numbersUsable);
    EXPECT_EQ(RangeIn(beep, 0)->value(), 2000);
    EXPECT_EQ(RangeIn(beep, 1)->value(), 50);
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ch, "G");
    // Twelve bytes: state, device, two zeros, then the two numbers lowest byte first, so 2000 is
    // d0 07 00 00 and 50 is 32 00 00 00. The temporary vector lives until the whole comparison
    // ends, which keeps the data pointer valid.
    EXPECT_EQ(sent[0].payload, HexOf(std::vector<unsigned char>{static_cast<unsigned char>(c.state),
                                                                static_cast<unsigned char>(c.device), 0, 0, 0xd0, 0x07,
                                                                0, 0, 0x32, 0, 0, 0}
                                         .data(),
                                     12));
    EXPECT_EQ(sent[1].ch, "D");
}

// In the state, bit 0 is touch and bit 1 release; in the device, bit 0 is the system beep and bit
// 1 the sound card. Either device enables the event boxes, but the numbers need the system beep,
// so device 2 leaves them disabled. In the last row 0x83 checks both events through its low bits,
// 0x40 checks no device, and both bytes must return with their high bits intact.
INSTANTIATE_TEST_SUITE_P(Bits, MiscBeep,
                         ::testing::Values(BeepCase{0, 0, false, false, false, false, false, false},
                                           BeepCase{1, 1, true, false, true, false, true, true},
                                           BeepCase{2, 2, false, true, false, true, true, false},
                                           BeepCase{3, 3, true, true, true, true, true, true},
                                           BeepCase{0x83, 0x40, false, false, true, true, false, false}));

// Unchecking both devices disables the event boxes but keeps their marks, and they are sent.
TEST_F(MiscTab, EventBitsKeptWithoutDevice) {
    // The sound card is the one device set, so a single click leaves none.
    ASSERT_TRUE(Send("record beep BeepState=3 BeepDevice=2"));
    m_tab->GetPort(Port());
    m_tab->show();
    QTest::mouseClick(Box("Beep from Sound Card"), Qt::LeftButton);
    EXPECT_FALSE(Box("Beep on Touch")->isEnabled());
    EXPECT_TRUE(Box("Beep on Touch")->isChecked());
    Requests();
    m_tab->SaveParam();
    const std::vector<Request> sent = Requests();
    ASSERT_FALSE(sent.empty());
    // State 3 survives although its boxes are disabled, while the device byte has dropped from 2
    // to 0.
    EXPECT_EQ(sent[0].payload.substr(0, 5), "03 00");
}

struct ModeCase {
    int mode;
    const char* caption;
    const char* afterChange;
};

class MiscMode : public MiscTab, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(MiscMode, CaptionAndChange) {
    const ModeCase& c = GetParam();
    ASSERT_TRUE(Send("mode " + std::to_string(c.mode)));
    m_tab->GetPort(Port());
    EXPECT_EQ(Caption(), c.caption);
    m_tab->show();
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    QTest::mouseClick(Button(m_tab.get(), "Change"), Qt::LeftButton);
    EXPECT_EQ(Caption(), c.afterChange);
    // One press must report exactly one change.
    EXPECT_EQ(changes.count(), 1);
}

// Modes 1 to 3 have captions of their own. 0, 4 and 7 all read "Touch Mode", and a press from any
// of them leads to "Mouse Mode".
INSTANTIATE_TEST_SUITE_P(
    Modes, MiscMode,
    ::testing::Values(ModeCase{0, "Touch Mode", "Mouse Mode"}, ModeCase{1, "Mouse Mode", "Click on Touch"},
                      ModeCase{2, "Click on Touch", "Click on Release"}, ModeCase{3, "Click on Release", "Touch Mode"},
                      ModeCase{4, "Touch Mode", "Mouse Mode"}, ModeCase{7, "Touch Mode", "Mouse Mode"}));

TEST_F(MiscTab, ChangePressedFourTimesCyclesTheCaptions) {
    // Starting at 4 makes the cycle close: 4, 1, 2, 3 and back to 4, so the fourth press restores
    // the loaded mode and the save sends 4.
    ASSERT_TRUE(Send("mode 4"));
    m_tab->GetPort(Port());
    m_tab->show();
    std::vector<std::string> seen;
    for (int press = 0; press < 4; ++press) {
        QTest::mouseClick(Button(m_tab.get(), "Change"), Qt::LeftButton);
        seen.push_back(Caption().toStdString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Mouse Mode", "Click on Touch", "Click on Release", "Touch Mode"}));
    Requests();
    m_tab->SaveParam();
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].ch, "D");
    EXPECT_EQ(sent[1].payload, "04 00 00 00");
}

TEST_F(MiscTab, FailedReadsDisableTheirGroupsAndSkipTheirRecords) {
    // H is the beep read. Its failure disables two groups, "Function" and "System Beep", while the
    // mode's group stays usable and its record is still saved.
    ASSERT_TRUE(Send("fail H"));
    m_tab->GetPort(Port());
    EXPECT_FALSE(Group(m_tab.get(), "Function")->isEnabled());
    EXPECT_FALSE(Group(m_tab.get(), "System Beep")->isEnabled());
    EXPECT_TRUE(Group(m_tab.get(), "Mouse Mode")->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_EQ(RequestOrder(), "D");

    // Clears the first failure, so that the next load shows the beep groups coming back while the
    // mode read alone fails.
    ASSERT_TRUE(Send("fail off"));
    ASSERT_TRUE(Send("fail E"));
    m_tab->GetPort(Port());
    EXPECT_TRUE(Group(m_tab.get(), "Function")->isEnabled());
    EXPECT_TRUE(Group(m_tab.get(), "System Beep")->isEnabled());
    EXPECT_FALSE(Group(m_tab.get(), "Mouse Mode")->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_EQ(RequestOrder(), "G");
}

}  // namespace
