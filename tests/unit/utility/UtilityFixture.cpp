#include "UtilityFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "frame.h"

ModalBoxes::ModalBoxes() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

void ModalBoxes::Poll() {
    QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box == m_last || box->buttons().isEmpty()) return;
    m_last = box;
    m_seen.push_back({box->windowTitle(), box->text(), box->frameGeometry().center()});
    if (m_leave.contains(box->text())) return;
    QAbstractButton* button = box->buttons().first();
    for (QAbstractButton* named : box->buttons()) {
        if (m_press.contains(box->windowTitle()) && named->text() == m_press[box->windowTitle()]) button = named;
    }
    QTimer::singleShot(0, button, [button] { button->click(); });
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void UtilityTest::TearDown() {
    m_double.reset();
    if (!m_logPath.empty()) unlink(m_logPath.c_str());
}

void UtilityTest::StartDouble(const std::vector<std::string>& entries, const std::vector<std::string>& extra) {
    char path[] = "/tmp/utility-double-XXXXXX";
    const int fd = mkstemp(path);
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

std::vector<LoggedRequest> UtilityTest::Requests() {
    std::vector<LoggedRequest> requests;
    std::ifstream in(m_logPath);
    in.seekg(m_logRead);
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // a line still being written
        m_logRead = static_cast<long>(in.tellg());
        std::istringstream words(line);
        std::string tag, time;
        LoggedRequest request = {};
        std::string kind;
        if (!(words >> tag >> time >> request.entry >> kind >> request.ch >> request.outcome) || tag != "req") continue;
        request.kind = kind[0];
        requests.push_back(request);
    }
    return requests;
}

std::string UtilityTest::CharsOf(const std::vector<LoggedRequest>& requests, int entry) {
    std::string chars;
    for (const LoggedRequest& request : requests) {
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
