// Apply through the dialog with its device tabs: the order of the saves, one box for any
// failure, the settings file only when every tab saved, and a refused rectangle sends nothing.
#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

#include "UtilityFixture.h"
#include "ctouch.h"
#include "frame.h"

namespace {

// The request characters in order, a request's retries counted once.
std::string Order(const std::vector<Request>& requests) {
    std::string order;
    for (const Request& r : requests) {
        if (r.kind != 'd') continue;
        if (order.empty() || order.back() != r.ch[0]) order += r.ch;
    }
    return order;
}

struct ApplyFailure {
    const char* name;
    const char* fail;  // the request the double leaves unanswered ("" none)
    const char* order;
    const char* title;
    const char* text;
};

class TabsApply : public UtilityTest, public ::testing::WithParamInterface<ApplyFailure> {};

TEST_P(TabsApply, OrderBoxAndSettingsFile) {
    const ApplyFailure& c = GetParam();
    StartDouble({"0 /dev/hidraw0"});
    auto dialog = MakeDialog();
    if (*c.fail) {
        ASSERT_TRUE(Send(std::string("@0 fail ") + c.fail));
    }
    Requests();
    dialog->enableApplyButtom();
    m_boxes.Clear();
    dialog->m_pApplyButton->click();
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].title, c.title);
    EXPECT_EQ(m_boxes.Seen()[0].text, c.text);
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    EXPECT_EQ(Order(Requests()), c.order);
}

const char kFailed[] = "Failed to communicate with controller.";

INSTANTIATE_TEST_SUITE_P(
    Matrix, TabsApply,
    ::testing::Values(ApplyFailure{"none", "", "@597GDN", "Message", "New setting(s) applied successfully."},
                      ApplyFailure{"display", "@", "@", "Warning!", kFailed},
                      ApplyFailure{"edge", "5", "@597GD", "Warning!", kFailed},
                      ApplyFailure{"hold", "9", "@597GD", "Warning!", kFailed},
                      ApplyFailure{"click", "7", "@597GD", "Warning!", kFailed},
                      ApplyFailure{"beep", "G", "@597GD", "Warning!", kFailed},
                      ApplyFailure{"mode", "D", "@597GD", "Warning!", kFailed},
                      ApplyFailure{"settingsFile", "N", "@597GDN", "Warning!", kFailed}),
    [](const ::testing::TestParamInfo<ApplyFailure>& info) { return std::string(info.param.name); });

// The Display tab's own box is the only one, and no tab sends anything.
TEST_F(UtilityTest, RefusedRectangleSendsNothing) {
    StartDouble({"0 /dev/hidraw0"});
    ASSERT_TRUE(Send("@0 record rect SplitRectMode=9 CustomRectLeft=700 CustomRectRight=700"));
    auto dialog = MakeDialog();
    Requests();
    dialog->enableApplyButtom();
    m_boxes.Clear();
    dialog->m_pApplyButton->click();
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].text, "Right-Bottom must be bigger than the Left-Top!!");
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    EXPECT_EQ(Order(Requests()), "");
}

// A tab's edit lights Apply; loading the controller did not.
TEST_F(UtilityTest, EditLightsApplyLoadingDoesNot) {
    StartDouble({"0 /dev/hidraw0"});
    ASSERT_TRUE(Send("@0 mode 2"));
    auto dialog = MakeDialog();
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    for (QPushButton* button : dialog->m_pMiscTab->findChildren<QPushButton*>()) {
        if (button->text() == "Change") button->click();
    }
    EXPECT_TRUE(dialog->m_pApplyButton->isEnabled());
}

}  // namespace

namespace {

// While the worker owns the port nothing else may use it: Apply, OK and the controller list
// are off from the click until the clearing has ended.
TEST_F(UtilityTest, ClearingHoldsApplyOkAndTheListOff) {
    qputenv("DISPLAY", "");  // the 4-point screen that ends the clearing then ends at once
    StartDouble({"0 /dev/hidraw0", "1 /dev/hidraw1"}, {"--image", "default"});
    auto dialog = MakeDialog();
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == "OK") ok = button;
    }
    ASSERT_NE(ok, nullptr);
    dialog->enableApplyButtom();
    m_boxes.Clear();
    dialog->m_pToolTab->m_pClearButton->click();
    EXPECT_TRUE(dialog->m_pToolTab->IsClearing());
    EXPECT_FALSE(dialog->m_pApplyButton->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog->m_pGeneralTab->m_pDeviceList->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !m_boxes.Seen().empty(); }, 60000));
    EXPECT_EQ(m_boxes.Seen()[0].text, "4Pts Calibration is termated.");
    EXPECT_FALSE(dialog->m_pToolTab->IsClearing());
    EXPECT_TRUE(dialog->m_pApplyButton->isEnabled());
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog->m_pGeneralTab->m_pDeviceList->isEnabled());
    EXPECT_NE(CharsOf(Requests(), 0).find('C'), std::string::npos);
}

}  // namespace

namespace {

// A controller that leaves during its clearing keeps its port until the worker has ended.
TEST_F(UtilityTest, ControllerLeavingDuringAClearingGoesAfterIt) {
    qputenv("DISPLAY", "");
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    ASSERT_TRUE(Send("@0 fail M"));  // the worker waits out its read attempts meanwhile
    auto dialog = MakeDialog();
    m_boxes.Clear();
    dialog->m_pToolTab->m_pClearButton->click();
    ASSERT_TRUE(dialog->m_pToolTab->IsClearing());
    ASSERT_TRUE(Send("remove 0"));
    ASSERT_TRUE(WaitUntil([&] { return !m_boxes.Seen().empty(); }, 60000));
    EXPECT_EQ(m_boxes.Seen()[0].text, "Failed to communicate with controller.");
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).isEmpty(); }));
    EXPECT_EQ(dialog->m_pPortHead, nullptr);
    EXPECT_EQ(dialog->m_pToolTab->m_pPort, nullptr);
    EXPECT_EQ(dialog->m_pToolTab->clearParam(), 0);
}

}  // namespace

namespace {

// Calls back as each message box is shown and as it is hidden, inside its own event loop.
class BoxEvents : public QObject {
public:
    explicit BoxEvents(std::function<void(QMessageBox*, QEvent::Type)> seen) : m_seen(std::move(seen)) {
        qApp->installEventFilter(this);
    }
    ~BoxEvents() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        QMessageBox* box = qobject_cast<QMessageBox*>(object);
        if (box && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) m_seen(box, event->type());
        return false;
    }

private:
    std::function<void(QMessageBox*, QEvent::Type)> m_seen;
};

// A controller that leaves while the 4-point result box is open keeps its port until the box
// has closed: the leave is taken over only after the box, and nothing uses the freed port.
TEST_F(UtilityTest, ControllerLeavingDuringTheCalibrationBoxGoesAfterIt) {
    qputenv("DISPLAY", "");  // the 4-point screen ends at once as terminated
    StartDouble({"0 /dev/hidraw0"}, {"--image", "default"});
    auto dialog = MakeDialog();
    bool removed = false;
    bool portKept = false;
    BoxEvents events([&](QMessageBox* box, QEvent::Type type) {
        if (box->windowTitle() != "4Pts Calibration") return;
        if (type == QEvent::Show && !removed) {
            removed = Send("remove 0");
            dialog->PnPPass();  // the leave is recorded now; its take-over is queued for the box's loop
        } else if (type == QEvent::Hide && removed) {
            portKept = dialog->m_pPortHead != nullptr && dialog->m_pToolTab->m_pPort != nullptr &&
                       Rows(dialog.get()).size() == 1;
        }
    });
    m_boxes.Clear();
    dialog->m_pToolTab->m_p4PtsButton->click();
    EXPECT_TRUE(removed);
    EXPECT_TRUE(portKept);
    ASSERT_EQ(m_boxes.Seen().size(), 1u);
    EXPECT_EQ(m_boxes.Seen()[0].text, "4Pts Calibration is termated.");
    ASSERT_TRUE(WaitUntil([&] { return Rows(dialog.get()).isEmpty(); }));
    EXPECT_EQ(dialog->m_pPortHead, nullptr);
    EXPECT_EQ(dialog->m_pToolTab->m_pPort, nullptr);
}

}  // namespace
