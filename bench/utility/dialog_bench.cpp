// The settings dialog against the daemon double: time from the program's start to a visible
// dialog with two controllers, and the GUI thread's longest stall (gap between the ticks of a
// 10 ms timer) while a controller is plugged in. Measures; asserts nothing.
// Run in an IPC namespace of its own: unshare --ipc bench/utility/utility-dialog-bench
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DoubleProcess.h"
#include "UtilityApp.h"
#include "ctouch.h"
#include "frame.h"

namespace {

constexpr int kRuns = 5;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    DoubleProcess daemon({"--quiet", "--empty", "--add", "0 /dev/hidraw0", "--add", "3 /dev/ttyS3"});
    if (!daemon.ready()) {
        fprintf(stderr, "no daemon double\n");
        return 1;
    }
    const double doubleMs = sinceStart.nsecsElapsed() / 1e6;
    sinceStart.restart();
    CUtilityApp app(argc, argv);

    std::vector<double> visible;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer clock;
        clock.start();
        CTouch dialog;
        dialog.show();
        if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
        visible.push_back((run == 0 ? sinceStart.nsecsElapsed() : clock.nsecsElapsed()) / 1e6);
    }

    // Stalls while controllers arrive: the plug-and-play thread asks for their texts.
    CTouch dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return 1;
    QElapsedTimer tick;
    qint64 worst = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { worst = std::max(worst, tick.restart()); });
    std::vector<double> stalls;
    for (int plug = 0; plug < kRuns; ++plug) {
        const int rows = dialog.m_pGeneralTab->m_pDeviceList->count();
        worst = 0;
        tick.start();
        ticker.start();
        daemon.Send("add " + std::to_string(5 + plug) + " /dev/hidraw" + std::to_string(5 + plug));
        WaitFor([&] { return dialog.m_pGeneralTab->m_pDeviceList->count() > rows; }, 20000);
        WaitFor([] { return false; }, 300);  // the tabs' loads of a new first row would follow
        ticker.stop();
        stalls.push_back(static_cast<double>(worst));
    }
    printf("daemon double ready: %.1f ms\n", doubleMs);
    printf("start to visible dialog, 2 controllers: first %.1f ms (application included), median of later %.1f ms\n",
           visible[0], Median(std::vector<double>(visible.begin() + 1, visible.end())));
    printf("longest GUI stall while a controller is plugged: median %.0f ms, worst %.0f ms (10 ms timer)\n",
           Median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}
