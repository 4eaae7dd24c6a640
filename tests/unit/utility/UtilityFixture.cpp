/*
 * Runs the settings dialog, or one tab of it, against a daemon double and gathers what both sides
 * did. Waits go through WaitUntil, which pumps the Qt event loop, so the timer in ModalBoxes keeps
 * answering message boxes meanwhile. Requests arrive by two routes that share ParseRequest: the
 * whole-dialog fixture reads a log file from a remembered offset, the tab fixture takes lines from
 * the double's output. In the former, StartDouble must come first, as it creates the log and
 * resets the offset.
 */
#include "UtilityFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLCDNumber>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "FrontDebug.h"

#include "frame.h"

ModalBoxes::ModalBoxes() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

void ModalBoxes::Poll() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // An open box is found again at every tick; m_last makes it count once. A box that has no
    // buttons yet is not remembered, so a later tick can still take it.
    if (!box || !box->isVisible() || box == m_last || box->buttons().isEmpty()) return;
    m_last = box;
    m_seen.push_back({box->windowTitle(), box->text(), box->frameGeometry().center()});
    // Checked after recording, so a box left open still counts for WaitForBoxes.
    if (m_leave.contains(box->text())) return;
    const QString press = m_press.value(box->windowTitle(), m_pressAll);
    QAbstractButton* chosen = box->defaultButton();
    for (QAbstractButton* button : box->buttons()) {
        // The match is on the exact text, including any '&' mnemonic. A caption that no button has
        // leaves the default button chosen.
        if (!press.isEmpty() && button->text() == press) chosen = button;
    }
    if (!chosen) chosen = box->buttons().first();
    // Clicked from the box's own loop, once this timer slot has returned.
    QTimer::singleShot(0, chosen, [chosen] { chosen->click(); });
}

// Counts from construction or the last Clear(), not from this call, so boxes already seen can
// satisfy it at once.
bool ModalBoxes::WaitForBoxes(size_t count, int timeoutMs) {
    return WaitUntil([&] { return m_seen.size() >= count; }, timeoutMs);
}

bool ParseRequest(const std::string& line, Request* request) {
    std::istringstream words(line);
    std::string tag, time, kind;
    // The tag is tested last, so the fields may be filled even when the result is false. "req 12 0
    // d L ok 01 02" gives entry 0, kind 'd', ch "L", outcome "ok" and payload "01 02".
    const bool whole =
        static_cast<bool>(words >> tag >> time >> request->entry >> kind >> request->ch >> request->outcome) &&
        tag == "req";
    request->kind = kind.empty() ? '?' : kind[0];
    std::string byte;
    while (words >> byte) request->payload += (request->payload.empty() ? "" : " ") + byte;
    return whole;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The condition is tested before the clock, so one that already holds succeeds without any
        // event being processed.
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void UtilityTest::TearDown() {
    // The double goes first, so its log is not unlinked while it is still in use.
    m_double.reset();
    if (!m_logPath.empty()) unlink(m_logPath.c_str());
}

void UtilityTest::StartDouble(const std::vector<std::string>& entries, const std::vector<std::string>& extra) {
    char path[] = "/tmp/utility-double-XXXXXX";
    const int fd = mkstemp(path);
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_GE(fd, 0);
    close(fd);
    m_logPath = path;
    m_logRead = 0;
    std::vector<std::string> args = {"--empty", "--quiet", "--log", m_logPath};
    for (const std::string& entry : entries) {
        args.push_back("--add");
        args.push_back(entry);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    m_double.reset(new DoubleProcess(args));
    ASSERT_TRUE(m_double->ready());
}

std::unique_ptr<CTouch> UtilityTest::MakeDialog() {
    std::unique_ptr<CTouch> dialog(new CTouch);
    return dialog;
}

std::vector<Request> UtilityTest::Requests() {
    std::vector<Request> requests;
    std::ifstream in(m_logPath);
    in.seekg(m_logRead);
    std::string line;
    while (std::getline(in, line)) {
        // getline reaches end of file only when the newline is missing. The offset then stays
        // before that line, and the next call reads it again in full.
        if (in.eof()) break;  // a line still being written
        m_logRead = static_cast<long>(in.tellg());
        Request request = {};
        if (ParseRequest(line, &request)) requests.push_back(request);
    }
    return requests;
}

std::string UtilityTest::CharsOf(const std::vector<Request>& requests, int entry) {
    std::string chars;
    for (const Request& request : requests) {
        if (request.entry == entry && request.kind == 'd') chars += request.ch;
    }
    return chars;
}

QStringList UtilityTest::Rows(CTouch* dialog) {
    QStringList rows;
    for (int row = 0; row < dialog->m_pGeneralTab->m_pDeviceList->count(); ++row) {
        rows << QString::fromLatin1(dialog->m_pGeneralTab->m_DeviceSlot[row].DevicePath);
    }
    return rows;
}

QStringList UtilityTest::TabNames(CTouch* dialog) {
    QStringList names;
    for (int i = 0; i < dialog->m_pTabWidget->count(); ++i) names << dialog->m_pTabWidget->tabText(i);
    return names;
}

void TabsTest::SetUp() { m_boxes.reset(new ModalBoxes); }

void TabsTest::TearDown() {
    // Ends the polling timer before the base fixture is torn down.
    m_boxes.reset();
    WithDouble::TearDown();
}

std::vector<Request> TabsTest::Requests() {
    // The double prints a request's line before it takes the next control line.
    EXPECT_TRUE(Send("dump branch"));
    std::vector<Request> requests;
    for (;;) {
        const std::string line = m_double->WaitFor("req ", std::chrono::milliseconds(0));
        if (line.empty()) break;
        Request r = {};
        ParseRequest(line, &r);
        requests.push_back(r);
    }
    m_double->DrainRx();
    return requests;
}

std::string TabsTest::RequestOrder() {
    std::string order;
    std::string last;
    for (const Request& r : Requests()) {
        // The kind is part of the key, so a controller request ends a run without being listed: d9
        // d9 cL d9 gives "99".
        const std::string key = r.kind + r.ch;
        if (key == last) continue;
        last = key;
        if (r.kind == 'd') order += r.ch;
    }
    return order;
}

namespace {

// The first Widget in the tab whose caption (as `caption` reads it) is the text.
template <class Widget>
Widget* Captioned(QWidget* tab, const QString& text, QString (Widget::*caption)() const, const char* kind) {
    for (Widget* widget : tab->findChildren<Widget*>()) {
        if ((widget->*caption)() == text) return widget;
    }
    ADD_FAILURE() << "no " << kind << " " << text.toStdString();
    return nullptr;
}

}  // namespace

QGroupBox* Group(QWidget* tab, const QString& title) { return Captioned(tab, title, &QGroupBox::title, "group"); }

// Widget is named here because text() belongs to QAbstractButton: deduction from &QCheckBox::text
// would yield the base class. title() is QGroupBox's own, so Group can leave it out.
QCheckBox* Check(QWidget* tab, const QString& text) {
    return Captioned<QCheckBox>(tab, text, &QCheckBox::text, "check box");
}

QPushButton* Button(QWidget* tab, const QString& text) {
    return Captioned<QPushButton>(tab, text, &QPushButton::text, "button");
}

LCDRange* RangeIn(QGroupBox* group, int index) {
    const QList<LCDRange*> ranges = group->findChildren<LCDRange*>();
    if (index >= ranges.size()) {
        ADD_FAILURE() << "no range " << index << " in " << group->title().toStdString();
        return nullptr;
    }
    return ranges[index];
}

int Shown(LCDRange* range) { return range->findChild<QLCDNumber*>()->intValue(); }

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

ClientLog::ClientLog(unsigned long level) : m_level(DbgLevel), m_position(ShowDebugPosition) {
    // The path depends on the process alone, so two objects alive at once would share one file.
    std::snprintf(m_path, sizeof m_path, "/tmp/utility-client-log-%d", static_cast<int>(getpid()));
    unlink(m_path);
    std::snprintf(LogPath, sizeof LogPath, "%s", m_path);
    DbgLevel = level;
    ShowDebugPosition = 0;
}

ClientLog::~ClientLog() {
    DbgLevel = m_level;
    ShowDebugPosition = m_position;
    unlink(m_path);
}

QString ClientLog::Text() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readAll());
}

// Rereads the file on each call. Numbers start at 0; pass the result plus one as `from` to find
// the next match.
int ClientLog::Line(const QString& text, int from) const {
    const QStringList lines = Text().split('\n');
    for (int i = from; i < lines.size(); ++i) {
        if (lines[i].contains(text)) return i;
    }
    return -1;
}
