// The Edge tab against the daemon double.
#include <QSignalSpy>
#include <QTest>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

// Takes the tab through a round trip: Send scripts the record the double answers with, GetPort
// loads it into the widgets, and SaveParam writes it back. Requests hands over what was sent since
// its last call, so a bare call drops the load's traffic before a save or click is checked. The
// two failures end differently: after a failed read SaveParam returns 1 and sends nothing, while a
// failed write makes it return 0.
class EdgeTab : public TabTest<CEdgeTab> {
protected:
    QGroupBox* Parameters() { return Group(m_tab.get(), "Parameter"); }
    // Top, Bottom, Left, Right.
    LCDRange* Side(int index) { return RangeIn(Parameters(), index); }
};

TEST_F(EdgeTab, LoadClampsAndSavesTheRecordBytes) {
    // Left 40 and right 160 lie outside 50 to 150 and load as 50 and 150; 70 and 130 pass
    // unchanged.
    ASSERT_TRUE(Send("record edge EdgeLeft=40 EdgeRight=160 EdgeTop=70 EdgeBottom=130 EdgeCompensate=0"));
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    m_tab->GetPort(Port());
    // The spy is attached before the load, because filling the widgets, even with clamped numbers,
    // must not count as a change by the user.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(Side(0)->value(), 70);
    EXPECT_EQ(Side(1)->value(), 130);
    EXPECT_EQ(Side(2)->value(), 50);
    EXPECT_EQ(Side(3)->value(), 150);
    EXPECT_FALSE(Check(m_tab.get(), "Enable Edge Compensation")->isChecked());
    EXPECT_FALSE(Parameters()->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Numbers travel as four bytes, lowest first, and in another order than Side's indexes.
    EXPECT_EQ(sent[0].ch, "5");
    // Left 50, right 150, top 70, bottom 130, off, two zero alignment bytes.
    EXPECT_EQ(sent[0].payload, "32 00 00 00 96 00 00 00 46 00 00 00 82 00 00 00 00 00 00 00");
}

// "Default" is local: it lights Apply through ChangeValue and sends nothing.
TEST_F(EdgeTab, DefaultSetsHundredsAndSendsNothing) {
    ASSERT_TRUE(Send("record edge EdgeLeft=60 EdgeRight=140 EdgeTop=80 EdgeBottom=120 EdgeCompensate=0"));
    m_tab->GetPort(Port());
    Requests();
    m_tab->show();
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    QTest::mouseClick(Button(m_tab.get(), "Default"), Qt::LeftButton);
    for (int side = 0; side < 4; ++side) EXPECT_EQ(Side(side)->value(), 100) << side;
    EXPECT_TRUE(Check(m_tab.get(), "Enable Edge Compensation")->isChecked());
    EXPECT_TRUE(Parameters()->isEnabled());
    EXPECT_GE(changes.count(), 1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(EdgeTab, FailedReadDisablesBothGroupsAndSendsNothing) {
    ASSERT_TRUE(Send("fail 6"));
    m_tab->GetPort(Port());
    EXPECT_FALSE(Group(m_tab.get(), "Function")->isEnabled());
    EXPECT_FALSE(Parameters()->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_TRUE(Requests().empty());
    ASSERT_TRUE(Send("fail off"));
    m_tab->GetPort(Port());
    EXPECT_TRUE(Group(m_tab.get(), "Function")->isEnabled());
}

TEST_F(EdgeTab, FailedWriteIsAFailure) {
    m_tab->GetPort(Port());
    ASSERT_TRUE(Send("fail 5"));
    EXPECT_EQ(m_tab->SaveParam(), 0);
}

}  // namespace
