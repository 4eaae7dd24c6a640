/*
 * Gives the settings-tab tests a way to answer modal boxes, read back what the double was asked,
 * and find controls by caption. A 5 ms timer polls for the active modal box, records it and clicks
 * a button from inside the box's own event loop, so a test thread blocked in that box gets going
 * again. Requests() asks the double for a branch dump, then parses the "req " lines waiting;
 * reading consumes them, so a test calls it once to discard setup traffic and again to get its
 * own. The lookup helpers add a test failure and return null when nothing matches.
 */
#include "tabs_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QLCDNumber>

#include <chrono>
#include <cstdio>
#include <sstream>

#include "frame.h"

BoxWatcher::BoxWatcher() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

BoxWatcher::~BoxWatcher() { m_timer.stop(); }

void BoxWatcher::Poll() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box stays visible for some polls after its click is queued; comparing with m_last keeps it
    // from being recorded and clicked twice.
    if (!box || !box->isVisible() || box == m_last) return;
    m_last = box;
    m_seen.push_back({box->windowTitle(), box->text()});
    QAbstractButton* chosen = box->defaultButton();
    for (QAbstractButton* button : box->buttons()) {
        if (!m_press.isEmpty() && button->text() == m_press) chosen = button;
    }
    if (!chosen && !box->buttons().isEmpty()) chosen = box->buttons().first();
    // Clicked from the box's own loop, once this timer slot has returned.
    QTimer::singleShot(0, chosen, [chosen] { chosen->click(); });
}

bool BoxWatcher::WaitForBoxes(size_t count, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // A box opened with exec() during processEvents holds that call until the box closes, so the
    // wait can run past timeoutMs.
    while (m_seen.size() < count && clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return m_seen.size() >= count;
}

void TabsTest::SetUp() { m_boxes.reset(new BoxWatcher); }

void TabsTest::TearDown() {
    // The watcher's timer goes before the double is torn down.
    m_boxes.reset();
    WithDouble::TearDown();
}

std::vector<Request> TabsTest::Requests() {
    // The double prints a request's line before it takes the next control line.
    EXPECT_TRUE(Send("dump branch"));
    std::vector<Request> requests;
    for (;;) {
        // With a zero timeout this takes lines that are already there; an empty line ends the
        // loop.
        const std::string line = m_double->WaitFor("req ", std::chrono::milliseconds(0));
        if (line.empty()) break;
        std::istringstream in(line);
        std::string word, time, entry, kind;
        Request r;
        in >> word >> time >> entry >> kind >> r.ch >> r.outcome;
        r.kind = kind.empty() ? '?' : kind[0];
        std::string byte;
        while (in >> byte) r.payload += (r.payload.empty() ? "" : " ") + byte;
        requests.push_back(r);
    }
    m_double->DrainRx();
    return requests;
}

std::string TabsTest::RequestOrder() {
    std::string order;
    std::string last;
    for (const Request& r : Requests()) {
        // The kind is part of the key, so a controller request splits a run: L, L gives "L", but
        // L, controller B, L gives "LL".
        const std::string key = r.kind + r.ch;
        if (key == last) continue;
        last = key;
        if (r.kind == 'd') order += r.ch;
    }
    return order;
}

QGroupBox* Group(QWidget* tab, const QString& title) {
    for (QGroupBox* group : tab->findChildren<QGroupBox*>()) {
        if (group->title() == title) return group;
    }
    ADD_FAILURE() << "no group " << title.toStdString();
    return nullptr;
}

QCheckBox* Check(QWidget* tab, const QString& text) {
    for (QCheckBox* box : tab->findChildren<QCheckBox*>()) {
        if (box->text() == text) return box;
    }
    ADD_FAILURE() << "no check box " << text.toStdString();
    return nullptr;
}

QPushButton* Button(QWidget* tab, const QString& text) {
    for (QPushButton* button : tab->findChildren<QPushButton*>()) {
        if (button->text() == text) return button;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

LCDRange* RangeIn(QGroupBox* group, int index) {
    const QList<LCDRange*> ranges = group->findChildren<LCDRange*>();
    // Only the upper bound is checked; index must not be negative.
    if (index >= ranges.size()) {
        ADD_FAILURE() << "no range " << index << " in " << group->title().toStdString();
        return nullptr;
    }
    return ranges[index];
}

int Shown(LCDRange* range) { return range->findChild<QLCDNumber*>()->intValue(); }

// Bytes are printed in memory order, two lowercase digits each: {0x0A, 0xFF} gives "0a ff", and
// size 0 gives an empty string.
std::string HexOf(const void* data, size_t size) {
    std::string hex;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        hex += (i ? " " : "") + std::string(two);
    }
    return hex;
}
