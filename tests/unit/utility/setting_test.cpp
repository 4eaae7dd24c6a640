// The Setting tab against the daemon double: load, clamping, failed reads, the bytes it saves.
#include <QSignalSpy>
#include <QTest>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

class SettingTab : public TabTest<CSettingTab> {
protected:
    QGroupBox* HoldGroup() { return Group(m_tab.get(), "Press and Hold"); }
    QGroupBox* ClickGroup() { return Group(m_tab.get(), "Auto-right Click"); }
    QCheckBox* HoldBox() { return Check(m_tab.get(), "Enable Press and Hold"); }
    QCheckBox* ClickBox() { return Check(m_tab.get(), "Enable Auto-right Click"); }
};

TEST_F(SettingTab, DefaultsBeforeAnyController) {
    EXPECT_TRUE(HoldBox()->isChecked());
    EXPECT_TRUE(ClickBox()->isChecked());
    EXPECT_EQ(RangeIn(HoldGroup())->value(), 10);
    EXPECT_EQ(RangeIn(ClickGroup(), 0)->value(), 10);
    EXPECT_EQ(RangeIn(ClickGroup(), 1)->value(), 1500);
    // Nothing to save to: nothing is sent and nothing failed.
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_TRUE(Requests().empty());
}

// Out-of-range values are shown clamped and saved clamped; loading is no user edit.
TEST_F(SettingTab, LoadClampsWithoutChangeAndSavesExactBytes) {
    ASSERT_TRUE(Send("record hold HoldFilterEnable=1 HoldRange=25"));
    ASSERT_TRUE(Send("record click RightClickEnable=0 RightClickRange=5 RightClickDuration=3500"));
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    m_tab->GetPort(Port());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(HoldBox()->isChecked());
    EXPECT_TRUE(HoldGroup()->isEnabled());
    EXPECT_EQ(RangeIn(HoldGroup())->value(), 20);
    EXPECT_FALSE(ClickBox()->isChecked());
    EXPECT_FALSE(ClickGroup()->isEnabled());
    EXPECT_EQ(RangeIn(ClickGroup(), 0)->value(), 5);
    EXPECT_EQ(RangeIn(ClickGroup(), 1)->value(), 3000);
    Requests();

    EXPECT_EQ(m_tab->SaveParam(), 1);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].ch, "9");
    EXPECT_EQ(sent[0].payload, "01 00 00 00 14 00 00 00");
    EXPECT_EQ(sent[1].ch, "7");
    EXPECT_EQ(sent[1].payload, "00 00 00 00 05 00 00 00 b8 0b 00 00");
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(SettingTab, UserEditsSignalAChange) {
    m_tab->GetPort(Port());
    m_tab->show();
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    QTest::mouseClick(HoldBox(), Qt::LeftButton);
    EXPECT_FALSE(HoldGroup()->isEnabled());
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseClick(Button(ClickGroup(), "Larger"), Qt::LeftButton);
    EXPECT_GE(changes.count(), 2);
}

struct FailedRead {
    const char* request;  // the read the double leaves unanswered
    const char* sent;     // what SaveParam then sends
    bool holdUsable, clickUsable;
};

class SettingFailedRead : public SettingTab, public ::testing::WithParamInterface<FailedRead> {};

// A record whose read failed keeps its controls off and is not sent: the values shown are those
// of the controller before, which must not reach this one.
TEST_P(SettingFailedRead, ControlsOffAndRecordNotSent) {
    const FailedRead& c = GetParam();
    ASSERT_TRUE(Send("record hold HoldRange=3"));
    ASSERT_TRUE(Send("record click RightClickRange=4"));
    m_tab->GetPort(Port());
    ASSERT_TRUE(Send(std::string("fail ") + c.request));
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    m_tab->GetPort(Port());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(HoldBox()->isEnabled(), c.holdUsable);
    EXPECT_EQ(HoldGroup()->isEnabled(), c.holdUsable);
    EXPECT_EQ(ClickBox()->isEnabled(), c.clickUsable);
    EXPECT_EQ(ClickGroup()->isEnabled(), c.clickUsable);
    EXPECT_TRUE(Group(m_tab.get(), "Function")->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_EQ(RequestOrder(), c.sent);

    // The next controller answers: the controls come back.
    ASSERT_TRUE(Send("fail off"));
    m_tab->GetPort(Port());
    EXPECT_TRUE(HoldBox()->isEnabled());
    EXPECT_TRUE(ClickGroup()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Reads, SettingFailedRead,
                         ::testing::Values(FailedRead{";", "7", false, true}, FailedRead{"8", "9", true, false}));

TEST_F(SettingTab, FailedHoldWriteStillSendsRightClick) {
    m_tab->GetPort(Port());
    Requests();
    ASSERT_TRUE(Send("fail 9"));
    EXPECT_EQ(m_tab->SaveParam(), 0);
    EXPECT_EQ(RequestOrder(), "97");
}

TEST_F(SettingTab, DroppedPortIsNeverUsed) {
    m_tab->GetPort(Port());
    m_tab->GetPort(nullptr);  // ignored: the tab keeps its port
    EXPECT_EQ(m_tab->Port(), Port());
    m_tab->DropPort(Port());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_TRUE(Requests().empty());
}

}  // namespace
