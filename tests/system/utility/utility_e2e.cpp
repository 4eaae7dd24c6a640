// The settings dialog in the test guest, as a user would read its General tab: for each of
// the given row counts in turn, waits until the list has that many rows and prints them
// ("rows N", then "row PATH|TYPE|MODEL|VERSION" each); "timeout N" when they did not come.
// Runs the dialog off screen with the program's resources, translation and periods.
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <cstdio>
#include <cstdlib>

#include "UtilityApp.h"
#include "ctouch.h"
#include "frame.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CUtilityApp app(argc, argv);
    CTouch dialog;
    if (dialog.ExitStatus() >= 0) return dialog.ExitStatus();
    dialog.show();
    for (int i = 1; i < argc; ++i) {
        const int want = std::atoi(argv[i]);
        QListWidget* list = dialog.m_pGeneralTab->m_pDeviceList;
        QElapsedTimer clock;
        clock.start();
        while (list->count() != want && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (list->count() != want) {
            printf("timeout %d\n", list->count());
            return 1;
        }
        printf("rows %d\n", want);
        for (int row = 0; row < want; ++row) {
            const tagDeviceSlot& slot = dialog.m_pGeneralTab->m_DeviceSlot[row];
            printf("row %s|%s|%s|%s|%s\n", slot.DevicePath, slot.TypeName, slot.ModelName, slot.FWVersion,
                   list->item(row)->text().toLatin1().constData());
        }
        fflush(stdout);
    }
    return 0;
}
