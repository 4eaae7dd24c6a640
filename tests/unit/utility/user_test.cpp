// The whole dialog as a user drives it: its tabs chosen, keys typed into the focused widget,
// its buttons and its window's close pressed, while a clearing runs, while an entry is refused,
// and when the daemon goes away with a box open.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstdio>
#include <functional>

#include "FrontDebug.h"
#include "UtilityFixture.h"
#include "ctouch.h"
#include "frame.h"

namespace {

QString TaskName(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readAll()).trimmed();
}

// The clearing workers that run (each thread carries its class's name).
int WorkerThreads() {
    int count = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        count += TaskName("/proc/self/task/" + task + "/comm") == "CProgressThread";
    }
    return count;
}

// The dialog on the screen with the keyboard's focus, showing one of its tabs.
void ShowTab(CTouch* dialog, QWidget* tab) {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->m_pTabWidget->setCurrentWidget(tab);
}

// The widget that has the keyboard's focus. Without a window manager nobody gives the dialog
// its activation back when a box closes: do it as one would.
QWidget* Focused() {
    if (!QApplication::activeWindow()) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<CTouch*>(window) && window->isVisible()) {
                window->activateWindow();
                if (!QTest::qWaitForWindowActive(window)) return nullptr;
            }
        }
    }
    return QApplication::focusWidget();
}

// A key as the user types it: to the widget that has the focus.
void Type(int key) {
    QWidget* focus = Focused();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key));
}

void TypeText(const QString& text) {
    QWidget* focus = Focused();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
}

// The dialog's ways of ending that a user has: Cancel, Esc, and the window's close button.
enum class Ending { Cancel, Escape, Close };

void End(CTouch* dialog, Ending way) {
    if (way == Ending::Cancel) {
        QTest::mouseClick(Button(dialog, "Cancel"), Qt::LeftButton);
    } else if (way == Ending::Escape) {
        Type(Qt::Key_Escape);
    } else {
        static_cast<QWidget*>(dialog)->close();  // what the window manager's close button does
    }
}

class ClearingEnd : public UtilityTest, public ::testing::WithParamInterface<Ending> {};

// While the worker waits for the daemon's synchronisation, none of the three ends the dialog;
// once it is over, each does, and every thread the dialog started is gone with it.
TEST_P(ClearingEnd, WaitsForTheWorker) {
    qputenv("DISPLAY", "");  // the 4-point screen after the clearing ends at once
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pToolTab);
    ASSERT_TRUE(Send("@0 fail C"));
    bool stayed = false, ended = false;
    int workers = 0;
    QTimer::singleShot(0, dialog.get(), [&] {
        QTest::mouseClick(dialog->m_pToolTab->m_pClearButton, Qt::LeftButton);
        ASSERT_TRUE(Send("@0 wait C"));
        workers = WorkerThreads();
        End(dialog.get(), GetParam());
        QApplication::processEvents();
        stayed = dialog->isVisible() && dialog->m_pToolTab->IsClearing();
        ASSERT_TRUE(Send("@0 fail C off"));
        ASSERT_TRUE(WaitUntil([&] { return !dialog->m_pToolTab->IsClearing(); }));
        ended = WaitUntil([&] {
            End(dialog.get(), GetParam());
            return !dialog->isVisible();
        });
    });
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(ended);
    EXPECT_EQ(workers, 1);
    dialog.reset();
    EXPECT_EQ(WorkerThreads(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialog, ClearingEnd, ::testing::Values(Ending::Cancel, Ending::Escape, Ending::Close),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param == Ending::Cancel   ? "cancel"
                                                : info.param == Ending::Escape ? "escape"
                                                                               : "close");
                         });

// The daemon goes while the worker waits for it: the dialog ends, and no port goes before the
// worker has given up on it.
TEST_F(UtilityTest, DaemonLossDuringAClearing) {
    qputenv("DISPLAY", "");
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    ClientLog log(DBG_THREAD | DBG_COMMAND);  // before the dialog's threads read the logger's settings
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pToolTab);
    ASSERT_TRUE(Send("@0 fail C"));
    QTimer::singleShot(0, dialog.get(), [&] {
        QTest::mouseClick(dialog->m_pToolTab->m_pClearButton, Qt::LeftButton);
        ASSERT_TRUE(Send("@0 wait C"));
        m_double->Kill();
    });
    EXPECT_EQ(dialog->exec(), 0);
    // The program ends here, mostly while the worker still waits for its answer.
    std::printf("worker still running at the end: %d\n", dialog->m_pToolTab->IsClearing() ? 1 : 0);
    dialog.reset();
    EXPECT_EQ(WorkerThreads(), 0);
    const int given = log.Line("<CPort> Leave SyncModuleData");
    ASSERT_GE(given, 0);
    EXPECT_EQ(log.Line("<CPort> CPort Destructor"), log.Line("<CPort> CPort Destructor", given))
        << "a port was deleted while the worker still used it";
    ASSERT_FALSE(m_boxes.Seen().empty());
    EXPECT_EQ(m_boxes.Seen()[0].text, "Error Occured!");
}

// Return in an edit of the Display tab ends that entry as leaving it does, and nothing more:
// no button is pressed, nothing is sent, the dialog stays. A refused value gets one box.
struct ReturnCase {
    const char* name;
    const char* edit;
    const char* typed;
    const char* box;  // "" when the value is taken
};

void PrintTo(const ReturnCase& c, std::ostream* out) { *out << c.name; }

class ReturnInEdit : public UtilityTest, public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(ReturnInEdit, EndsTheEntryOnly) {
    const ReturnCase& c = GetParam();
    StartDouble({"0 /dev/hidraw0"});
    ASSERT_TRUE(
        Send("@0 record rect SplitRectMode=9 CustomRectLeft=100 CustomRectRight=1900 CustomRectTop=200 "
             "CustomRectBottom=1800"));
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pDisplayTab);
    QLineEdit* edit = dialog->m_pDisplayTab->findChild<QLineEdit*>(c.edit);
    ASSERT_NE(edit, nullptr);
    const QString before = edit->text();
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->selectAll();
    Requests();
    m_boxes.Clear();
    Type(Qt::Key_Backspace);
    TypeText(c.typed);
    Type(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_TRUE(Requests().empty());
    if (*c.box) {
        ASSERT_EQ(m_boxes.Seen().size(), 1u);
        EXPECT_EQ(m_boxes.Seen()[0].text, c.box);
        EXPECT_EQ(edit->text(), before);
        EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    } else {
        EXPECT_TRUE(m_boxes.Seen().empty());
        EXPECT_EQ(edit->text(), c.typed);
        EXPECT_TRUE(dialog->m_pApplyButton->isEnabled());
    }
    // Esc then ends the dialog as Cancel does, with no box and no request.
    m_boxes.Clear();
    Type(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_boxes.Seen().empty());
    EXPECT_TRUE(Requests().empty());
}

const char kRange[] = "\nInput Range: [0 ~ 2047]";
const char kNoNumber[] = "\nFailed to convert string to integer.\nPlease contact your supplier.";

INSTANTIATE_TEST_SUITE_P(
    Dialog, ReturnInEdit,
    ::testing::Values(ReturnCase{"leftGood", "Left", "150", ""}, ReturnCase{"leftBad", "Left", "2048", kRange},
                      ReturnCase{"rightGood", "Right", "1800", ""}, ReturnCase{"rightBad", "Right", "abc", kNoNumber},
                      ReturnCase{"topGood", "Top", "0", ""}, ReturnCase{"topBad", "Top", "-1", kRange},
                      ReturnCase{"bottomGood", "Bottom", "2047", ""}, ReturnCase{"bottomBad", "Bottom", "", kNoNumber}),
    [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// A refused value typed and left with Esc: the dialog ends as Cancel, and the entry it drops
// opens no box behind it.
TEST_F(UtilityTest, EscapeDropsAnUnfinishedEntry) {
    StartDouble({"0 /dev/hidraw0"});
    ASSERT_TRUE(Send("@0 record rect SplitRectMode=9"));
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pDisplayTab);
    QLineEdit* edit = dialog->m_pDisplayTab->findChild<QLineEdit*>("Left");
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    TypeText("9999");
    m_boxes.Clear();
    Requests();
    Type(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_boxes.Seen().empty());
    EXPECT_TRUE(Requests().empty());
}

// Apply stays off from the click on "Clear Parameter" to the clearing's end, whatever the other
// tabs change meanwhile, and the change is applied after it.
TEST_F(UtilityTest, ApplyThroughAWholeClearing) {
    qputenv("DISPLAY", "");
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pToolTab);
    ASSERT_TRUE(Send("@0 fail C"));
    std::vector<std::pair<int, bool>> seen;  // (progress, Apply enabled) at each step
    QTest::mouseClick(dialog->m_pToolTab->m_pClearButton, Qt::LeftButton);
    ASSERT_TRUE(dialog->m_pToolTab->IsClearing());
    QObject::connect(dialog->m_pToolTab->m_pProgressThread, &CProgressThread::moveProgress, dialog.get(),
                     [&](int step) {
                         // 100 is taken by the tab first: the clearing has ended then.
                         if (step < 100) seen.emplace_back(step, dialog->m_pApplyButton->isEnabled());
                     });
    seen.emplace_back(0, dialog->m_pApplyButton->isEnabled());
    ASSERT_TRUE(Send("@0 wait C"));
    dialog->m_pTabWidget->setCurrentWidget(dialog->m_pMiscTab);
    QTest::mouseClick(Button(dialog->m_pMiscTab, "Change"), Qt::LeftButton);
    seen.emplace_back(-2, dialog->m_pApplyButton->isEnabled());
    QTest::mouseClick(dialog->m_pApplyButton, Qt::LeftButton);
    const std::string during = CharsOf(Requests(), 0);
    ASSERT_TRUE(Send("@0 fail C off"));
    m_boxes.Clear();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->m_pToolTab->IsClearing(); }));
    for (const auto& step : seen) EXPECT_FALSE(step.second) << "Apply on at step " << step.first;
    EXPECT_EQ(during.find_first_of("@579GDN"), std::string::npos) << during;
    ASSERT_TRUE(WaitUntil([&] { return !m_boxes.Seen().empty(); }));
    EXPECT_EQ(m_boxes.Seen()[0].text, "4Pts Calibration is termated.");
    EXPECT_TRUE(dialog->m_pApplyButton->isEnabled());
    Requests();
    QTest::mouseClick(dialog->m_pApplyButton, Qt::LeftButton);
    EXPECT_NE(CharsOf(Requests(), 0).find('D'), std::string::npos);  // the new mode is sent
}

// The daemon goes while one of the dialog's boxes is open: that box closes with the dialog
// (nothing chosen in it runs), the user is told once, and no tab keeps a port.
struct LossCase {
    const char* name;
    const char* text;  // of the box the daemon goes with
    std::function<void(CTouch*)> open;
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class LossWithBox : public UtilityTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LossWithBox, TheBoxGoesWithTheDialog) {
    const LossCase& c = GetParam();
    qputenv("DISPLAY", "");
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    auto dialog = MakeDialog();
    ShowTab(dialog.get(), dialog->m_pToolTab);
    m_boxes.LeaveOpen(c.text);
    bool killed = false;
    QPointer<QMessageBox> open;
    QTimer watch;  // the box under test: the daemon goes once it is up
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!killed && box && box->isVisible() && box->text() == c.text) {
            open = box;
            m_double->Kill();
            killed = true;
        }
    });
    watch.start(5);
    bool leftOpen = false;  // a generous bound, only so that a box left open cannot hang the test
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] {
        if (open && open->isVisible()) {
            leftOpen = true;
            open->hide();
        }
    });
    bound.start(30000);
    QTimer::singleShot(0, dialog.get(), [&] { c.open(dialog.get()); });
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_TRUE(killed);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(dialog->m_pToolTab->m_pCal, nullptr);
    EXPECT_EQ(dialog->m_pToolTab->m_pPort, nullptr);
    EXPECT_EQ(dialog->m_pDisplayTab->Port(), nullptr);
    int errors = 0;
    for (const SeenBox& box : m_boxes.Seen()) errors += box.text == "Error Occured!";
    EXPECT_EQ(errors, 1);
}

void ClickTool(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

INSTANTIATE_TEST_SUITE_P(
    Dialog, LossWithBox,
    ::testing::Values(LossCase{"linearizationChoice", "Please select the calibration which you want.",
                               [](CTouch* d) { ClickTool(d->m_pToolTab->m_pLinzButton); }},
                      LossCase{"calibrationResult", "4Pts Calibration is termated.",
                               [](CTouch* d) { ClickTool(d->m_pToolTab->m_p4PtsButton); }},
                      LossCase{"displayRefusal", kRange,
                               [](CTouch* d) {
                                   d->m_pTabWidget->setCurrentWidget(d->m_pDisplayTab);
                                   for (QRadioButton* mode : d->m_pDisplayTab->findChildren<QRadioButton*>()) {
                                       if (mode->text() == "Customized") mode->click();
                                   }
                                   QLineEdit* edit = d->m_pDisplayTab->findChild<QLineEdit*>("Left");
                                   edit->setFocus();
                                   edit->setText("3000");
                                   QTest::keyClick(edit, Qt::Key_Return);
                               }},
                      LossCase{"applied", "New setting(s) applied successfully.",
                               [](CTouch* d) {
                                   d->enableApplyButtom();
                                   QTest::mouseClick(d->m_pApplyButton, Qt::LeftButton);
                               }}),
    [](const ::testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

}  // namespace
