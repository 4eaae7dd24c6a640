// Controllers come and go every 100 ms while the user clicks rows, tabs and Apply: the
// dialog ends with one row per controller the table names, and nothing is used after it was
// deleted (run under AddressSanitizer and ThreadSanitizer too).
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

int ChurnSeconds() {
    const char* text = std::getenv("UTILITY_CHURN_SECONDS");
    return text ? std::atoi(text) : 20;
}

}  // namespace

TEST_F(UtilityTest, PlugAndPlayChurnWhileTheUserClicks) {
    StartDouble({"0 /dev/hidraw0", "1 /dev/ttyS1", "2 /dev/hidraw2"});
    auto dialog = MakeDialog();
    dialog->show();
    QListWidget* list = dialog->m_pGeneralTab->m_pDeviceList;
    const int seconds = ChurnSeconds();

    // The table changes every 100 ms on a thread of its own, whatever the dialog is doing.
    std::map<int, std::string> table = {{0, "/dev/hidraw0"}, {1, "/dev/ttyS1"}, {2, "/dev/hidraw2"}};
    std::atomic<bool> churnFailed(false);
    std::atomic<int> changes(0);
    std::thread churn([&] {
        std::mt19937 random(12345);
        int serial = 10;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto next = std::chrono::steady_clock::now();
        while (next < end && !churnFailed) {
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
            const int entry = static_cast<int>(random() % 10);
            std::string command;
            if (table.count(entry) && random() % 3 != 0) {
                command = "remove " + std::to_string(entry);
                table.erase(entry);
            } else {
                // A new controller, or another one at a used entry (new rings).
                table[entry] = "/dev/hidraw" + std::to_string(serial++);
                command = "add " + std::to_string(entry) + " " + table[entry];
            }
            if (!Send(command)) churnFailed = true;
            ++changes;
        }
    });

    std::mt19937 random(54321);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        switch (random() % 4) {
            case 0:
                if (list->count() > 0) {
                    const QRect item = list->visualItemRect(list->item(static_cast<int>(random() % list->count())));
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
                }
                break;
            case 1:
                dialog->m_pTabWidget->setCurrentIndex(static_cast<int>(random() % dialog->m_pTabWidget->count()));
                break;
            case 2:
                dialog->enableApplyButtom();
                dialog->m_pApplyButton->click();  // its boxes close themselves
                break;
            default: break;
        }
        QTest::qWait(static_cast<int>(random() % 20));
    }
    churn.join();
    ASSERT_FALSE(churnFailed);
    EXPECT_GE(changes, seconds * 5);
    QSet<QString> expected;
    for (const auto& entry : table) expected.insert(QString::fromStdString(entry.second));
    auto shown = [&] {
        const QStringList rows = Rows(dialog.get());
        return QSet<QString>(rows.begin(), rows.end());
    };
    // A replaced controller's old row may still wait for its turn: whole rows, not a set.
    EXPECT_TRUE(WaitUntil([&] { return shown() == expected && Rows(dialog.get()).size() == expected.size(); }, 60000))
        << Rows(dialog.get()).join(",").toStdString();
    EXPECT_EQ(dialog->PortCount(), expected.size());
    for (int row = 0; row < dialog->PortCount(); ++row) {
        EXPECT_EQ(QString::fromLatin1(dialog->PortAt(row)->m_DeviceInfo.DevicePath), Rows(dialog.get())[row]);
    }
    if (list->count() > 0) {
        ASSERT_NE(list->currentItem(), nullptr);
        EXPECT_EQ(dialog->m_pGeneralTab->m_pPort, dialog->PortAt(list->currentRow()));
    }
}
