// The settings dialog against the daemon double: the double with its entries and request log,
// a watcher that answers modal boxes, and waits that run the event loop until something is
// seen. The manager table's key is fixed, so each test program runs in its own IPC namespace.
#ifndef TOVINIX_TESTS_UTILITY_UTILITYFIXTURE_H
#define TOVINIX_TESTS_UTILITY_UTILITYFIXTURE_H

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DoubleProcess.h"

class CTouch;
class QWidget;

// One request the double logged: entry, 'd' daemon or 'c' controller, its character, outcome.
struct LoggedRequest {
    int entry;
    char kind;
    std::string ch;
    std::string outcome;
};

struct SeenBox {
    QString title;
    QString text;
    QPoint centre;  // on the screen, as it opened
};

// Closes every modal message box with its first button (or the one named for its title) and
// remembers it; boxes with a text to leave open are only remembered.
class ModalBoxes {
public:
    ModalBoxes();
    const std::vector<SeenBox>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }
    void Press(const QString& title, const QString& button) { m_press[title] = button; }
    void LeaveOpen(const QString& text) { m_leave << text; }

private:
    void Poll();
    QTimer m_timer;
    std::vector<SeenBox> m_seen;
    QPointer<QWidget> m_last;
    QMap<QString, QString> m_press;
    QStringList m_leave;
};

// Runs the event loop until the condition holds; false after the timeout.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

class UtilityTest : public ::testing::Test {
protected:
    void TearDown() override;
    // The double with no entry of its own and one --add per entry ("I PATH [options]").
    void StartDouble(const std::vector<std::string>& entries, const std::vector<std::string>& extra = {});
    bool Send(const std::string& line) { return m_double->Send(line); }
    std::unique_ptr<CTouch> MakeDialog();
    // Requests logged since the last call.
    std::vector<LoggedRequest> Requests();
    // The daemon request characters one entry received since the last Requests().
    static std::string CharsOf(const std::vector<LoggedRequest>& requests, int entry);
    // The General tab's rows as the user reads them: each row's device node.
    static QStringList Rows(CTouch* dialog);
    static QStringList TabNames(CTouch* dialog);

    std::unique_ptr<DoubleProcess> m_double;
    std::string m_logPath;
    long m_logRead = 0;
    ModalBoxes m_boxes;
};

#endif
