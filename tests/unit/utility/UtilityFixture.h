// The settings utility's test kit: the daemon double with its entries and request log, a
// watcher that answers modal boxes, waits that run the event loop until something is seen, and
// two fixtures: the whole dialog (UtilityTest) and one tab on a port of the double's first
// entry (TabsTest). The manager table's key is fixed, so each test program runs in its own IPC
// namespace.
#ifndef TOVINIX_TESTS_UTILITY_UTILITYFIXTURE_H
#define TOVINIX_TESTS_UTILITY_UTILITYFIXTURE_H

#include <QCheckBox>
#include <QGroupBox>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DoubleFixture.h"
#include "DoubleProcess.h"

class CTouch;
class LCDRange;
class QWidget;

// One request the double took: its entry, 'd' daemon or 'c' controller, its character ('9',
// 'L', ...), how it was answered and its payload bytes as hex.
struct Request {
    int entry;
    char kind;
    std::string ch;
    std::string outcome;
    std::string payload;
};

// One line of the double's request log ("req TIME ENTRY KIND CH OUTCOME BYTES..."); false
// when it is not a whole request line.
bool ParseRequest(const std::string& line, Request* request);

// A box seen while it was modal.
struct SeenBox {
    QString title;
    QString text;
    QPoint centre;  // on the screen, as it opened
};

// Closes every modal message box with the button named for its title, else the one named for
// all boxes, else its default or first button, and remembers it; boxes with a text to leave
// open are only remembered.
class ModalBoxes {
public:
    ModalBoxes();
    const std::vector<SeenBox>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }
    void Press(const QString& button) { m_pressAll = button; }
    void Press(const QString& title, const QString& button) { m_press[title] = button; }
    void LeaveOpen(const QString& text) { m_leave << text; }
    // Runs the event loop until `count` boxes were seen (false after the timeout).
    bool WaitForBoxes(size_t count, int timeoutMs = 20000);

private:
    void Poll();
    QTimer m_timer;
    std::vector<SeenBox> m_seen;
    QPointer<QWidget> m_last;  // a later box may reuse a closed one's address
    QString m_pressAll;
    QMap<QString, QString> m_press;
    QStringList m_leave;
};

// Runs the event loop until the condition holds; false after the timeout.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// The whole dialog against the double, its requests read from the double's log file.
class UtilityTest : public ::testing::Test {
protected:
    void TearDown() override;
    // The double with no entry of its own and one --add per entry ("I PATH [options]").
    void StartDouble(const std::vector<std::string>& entries, const std::vector<std::string>& extra = {});
    bool Send(const std::string& line) { return m_double->Send(line); }
    std::unique_ptr<CTouch> MakeDialog();
    // Requests logged since the last call.
    std::vector<Request> Requests();
    // The daemon request characters one entry received since the last Requests().
    static std::string CharsOf(const std::vector<Request>& requests, int entry);
    // The General tab's rows as the user reads them: each row's device node.
    static QStringList Rows(CTouch* dialog);
    static QStringList TabNames(CTouch* dialog);

    std::unique_ptr<DoubleProcess> m_double;
    std::string m_logPath;
    long m_logRead = 0;
    ModalBoxes m_boxes;
};

// A tab on one port of the double's first entry, its requests read from the double's output.
class TabsTest : public WithDouble {
protected:
    void SetUp() override;
    void TearDown() override;
    void StartDouble(const std::vector<std::string>& args = {}) { Start(args); }
    // Every request the double logged since the last call (in order).
    std::vector<Request> Requests();
    // The daemon request characters in order, runs of one character (retries) merged.
    std::string RequestOrder();
    CPort* Port() { return m_port.get(); }

    std::unique_ptr<ModalBoxes> m_boxes;
};

// One tab of type Tab on a started double.
template <class Tab>
class TabTest : public TabsTest {
protected:
    void SetUp() override {
        TabsTest::SetUp();
        StartDouble();
        m_tab.reset(new Tab);
    }
    void TearDown() override {
        m_tab.reset();
        TabsTest::TearDown();
    }
    std::unique_ptr<Tab> m_tab;
};

// Controls found the way a user finds them: by their captions.
QGroupBox* Group(QWidget* tab, const QString& title);
QCheckBox* Check(QWidget* tab, const QString& text);
QPushButton* Button(QWidget* tab, const QString& text);
LCDRange* RangeIn(QGroupBox* group, int index = 0);
// The value its read-out shows.
int Shown(LCDRange* range);

// The client's own log lines of the chosen levels, written to a file while the object lives.
class ClientLog {
public:
    explicit ClientLog(unsigned long level);
    ~ClientLog();
    QString Text() const;
    // The number of the first line from `from` on that contains the text, or -1.
    int Line(const QString& text, int from = 0) const;

private:
    unsigned long m_level;
    uint8_t m_position;
    char m_path[64];
};

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Hex of a record's bytes, as the double prints payloads.
std::string HexOf(const void* data, size_t size);

#endif
