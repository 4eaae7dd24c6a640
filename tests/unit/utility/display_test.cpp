// The Display tab against the daemon double: modes, the rectangle's entries and its refusal.
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

// Loads records from the daemon double into the Display tab, works its buttons and edits, and
// checks what SaveParam returns and sends. A test sets the record with Send, lets GetPort read it,
// empties the request log and then saves, so that the log holds only the save's own requests. The
// index into the captions is also the mode number in the record, which lets one number select a
// button and predict the saved byte. SaveParam gives 1 for success, 0 for a failed write and -1
// for a refused rectangle.
const char* const kCaptions[10] = {"Full Screen",  "Quarter 1",    "Quarter 2",    "Quarter 3",   "Quarter 4",
                                   "Upper Screen", "Lower Screen", "Right Screen", "Left Screen", "Customized"};

class DisplayTab : public TabTest<CDisplayTab> {
protected:
    QRadioButton* Mode(int mode) {
        for (QRadioButton* b : m_tab->findChildren<QRadioButton*>()) {
            if (b->text() == kCaptions[mode]) return b;
        }
        ADD_FAILURE() << "no mode button " << mode;
        return nullptr;
    }
    // Returns the first checked button's mode, or -1 when none is checked.
    int CheckedMode() {
        for (int mode = 0; mode < 10; ++mode) {
            if (Mode(mode)->isChecked()) return mode;
        }
        return -1;
    }
    QLineEdit* Edit(const char* side) { return m_tab->findChild<QLineEdit*>(side); }
    QGroupBox* Area() { return Group(m_tab.get(), "Customized Area"); }
    void ShowActive() {
        m_tab->show();
        m_tab->activateWindow();
        // Focus and key events depend on an active window, so tests that type or move the focus
        // wait for it here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_tab.get()));
    }
    // Types into the edit as a user does: select all, type, Return.
    void Type(const char* side, const QString& text) {
        QLineEdit* edit = Edit(side);
        edit->setFocus();
        edit->selectAll();
        // The selection is deleted explicitly because an empty text produces no key clicks, and
        // the old value would otherwise stay in the edit.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(DisplayTab, CustomizedRecordIsShownWithoutChange) {
    ASSERT_TRUE(
        Send("record rect SplitRectMode=9 ScreenNo=3 CustomRectLeft=100 CustomRectRight=1900 "
             "CustomRectTop=200 CustomRectBottom=1800"));
    // The spy is in place before GetPort, so filling the widgets from the record must not look
    // like a user's change.
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    m_tab->GetPort(Port());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(CheckedMode(), 9);
    EXPECT_TRUE(Area()->isEnabled());
    EXPECT_EQ(Edit("Left")->text(), "100");
    EXPECT_EQ(Edit("Right")->text(), "1900");
    EXPECT_EQ(Edit("Top")->text(), "200");
    EXPECT_EQ(Edit("Bottom")->text(), "1800");
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // The expected bytes are mode 9 and screen 3, then left, right, top and bottom as four-byte
    // values, low byte first: 1900 is 0x076c, so it appears as 6c 07 00 00.
    EXPECT_EQ(sent[0].ch, "@");
    // ScreenNo goes back as it was read.
    EXPECT_EQ(sent[0].payload, "09 03 00 00 64 00 00 00 6c 07 00 00 c8 00 00 00 08 07 00 00");
}

struct ModeCase {
    int mode;
    int checked;  // the button that ends checked
    bool area;
};

class DisplayModes : public DisplayTab, public ::testing::WithParamInterface<ModeCase> {};

// A mode above 9 keeps the button shown before (here "Right Screen"), and a save sends that one.
TEST_P(DisplayModes, ButtonAndAreaFollowTheMode) {
    // Mode 7 is loaded before the case's own mode, so a rejected value such as 255 has a known
    // button to fall back to, and a valid one has to move away from it.
    const ModeCase& c = GetParam();
    ASSERT_TRUE(Send("record rect SplitRectMode=7"));
    m_tab->GetPort(Port());
    ASSERT_TRUE(Send("record rect SplitRectMode=" + std::to_string(c.mode)));
    m_tab->GetPort(Port());
    EXPECT_EQ(CheckedMode(), c.checked);
    EXPECT_EQ(Area()->isEnabled(), c.area);
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), 1);
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    // Only the low byte of the int is turned into hex, which is its first byte on a little-endian
    // machine: 7 becomes "07".
    EXPECT_EQ(sent[0].payload.substr(0, 2), HexOf(&c.checked, 1));
}

INSTANTIATE_TEST_SUITE_P(Modes, DisplayModes,
                         ::testing::Values(ModeCase{0, 0, false}, ModeCase{1, 1, false}, ModeCase{2, 2, false},
                                           ModeCase{3, 3, false}, ModeCase{4, 4, false}, ModeCase{5, 5, false},
                                           ModeCase{6, 6, false}, ModeCase{7, 7, false}, ModeCase{8, 8, false},
                                           ModeCase{9, 9, true}, ModeCase{10, 7, false}, ModeCase{255, 7, false}));

// stored and shown differ where the typed form is kept: "+5" stays in the edit while the value is
// 5.
struct Entry {
    const char* text;
    const char* box;  // "" when accepted
    int stored;       // the left value afterwards (starts at 100)
    const char* shown;
};

class DisplayEntries : public DisplayTab, public ::testing::WithParamInterface<Entry> {};

// Each refused entry gets exactly one box (the edit's focus loss to the box must not warn again)
// and the edit shows the stored value again; a sign and surrounding blanks are taken.
TEST_P(DisplayEntries, OneBoxPerRefusalAndTheStoredValue) {
    const Entry& c = GetParam();
    ASSERT_TRUE(Send("record rect SplitRectMode=9 CustomRectLeft=100"));
    m_tab->GetPort(Port());
    ShowActive();
    QSignalSpy changes(m_tab.get(), &CDeviceTab::ChangeValue);
    Type("Left", c.text);
    // An empty box text marks an accepted entry, which must report exactly one change; a refused
    // one reports none.
    EXPECT_EQ(changes.count(), *c.box ? 0 : 1);
    // Leaving the edit afterwards brings no further box.
    Edit("Top")->setFocus();
    QApplication::processEvents();
    if (*c.box) {
        ASSERT_EQ(m_boxes->Seen().size(), 1u);
        EXPECT_EQ(m_boxes->Seen()[0].title, "Warning!");
        EXPECT_EQ(m_boxes->Seen()[0].text, c.box);
    } else {
        EXPECT_TRUE(m_boxes->Seen().empty());
    }
    EXPECT_EQ(Edit("Left")->text(), c.shown);
    // A refusal shows the stored value again: the value the entry left behind.
    Type("Left", "abc");
    // The stored value is not read directly. A refused "abc" makes the edit show it, so after "+5"
    // the text becomes "5", and after the refused "2048" it is still "100".
    EXPECT_EQ(Edit("Left")->text(), QString::number(c.stored));
}

const char kRange[] = "\nInput Range: [0 ~ 2047]";
const char kNoNumber[] = "\nFailed to convert string to integer.\nPlease contact your supplier.";

// The limits 0 and 2047 are accepted and their neighbours -1 and 2048 refused. Text that is no
// number gets a different box from a number out of range.
INSTANTIATE_TEST_SUITE_P(Texts, DisplayEntries,
                         ::testing::Values(Entry{"2048", kRange, 100, "100"}, Entry{"-1", kRange, 100, "100"},
                                           Entry{"", kNoNumber, 100, "100"}, Entry{"abc", kNoNumber, 100, "100"},
                                           Entry{"2047", "", 2047, "2047"}, Entry{"0", "", 0, "0"},
                                           Entry{"+5", "", 5, "+5"}, Entry{" 7", "", 7, " 7"}));

TEST_F(DisplayTab, EditsTakeFourCharacters) {
    ASSERT_TRUE(Send("record rect SplitRectMode=9"));
    m_tab->GetPort(Port());
    ShowActive();
    Edit("Right")->setFocus();
    Edit("Right")->selectAll();
    // Five digits are typed and the fifth is dropped by the edit itself, before any range check.
    QTest::keyClicks(Edit("Right"), "99999");
    EXPECT_EQ(Edit("Right")->text(), "9999");
}

struct Refusal {
    int left, right, top, bottom;
};

class DisplayRefusal : public DisplayTab, public ::testing::WithParamInterface<Refusal> {};

// A rectangle without area is refused in any mode: one box, the default record shown, nothing sent.
TEST_P(DisplayRefusal, BoxDefaultShownNothingSent) {
    const Refusal& c = GetParam();
    ASSERT_TRUE(Send("record rect SplitRectMode=9 CustomRectLeft=" + std::to_string(c.left) +
                     " CustomRectRight=" + std::to_string(c.right) + " CustomRectTop=" + std::to_string(c.top) +
                     " CustomRectBottom=" + std::to_string(c.bottom)));
    m_tab->GetPort(Port());
    ShowActive();
    // Full Screen does not use the rectangle and disables its group, yet the save below still has
    // to refuse the bad values.
    QTest::mouseClick(Mode(0), Qt::LeftButton);
    EXPECT_FALSE(Area()->isEnabled());
    Requests();
    EXPECT_EQ(m_tab->SaveParam(), -1);
    ASSERT_EQ(m_boxes->Seen().size(), 1u);
    EXPECT_EQ(m_boxes->Seen()[0].text, "Right-Bottom must be bigger than the Left-Top!!");
    EXPECT_EQ(CheckedMode(), 0);
    EXPECT_EQ(Edit("Left")->text(), "0");
    EXPECT_EQ(Edit("Right")->text(), "2047");
    EXPECT_EQ(Edit("Top")->text(), "0");
    EXPECT_EQ(Edit("Bottom")->text(), "2047");
    EXPECT_TRUE(Requests().empty());
}

// Each axis is tried once with equal edges and once reversed, while the other spans the full 0 to
// 2047.
INSTANTIATE_TEST_SUITE_P(Rectangles, DisplayRefusal,
                         ::testing::Values(Refusal{500, 500, 0, 2047}, Refusal{600, 500, 0, 2047},
                                           Refusal{0, 2047, 900, 900}, Refusal{0, 2047, 1000, 10}));

TEST_F(DisplayTab, FailedReadDisablesBothGroupsAndKeepsTheRecordBack) {
    ASSERT_TRUE(Send("record rect SplitRectMode=9"));
    // A good read in mode 9 comes first, so the area is enabled and the failed read has something
    // to disable.
    m_tab->GetPort(Port());
    ASSERT_TRUE(Send("fail ?"));
    m_tab->GetPort(Port());
    EXPECT_FALSE(Group(m_tab.get(), "Operation Mode")->isEnabled());
    EXPECT_FALSE(Area()->isEnabled());
    Requests();
    // With no record read there is nothing to write, and this counts as success: 1 is returned
    // although no request goes out.
    EXPECT_EQ(m_tab->SaveParam(), 1);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DisplayTab, FailedWriteIsAFailure) {
    m_tab->GetPort(Port());
    // The failure is switched on after the read, so the tab holds a good record and only the write
    // fails.
    ASSERT_TRUE(Send("fail @"));
    EXPECT_EQ(m_tab->SaveParam(), 0);
}

}  // namespace
