#include "UtilityApp.h"

#include "ctouch.h"

#include <X11/Xlib.h>  // last: its macros clash with the names above

CUtilityApp::CUtilityApp(int& argc, char** argv) : m_Prepared(Prepare()), m_App(argc, argv) {
    m_Translator.load(":/lang/lang_en_US");
    m_App.installTranslator(&m_Translator);
}

int CUtilityApp::Prepare() {
    XInitThreads();
    RegisterUtilityResources();
    return 1;
}
