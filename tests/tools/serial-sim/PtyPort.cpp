#include "PtyPort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
struct Rate {
    speed_t code;
    long bps;
};
const Rate kRates[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},    {B9600, 9600},
                       {B19200, 19200},   {B38400, 38400},   {B57600, 57600},  {B115200, 115200},
                       {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

PtyPort::~PtyPort() {
    if (!m_Link.empty()) {
        // Only our own link goes: another simulator may have taken the path since.
        char target[256] = {};
        // readlink adds no terminator; the zeroed array and the byte held back supply it.
        ssize_t size = readlink(m_Link.c_str(), target, sizeof target - 1);
        if (size > 0 && m_SlavePath == target) unlink(m_Link.c_str());
    }
    if (m_Slave >= 0) close(m_Slave);
    if (m_Master >= 0) close(m_Master);
}

bool PtyPort::Open(std::string& error) {
    m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_Master < 0 || grantpt(m_Master) != 0 || unlockpt(m_Master) != 0) {
        error = Errno("cannot make a pty");
        return false;
    }
    char name[128];
    if (ptsname_r(m_Master, name, sizeof name) != 0) {
        error = Errno("ptsname");
        return false;
    }
    m_SlavePath = name;
    m_Slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_Slave < 0) {
        error = Errno("cannot open the pty slave");
        return false;
    }
    // Raw from the start: no echo of what the simulator sends before the host sets the line.
    termios tio{};
    tcgetattr(m_Slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_Slave, TCSANOW, &tio);
    return true;
}

bool PtyPort::Link(const std::string& path, std::string& error) {
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone is still found and replaced.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = path + " exists and is no symlink; left alone";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(m_SlavePath.c_str(), path.c_str()) != 0) {
        error = Errno(("cannot link " + path).c_str());
        return false;
    }
    // Set only once the link exists, so the destructor never tries to remove a path that was
    // refused.
    m_Link = path;
    return true;
}

long PtyPort::Baud() const {
    termios tio{};
    // On a pty the master reports the slave's settings.
    if (tcgetattr(m_Master, &tio) != 0) return -1;
    speed_t speed = cfgetospeed(&tio);
    for (const Rate& rate : kRates)
        if (rate.code == speed) return rate.bps;
    return -1;
}

bool PtyPort::Send(const Bytes& bytes, std::string& error) {
    // Several threads send. Holding the lock for the whole loop keeps one caller's bytes together
    // even when write takes them in parts.
    std::lock_guard<std::mutex> hold(m_WriteLock);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(m_Master, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the call before it wrote anything, so the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = Errno("write to the pty");
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}
