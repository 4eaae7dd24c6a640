// The application the dialog's tests, its guest check and its benchmark run it in, as the
// program has it: X threads first, then the dialog's resources and its English texts.
#ifndef TOVINIX_TESTS_UTILITY_APP_H
#define TOVINIX_TESTS_UTILITY_APP_H

#include <QApplication>
#include <QTranslator>

class CUtilityApp {
public:
    CUtilityApp(int& argc, char** argv);

private:
    static int Prepare();  // before the application exists

    int m_Prepared;
    QApplication m_App;
    QTranslator m_Translator;
};

#endif
