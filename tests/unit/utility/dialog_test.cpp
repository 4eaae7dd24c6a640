// The dialog as the user meets it: which controllers it lists at start and while they come and
// go, what it asks the daemon, how it ends when the daemon is missing or goes away.
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "ShareMem.h"
#include "UtilityFixture.h"
#include "frame.h"

namespace {

// Runs the dialog against the daemon double and compares rows, tabs, labels, message boxes and
// exit status with the controllers in the table. Where a daemon is wanted, the double starts
// before MakeDialog, because the rows are checked as soon as that returns. Later changes go out
// through Send and are awaited with WaitUntil, since the dialog follows the table in its own time.
// Requests hands over the logged requests and empties the log, so a bare call to it separates
// earlier traffic from what the next step causes.
const QStringList kTabsWithout = {"General", "About"};
const QStringList kTabsWith = {"General", "Setting", "Tool", "Display", "Edge", "Misc", "About"};

QString Label(QLabel* label) { return label->text(); }

}  // namespace

// The vectors run in parallel: rows[i], items[i] and tableEntries[i] describe one controller, in
// the order the list shows them, which need not be the order of entries.
struct StartCase {
    const char* name;
    std::vector<std::string> entries;
    QStringList rows;
    QStringList items;
    std::vector<int> tableEntries;  // the rows' table entries, for their requests
};

class StartTest : public UtilityTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, ListsEveryControllerWithItsTexts) {
    // The same body serves an empty table and a filled one. The empty case leaves early, because
    // the checks at the end index the first row and its table entry.
    const StartCase& c = GetParam();
    StartDouble(c.entries);
    auto dialog = MakeDialog();
    // -1 means that start-up did not end the dialog; the tests without a daemon or without a
    // usable table see 0 and 1 here.
    ASSERT_EQ(dialog->ExitStatus(), -1);
    EXPECT_EQ(Rows(dialog.get()), c.rows);
    EXPECT_EQ(TabNames(dialog.get()), c.rows.isEmpty() ? kTabsWithout : kTabsWith);
    QListWidget* list = dialog->m_pGeneralTab->m_pDeviceList;
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_EQ(list->item(row)->text(), c.items[row]);
        EXPECT_FALSE(list->item(row)->icon().isNull());
    }
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    // The log is taken once and kept, since a second call would no longer hold the start-up
    // requests that the loop examines for each entry.
    const auto requests = Requests();
    for (size_t row = 0; row < c.tableEntries.size(); ++row) {
        // The three texts, in this order, before anything else.
        EXPECT_EQ(CharsOf(requests, c.tableEntries[row]).substr(0, 3), "IJK") << "row " << row;
    }
    if (c.rows.isEmpty()) {
        EXPECT_EQ(list->currentRow(), -1);
        EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pNodeLabel), "Unknown");
        return;
    }
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog->m_pGeneralTab->m_pPort, dialog->m_pPortHead);
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pNodeLabel), c.rows[0]);
    // The double's texts carry the entry number, so a label filled from another controller shows
    // up: with entries 3 and 9 the first row must read T3, M3 and V3.
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pTypeLabel), "T" + QString::number(c.tableEntries[0]));
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pModelLabel), "M" + QString::number(c.tableEntries[0]));
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pVersionLabel), "V" + QString::number(c.tableEntries[0]));
}

// In entries3and9 the double is given entry 9 before entry 3, yet the rows are expected as 3, 9:
// at start they follow the entry number and not the order of arrival. The entries of unknownKind
// name their interface, because their paths do not tell it.
INSTANTIATE_TEST_SUITE_P(
    Dialog, StartTest,
    ::testing::Values(
        StartCase{"none", {}, {}, {}, {}},
        StartCase{"one", {"0 /dev/hidraw3 dfw=V0 dmodel=M0 dtype=T0"}, {"/dev/hidraw3"}, {"USB Controller"}, {0}},
        StartCase{"entries0and2",
                  {"0 /dev/hidraw0 dfw=V0 dmodel=M0 dtype=T0", "2 /dev/ttyS1 dfw=V2 dmodel=M2 dtype=T2"},
                  {"/dev/hidraw0", "/dev/ttyS1"},
                  {"USB Controller", "Serial Controller"},
                  {0, 2}},
        StartCase{"entries3and9",
                  {"9 /dev/ttyUSB0 dfw=V9 dmodel=M9 dtype=T9", "3 /dev/hidraw7 dfw=V3 dmodel=M3 dtype=T3"},
                  {"/dev/hidraw7", "/dev/ttyUSB0"},
                  {"USB Controller", "Serial Controller"},
                  {3, 9}},
        // A node of no known kind still gets its row; its interface picks the picture.
        StartCase{
            "unknownKind",
            {"1 /dev/input/touch0 serial dfw=V1 dmodel=M1 dtype=T1", "4 /dev/usb/tc4 usb dfw=V4 dmodel=M4 dtype=T4"},
            {"/dev/input/touch0", "/dev/usb/tc4"},
            {"Serial Controller", "USB Controller"},
            {1, 4}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

struct FamilyCase {
    const char* type;
    const char* model;
    int code;
    const char* shownModel;
};

class FamilyTest : public UtilityTest, public ::testing::WithParamInterface<FamilyCase> {};

// The family code from the daemon's type and model texts; family 2 shows its model as KELVAN.
TEST_P(FamilyTest, CodeFromTheControllersTexts) {
    // Both texts come from the controller at start-up, so the code has to be settled on the port
    // by the time MakeDialog returns.
    const FamilyCase& c = GetParam();
    StartDouble({std::string("0 /dev/hidraw0 dtype=") + c.type + " dmodel=" + c.model});
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->m_pPortHead->m_FamilyCode, c.code);
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pModelLabel), c.shownModel);
}

// Near misses sit beside the matches. K4173-A gives 2 but K4174 gives 0 under the same type,
// NWP590F gives 10 while its prefix NWP590 gives 9, and "dunma" in lower case gives 0. A longer
// text is no match either where SEDRA3650X gives 0. Code 0 is what remains when no family fits.
INSTANTIATE_TEST_SUITE_P(
    Dialog, FamilyTest,
    ::testing::Values(FamilyCase{"KEL-X", "K4173-A", 2, "KELVAN"}, FamilyCase{"KEL-X", "K4174", 0, "K4174"},
                      FamilyCase{"W1", "NDV6130", 3, "NDV6130"}, FamilyCase{"TQL", "TQLLENO-2", 4, "TQLLENO-2"},
                      FamilyCase{"R7", "TKR-3650R", 4, "TKR-3650R"},
                      FamilyCase{"WSQKL5140", "WSQKL5140", 5, "WSQKL5140"},
                      FamilyCase{"WSQ3650", "WSQ3650", 6, "WSQ3650"}, FamilyCase{"Dunma", "Dunma", 7, "Dunma"},
                      FamilyCase{"dunma", "Dunma", 0, "Dunma"}, FamilyCase{"QOR", "QOR", 8, "QOR"},
                      FamilyCase{"NWP", "NWP590F", 10, "NWP590F"}, FamilyCase{"NWP", "NWP590", 9, "NWP590"},
                      FamilyCase{"PCAP3150", "PCAP", 11, "PCAP"}, FamilyCase{"sedra3650", "Sedra-1", 12, "Sedra-1"},
                      FamilyCase{"SEDRA3650X", "SEDRA", 0, "SEDRA"}, FamilyCase{"PCAP3850", "P3850", 13, "P3850"}));

TEST_F(UtilityTest, AboutTabVersionLines) {
    // The tab is built alone, without dialog or daemon. Both lines hold only their captions until
    // GetVersion is called.
    CAboutTab about;
    EXPECT_EQ(about.m_pDaemonVersionLabel->text(), "Daemon Version:");
    EXPECT_EQ(about.m_pUtilityVersionLabel->text(), "Utility Version:");
    // An empty daemon version still gets its "v", and the same call fills in the utility's own
    // version.
    about.GetVersion("");
    EXPECT_EQ(about.m_pDaemonVersionLabel->text(), "Daemon Version: v");
    EXPECT_EQ(about.m_pUtilityVersionLabel->text(), "Utility Version: v1.1.1503");
    // The table's field is 20 bytes and need not end in a zero.
    const char field[24] = "12345678901234567890XYZ";
    // The array holds 20 digits, then XYZ and a zero. The digits alone may appear, so the read has
    // to stop at 20 bytes and not at the terminator, which comes three characters later.
    about.GetVersion(field);
    EXPECT_EQ(about.m_pDaemonVersionLabel->text(), "Daemon Version: v12345678901234567890");
}

// Tables that lie or carry junk: the ports follow the entries that name a controller.
TEST_F(UtilityTest, CountOfTheTableIsNotTrusted) {
    StartDouble({"2 /dev/hidraw2", "5 /dev/hidraw5"}, {});
    // Two entries name a controller while the count claims 200. Rows must come from the entries,
    // which also leaves the gaps at 0, 1, 3 and 4 without effect.
    ASSERT_TRUE(Send("count 200"));
    auto dialog = MakeDialog();
    EXPECT_EQ(Rows(dialog.get()), QStringList({"/dev/hidraw2", "/dev/hidraw5"}));
    ASSERT_TRUE(Send("count -5"));
    ASSERT_TRUE(Send("add 7 /dev/hidraw7"));
    // The arrival is awaited before the removal is sent, so that three rows are really seen.
    // Otherwise the dialog could go from two rows to two rows and the step in between would go
    // untested.
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).size() == 3; }));
    ASSERT_TRUE(Send("remove 2"));
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).size() == 2; }));
    EXPECT_EQ(Rows(dialog.get()), QStringList({"/dev/hidraw5", "/dev/hidraw7"}));
    EXPECT_EQ(dialog->PortCount(), 2);
}

TEST_F(UtilityTest, HostileEntriesGetNoPort) {
    StartDouble({"0 /dev/hidraw0"});
    // The junk is written before the dialog exists, so it is met by the first reading of the
    // table, next to the good entry 0.
    ASSERT_TRUE(Send("hostile-entries 0"));
    auto dialog = MakeDialog();
    // The one usable junk entry (a 64-byte path without terminator) is cut to 63 characters.
    ASSERT_EQ(Rows(dialog.get()).size(), 2);
    EXPECT_EQ(Rows(dialog.get())[0], "/dev/hidraw0");
    EXPECT_EQ(Rows(dialog.get())[1], QString(63, 'P'));
    EXPECT_LE(dialog->PortCount(), kMaxManagedDevices);
}

// The commands are applied in order to the same three starting controllers; rows is the complete
// list expected at the end, not just the difference.
struct PlugCase {
    const char* name;
    std::vector<std::string> commands;
    QStringList rows;
};

class PlugTest : public UtilityTest, public ::testing::WithParamInterface<PlugCase> {};

// Starting from /dev/hidraw1 (entry 1), /dev/hidraw10 (entry 4) and /dev/ttyS0 (entry 6).
TEST_P(PlugTest, RowsFollowTheTable) {
    StartDouble({"1 /dev/hidraw1", "4 /dev/hidraw10", "6 /dev/ttyS0"});
    auto dialog = MakeDialog();
    ASSERT_EQ(Rows(dialog.get()), QStringList({"/dev/hidraw1", "/dev/hidraw10", "/dev/ttyS0"}));
    // The commands go out back to back, without waiting for the dialog in between, so it may see
    // the table after all of them or at some step on the way. Only the final rows are compared.
    for (const std::string& command : GetParam().commands) ASSERT_TRUE(Send(command));
    // The whole list is compared, order included. On a timeout the rows actually shown are
    // printed.
    EXPECT_TRUE(WaitUntil([&] { return Rows(dialog.get()) == GetParam().rows; }))
        << Rows(dialog.get()).join(",").toStdString();
    EXPECT_EQ(dialog->PortCount(), GetParam().rows.size());
    // Every port serves its own controller.
    for (int row = 0; row < GetParam().rows.size(); ++row) {
        // Port and row share one index, so a port left in the wrong place after a removal or an
        // arrival fails here even when the row texts are right.
        EXPECT_STREQ(dialog->PortAt(row)->m_DeviceInfo.DevicePath, GetParam().rows[row].toLatin1().constData());
    }
}

// Rows that stay keep their order and newcomers go to the end: entry 0 arrives behind entries 1, 4
// and 6. In replacedAtSameCount the path does not change, but the old row leaves and the new one
// is appended, so /dev/hidraw1 moves from first to last.
INSTANTIATE_TEST_SUITE_P(Dialog, PlugTest,
                         ::testing::Values(PlugCase{"firstLeaves", {"remove 1"}, {"/dev/hidraw10", "/dev/ttyS0"}},
                                           PlugCase{"middleLeaves", {"remove 4"}, {"/dev/hidraw1", "/dev/ttyS0"}},
                                           PlugCase{"lastLeaves", {"remove 6"}, {"/dev/hidraw1", "/dev/hidraw10"}},
                                           PlugCase{"arrivesFirstInTable",
                                                    {"add 0 /dev/hidraw4"},
                                                    {"/dev/hidraw1", "/dev/hidraw10", "/dev/ttyS0", "/dev/hidraw4"}},
                                           PlugCase{"twoArrive",
                                                    {"add 9 /dev/hidraw9", "add 2 /dev/hidraw2"},
                                                    {"/dev/hidraw1", "/dev/hidraw10", "/dev/ttyS0", "/dev/hidraw2",
                                                     "/dev/hidraw9"}},
                                           // A new controller at the same node and the same count: new rings.
                                           PlugCase{"replacedAtSameCount",
                                                    {"add 1 /dev/hidraw1"},
                                                    {"/dev/hidraw10", "/dev/ttyS0", "/dev/hidraw1"}},
                                           PlugCase{"allLeave", {"remove 1", "remove 4", "remove 6"}, {}}),
                         [](const ::testing::TestParamInfo<PlugCase>& info) { return std::string(info.param.name); });

TEST_F(UtilityTest, ReplacedControllerGetsItsOwnPort) {
    StartDouble({"1 /dev/hidraw1 dfw=OLD"});
    auto dialog = MakeDialog();
    // Old and new controller share entry and path, so the key is what tells their ports apart. It
    // is copied as a number because the old port may be gone by the time of the comparison.
    const int oldKey = dialog->m_pPortHead->m_DeviceInfo.DeviceD2AKey;
    Requests();
    ASSERT_TRUE(Send("add 1 /dev/hidraw1 dfw=NEW"));
    // The head is tested for null first, as the list can be empty between the old port's removal
    // and the new one's arrival.
    ASSERT_TRUE(
        WaitUntil([&] { return dialog->m_pPortHead && dialog->m_pPortHead->m_DeviceInfo.DeviceD2AKey != oldKey; }));
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pVersionLabel), "NEW");
    // The start-up requests were dropped before the swap, so IJK here proves that the new port
    // asked for its own three texts and did not inherit the old ones.
    EXPECT_EQ(CharsOf(Requests(), 1).substr(0, 3), "IJK");
}

TEST_F(UtilityTest, FirstControllerBringsTheTabsAndTheLastTakesThem) {
    StartDouble({});
    auto dialog = MakeDialog();
    EXPECT_EQ(TabNames(dialog.get()), kTabsWithout);
    ASSERT_TRUE(Send("add 3 /dev/hidraw3 dfw=V3 dmodel=M3 dtype=T3"));
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).size() == 1; }));
    EXPECT_EQ(TabNames(dialog.get()), kTabsWith);
    EXPECT_EQ(dialog->m_pGeneralTab->m_pDeviceList->currentRow(), 0);
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pTypeLabel), "T3");
    EXPECT_EQ(dialog->m_pGeneralTab->m_pPort, dialog->m_pPortHead);
    // The last tab is chosen and Apply enabled on purpose. Both states have to be undone when the
    // controller leaves: the index returns to 0 and the button is disabled again.
    dialog->m_pTabWidget->setCurrentIndex(dialog->m_pTabWidget->count() - 1);
    dialog->enableApplyButtom();
    ASSERT_TRUE(Send("remove 3"));
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).isEmpty(); }));
    EXPECT_EQ(TabNames(dialog.get()), kTabsWithout);
    EXPECT_EQ(dialog->m_pTabWidget->currentIndex(), 0);
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    // The General tab must let go of its port with the last controller, or it would keep a pointer
    // to a port that no longer exists. The node label is then empty, not "Unknown" as after a
    // start without controllers.
    EXPECT_EQ(dialog->m_pGeneralTab->m_pPort, nullptr);
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pNodeLabel), "");
}

struct RemovalCase {
    int current;
    int removed;
};

class RemovalTest : public UtilityTest, public ::testing::WithParamInterface<RemovalCase> {};

// Three rows; the user's row stays on its controller unless that one leaves, then row 0 is
// chosen once. Only a controller handed to the tabs is asked anything.
TEST_P(RemovalTest, CurrentRowAfterARemoval) {
    // The nine cases pair each current row with each removed row, which covers a removal before,
    // at and after the user's choice.
    const RemovalCase c = GetParam();
    const QStringList paths = {"/dev/hidraw0", "/dev/hidraw1", "/dev/hidraw2"};
    StartDouble({"0 /dev/hidraw0", "1 /dev/hidraw1", "2 /dev/hidraw2"});
    auto dialog = MakeDialog();
    QListWidget* list = dialog->m_pGeneralTab->m_pDeviceList;
    list->setCurrentRow(c.current);
    ASSERT_EQ(dialog->m_pGeneralTab->m_pPort, dialog->PortAt(c.current));
    // Both spies are attached after the test has chosen its row, so that choice is not counted.
    // Only what the removal sets off is.
    QSignalSpy rowSpy(list, &QListWidget::currentRowChanged);
    QSignalSpy iconSpy(dialog->m_pGeneralTab, &CGeneralTab::IconChanged);
    Requests();
    ASSERT_TRUE(Send("remove " + std::to_string(c.removed)));
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).size() == 2; }));

    // If the current controller leaves, the new row 0 is expected: paths[1] when 0 was removed,
    // otherwise paths[0]. If another leaves, the path stays the same although its row may move:
    // with current 2 and removed 0, paths[2] is then found at row 1.
    const QString expected = c.current == c.removed ? (c.removed == 0 ? paths[1] : paths[0]) : paths[c.current];
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(Rows(dialog.get())[list->currentRow()], expected);
    EXPECT_EQ(Label(dialog->m_pGeneralTab->m_pNodeLabel), expected);
    EXPECT_STREQ(dialog->m_pGeneralTab->m_pPort->m_DeviceInfo.DevicePath, expected.toLatin1().constData());
    // No row signal may get out in any case, even when the current index shifts or another row is
    // chosen. The change of controller is announced by IconChanged instead, once, and only if the
    // current one left.
    EXPECT_EQ(rowSpy.count(), 0);
    EXPECT_EQ(iconSpy.count(), c.current == c.removed ? 1 : 0);
    for (const Request& request : Requests()) {
        // The last digit of each path equals its table entry here, so "/dev/hidraw1" gives entry
        // 1. A request is accepted only if it goes to the newly chosen controller; when the choice
        // did not change, none is.
        const bool toNewCurrent = c.current == c.removed && request.entry == expected.right(1).toInt();
        EXPECT_TRUE(toNewCurrent) << "request '" << request.ch << "' to entry " << request.entry;
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, RemovalTest,
                         ::testing::Values(RemovalCase{0, 0}, RemovalCase{0, 1}, RemovalCase{0, 2}, RemovalCase{1, 0},
                                           RemovalCase{1, 1}, RemovalCase{1, 2}, RemovalCase{2, 0}, RemovalCase{2, 1},
                                           RemovalCase{2, 2}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                             return "current" + std::to_string(info.param.current) + "removed" +
                                    std::to_string(info.param.removed);
                         });

TEST_F(UtilityTest, ChoosingARowHandsItsPortAndDropsUnappliedEdits) {
    StartDouble({"0 /dev/hidraw0", "5 /dev/hidraw5"});
    auto dialog = MakeDialog();
    // Apply is enabled without a real edit, which is enough to show that choosing a row resets it.
    dialog->enableApplyButtom();
    EXPECT_TRUE(dialog->m_pApplyButton->isEnabled());
    dialog->m_pGeneralTab->m_pDeviceList->setCurrentRow(1);
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    EXPECT_STREQ(dialog->m_pGeneralTab->m_pPort->m_DeviceInfo.DevicePath, "/dev/hidraw5");
}

// box holds the title and text expected after the click. failSwitch names the request character
// that the double is told to fail.
struct ApplyCase {
    const char* name;
    const char* failSwitch;  // nullptr: the daemon answers
    SeenBox box;
};

class ApplyTest : public UtilityTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTest, ApplyRewritesTheSettingsFileOfTheCurrentController) {
    StartDouble({"0 /dev/hidraw0", "5 /dev/hidraw5"});
    auto dialog = MakeDialog();
    dialog->m_pGeneralTab->m_pDeviceList->setCurrentRow(1);
    if (GetParam().failSwitch) {
        // The @5 prefix limits the failure to entry 5, the current controller. It is sent only
        // after the row is chosen, so choosing the row is not affected.
        ASSERT_TRUE(Send(std::string("@5 fail ") + GetParam().failSwitch));
    }
    Requests();
    dialog->enableApplyButtom();
    // Boxes and requests from the preparation are dropped, so the single box and the N request
    // below must come from this click.
    m_boxes.Clear();
    dialog->m_pApplyButton->click();
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].title, GetParam().box.title);
    EXPECT_EQ(m_boxes.Seen()[0].text, GetParam().box.text);
    // Apply ends disabled after the failure as well as after the success.
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    const auto requests = Requests();
    // Entry 0 must get no request at all: applying concerns the current row, not every listed
    // controller.
    EXPECT_EQ(CharsOf(requests, 0), "");
    EXPECT_NE(CharsOf(requests, 5).find('N'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Dialog, ApplyTest,
    ::testing::Values(ApplyCase{"saved", nullptr, {"Message", "New setting(s) applied successfully.", {}}},
                      ApplyCase{"iniFails", "N", {"Warning!", "Failed to communicate with controller.", {}}}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST_F(UtilityTest, OkWithNothingModifiedSendsNothing) {
    StartDouble({"0 /dev/hidraw0", "1 /dev/ttyS4", "2 /dev/hidraw2"});
    auto dialog = MakeDialog();
    Requests();
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "OK") ok = button;
    }
    ASSERT_NE(ok, nullptr);
    // exec blocks, so the click is queued beforehand and is delivered by the event loop that exec
    // runs. The result 1 is QDialog's accepted code.
    QTimer::singleShot(0, ok, [ok] { ok->click(); });
    EXPECT_EQ(dialog->exec(), 1);
    // The dialog is destroyed before the log is read, so that requests from the ports' destruction
    // would be counted too.
    dialog.reset();  // three ports go; nothing is asked while they do
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_boxes.Seen().empty());
}

TEST_F(UtilityTest, NoDaemonShowsTheWarningAndEndsWithZero) {
    auto dialog = MakeDialog();  // no table: an empty one is made, no daemon owns it
    EXPECT_EQ(dialog->ExitStatus(), 0);
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].title, "Warning!");
    EXPECT_EQ(m_boxes.Seen()[0].text, "Get Info fail!\nPlease check the Tovinix daemon is loaded.");
    // Where the splash was: in the middle of the screen, the dialog never having been shown.
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength adds the two distances, so a box 60 pixels across and 40 down from the
    // middle just passes.
    EXPECT_LE((m_boxes.Seen()[0].centre - middle).manhattanLength(), 100)
        << m_boxes.Seen()[0].centre.x() << "," << m_boxes.Seen()[0].centre.y();
}

TEST_F(UtilityTest, TableThatCannotBeHadEndsWithOne) {
    // A smaller segment at the table's key: it cannot be had at the table's size.
    const int old = shmget(kManagerShmKey, 0, 0);
    // A segment left from an earlier test would be found by the next shmget in place of the small
    // one, so it is removed first. Size 0 above looks a segment up without creating it.
    if (old >= 0) shmctl(old, IPC_RMID, nullptr);
    // shmget fails when an existing segment is smaller than the size asked for, so these 100 bytes
    // make the dialog's own request fail.
    const int id = shmget(kManagerShmKey, 100, IPC_CREAT | 0666);
    ASSERT_GE(id, 0);
    auto dialog = MakeDialog();
    // The segment goes before the checks, so a failed assertion cannot leave it behind for the
    // tests that follow.
    shmctl(id, IPC_RMID, nullptr);
    EXPECT_EQ(dialog->ExitStatus(), 1);
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].text, "Get Info fail!\nPlease check the Tovinix daemon is loaded.");
}

TEST_F(UtilityTest, DaemonLossShowsTheErrorAndEndsWithZero) {
    StartDouble({"0 /dev/hidraw0", "3 /dev/ttyS3"});
    auto dialog = MakeDialog();
    // The kill waits for exec's event loop, so the daemon is lost while the dialog is running and
    // not during its construction. exec then has to return by itself, as nothing here closes the
    // dialog.
    QTimer::singleShot(0, [this] { m_double->Kill(); });
    EXPECT_EQ(dialog->exec(), 0);
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].title, "Warning!");
    EXPECT_EQ(m_boxes.Seen()[0].text, "Error Occured!");
    EXPECT_EQ(dialog->ExitStatus(), 0);
}
