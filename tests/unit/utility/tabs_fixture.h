// The settings tabs against the daemon double: one port on its first entry, the double's
// request log, and a watcher that answers the modal boxes the tabs open.
#ifndef TOVINIX_TESTS_UTILITY_TABS_FIXTURE_H
#define TOVINIX_TESTS_UTILITY_TABS_FIXTURE_H

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CPort.h"
#include "DoubleFixture.h"

class LCDRange;

// One request the double took: its character ('9', 'L', ...; 'c'+char for controller
// commands), how it was answered and its payload bytes as hex.
struct Request {
    char kind;  // 'd' daemon, 'c' controller
    std::string ch;
    std::string outcome;
    std::string payload;
};

// A box seen while it was modal: its title and text; it was closed with the named button.
struct SeenBox {
    QString title;
    QString text;
};

// Answers every modal box: closes it with the button whose text is `press` (the default button
// when empty) and remembers it.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    void Press(const QString& text) { m_press = text; }
    const std::vector<SeenBox>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }
    // Runs the event loop until `count` boxes were seen (false after the timeout).
    bool WaitForBoxes(size_t count, int timeoutMs = 20000);

private:
    void Poll();
    QTimer m_timer;
    QString m_press;
    std::vector<SeenBox> m_seen;
    QPointer<QWidget> m_last;  // a later box may reuse a closed one's address
};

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

    std::unique_ptr<BoxWatcher> m_boxes;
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

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// Hex of a record's bytes, as the double prints payloads.
std::string HexOf(const void* data, size_t size);

#endif
