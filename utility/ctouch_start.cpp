// Start-up: options, version lines, the application with its resources and translation, the
// splash screen and the dialog.
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QTranslator>

#include <X11/Xlib.h>
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "FrontDebug.h"
#include "ctouch.h"
#include "frame.h"

// Stays at global scope because Q_INIT_RESOURCE declares an external function and therefore cannot
// be used inside a namespace.
void RegisterUtilityResources() { Q_INIT_RESOURCE(TovinixU); }

namespace {

// Parsing stops at the first character that is not a decimal digit, so "12x" gives 12, while "abc"
// and "0x10" both give 0.
long DecimalOption(const char* text) { return std::strtol(text, nullptr, 10); }

}  // namespace

void GetOpt(int argc, char** argv, tagUtilityParam* param) {
    opterr = 0;
    int option;
    while ((option = getopt(argc, argv, "d:p:vV")) != -1) {
        switch (option) {
            case 'd':
                DbgLevel = static_cast<unsigned long>(static_cast<long>(static_cast<int32_t>(DecimalOption(optarg))));
                break;
            case 'p': ShowDebugPosition = static_cast<uint8_t>(DecimalOption(optarg)); break;
            case 'v': param->ShowVersion = 1; break;
            case 'V': param->ShowVersionLong = 1; break;
            default: break;
        }
    }
}

void InitDebugLogPath() {
    SetLogPath(kProductWord);
    if (!(DbgLevel & DBG_MAIN)) return;
    const time_t now = time(nullptr);
    char text[32];
    FRONTLOG(DBG_MAIN, "\n\t\t\t%s\t\t\t", ctime_r(&now, text));
}

int TovinixUMain(int argc, char** argv) {
    // The defaults go in before GetOpt, which overwrites them only for options that were given.
    DbgLevel = 0;
    ShowDebugPosition = 1;
    tagUtilityParam param = {0, 0};
    GetOpt(argc, argv, &param);
    InitDebugLogPath();
    FRONTLOG(DBG_MAIN, "<main> TovinixU");
    // Both version options end the program before the display is opened or a dialog exists; with
    // -v and -V together only the -v line is printed.
    if (param.ShowVersion) {
        printf("\n\t\t%sUtility version: [%s]\n\n", kProductWord, kUtilityVersion);
        return 0;
    }
    if (param.ShowVersionLong) {
        printf("\n\t\t%sUtility Reversion: [%s%s]\n\n", kProductWord, kUtilityVersion, kUtilityRelease);
        return 0;
    }
    GetKernelVersion();
    GetUSBBytesShift();
    // Xlib requires this before any other Xlib call in a program that uses it from several
    // threads, so it precedes QApplication, which opens the display.
    XInitThreads();
    RegisterUtilityResources();
    std::unique_ptr<QApplication> app(new QApplication(argc, argv));
    std::unique_ptr<QTranslator> translator(new QTranslator);
    translator->load(":/lang/lang_en_US");
    app->installTranslator(translator.get());

    QSplashScreen* splash = new QSplashScreen(QPixmap());
    splash->setPixmap(QPixmap(":/images/Brandel_72p.png"));
    splash->show();
    app->setWindowIcon(QIcon(":/images/Brandel_72p.png"));
    QApplication::beep();

    int result = 0;
    {
        CTouch dialog;
        // A status of 0 or more means start-up already failed, for example InitGlobalTable found
        // no daemon, so the event loop is never entered.
        if (dialog.ExitStatus() >= 0) {
            delete splash;
            return dialog.ExitStatus();
        }
        // Finishing on a dialog not yet shown would wait a second for it.
        QTimer::singleShot(0, &dialog, [&splash, &dialog] {
            // Runs in the first pass of the loop that exec starts. Clearing the pointer makes the
            // delete after exec a no-op; if the loop ends before this runs, that delete frees the
            // splash screen instead.
            splash->finish(&dialog);
            delete splash;
            splash = nullptr;
        });
        result = dialog.exec();
        delete splash;
    }
    // The dialog is already gone with its block; the translator goes while the application it is
    // installed in still exists.
    translator.reset();
    app.reset();
    return result;
}
