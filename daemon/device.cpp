#include "device.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "DebugPrint.h"
#include "RxWait.h"
#include "beep.h"
#include "deviceLinux.h"
#include "manager.h"

namespace {

constexpr uint64_t kCleanPortLimitMs = 100;  // a port that keeps talking must not hold up set-up
constexpr long kCleanPortPauseMs = 5;
constexpr int32_t kSeriesCalibHighest = 6;  // later series calibrate themselves
constexpr size_t kHidTextRoom = 256;        // longer than any name or address the kernel keeps

// Set once the SIGUSR1 handler is in place: before that the signal would end the process.
std::atomic<bool> g_StopHandlerInstalled{false};

void CopyText(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src); }

// The path kept, no manager entry and no address yet.
void NameDevice(CDeviceObject& device, const char* path) {
    CopyText(device.m_DevicePath, sizeof(device.m_DevicePath), path);
    CopyText(device.m_DeviceInfo.DevicePath, sizeof(device.m_DeviceInfo.DevicePath), kFreeDevicePath);
    CopyText(device.Physical_Address, sizeof(device.Physical_Address), kFreeDevicePath);
}

}  // namespace

struct tagSavedPort {
    termios Settings;
    bool bSaved;
};

CDeviceObject::CDeviceObject(const char* path, tagDaemonParam* param, const tagDeviceStart& start)
    : m_pParam(param), m_Start(start), m_pEventSink(&m_UinputSink) {
    NameDevice(*this, path);

    // The device thread leaves SIGUSR2 to the main thread, whose scan sleep it is meant to end.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    int rc = pthread_create(&m_DeviceThread.Handle, nullptr, ThreadRoutine, this);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (rc != 0) {
        errno = rc;
        ERRPRINT(LOG_MAIN, "Thread Create failed:");
        m_DeviceThread.bOpenTried.store(true, std::memory_order_release);
        m_DeviceThread.bEnded.store(true, std::memory_order_release);
        return;
    }
    m_DeviceThread.bRunning = 1;
}

CDeviceObject::CDeviceObject(const char* path, tagDaemonParam* param, const tagDeviceStart& start, tagNoThread thread)
    : m_pParam(param), m_Start(start), m_pEventSink(&m_UinputSink) {
    NameDevice(*this, path);
    m_DeviceThread.bOpenTried.store(true, std::memory_order_release);
    m_DeviceThread.bEnded.store(!thread.bRunning, std::memory_order_release);
}

CDeviceObject::~CDeviceObject() {
    DBGPRINT(LOG_INIT, " Desconstructor ~CDeviceObject() is called.");
    StopReadThread();
    DevXClose();
    CloseUInput();
    CloseDevicePort();
    ReleaseDeviceSharedMemory();
}

void* CDeviceObject::ThreadRoutine(void* object) {
    auto* device = static_cast<CDeviceObject*>(object);
    DBGPRINT(LOG_MAIN, "<Device thread start running>");
    if (device->DevSetup() == -1) DBGPRINT(LOG_MAIN, "DevSetup failed with return -1");
    device->EndThreadAndAskForCheck();
    return nullptr;
}

// A thread that ends on its own leaves a device that no longer works: say so, and ask the main
// thread for a removal check so that the object does not stay counted forever.
void CDeviceObject::EndThreadAndAskForCheck() {
    m_DeviceThread.bOpenTried.store(true, std::memory_order_release);
    if (StopRequested()) {
        DBGPRINT(LOG_INIT, "Thread %p StopThreadHandler with SIGUSR1", reinterpret_cast<void*>(pthread_self()));
        m_DeviceThread.bEnded.store(true, std::memory_order_release);
        return;
    }
    m_DeviceThread.bEnded.store(true, std::memory_order_release);
    kill(getpid(), SIGUSR2);
}

int CDeviceObject::DevSetup() {
    if (InitMember() != 0) return 0;
    DevIniRoutine();
    if (StopRequested()) return 0;
    RegisterSignal();
    if (DevSetMUinput() == -1) return -1;
    if (DevSetSUinput() == -1) return -1;
    DevCreateDeviceShm();
    if (m_pParam->Manager) m_pParam->Manager->AddDeviceInfoIntoShareMem(this);
    DevXInit();
    if (StopRequested()) return 0;
    DevCleanPortData();
    DevQueryController();
    if (m_Controller.SeriesCode <= kSeriesCalibHighest && m_Controller.IAPType == kIapFirmware) DevGetCalib();
    DevSwitchOffRightClick();
    DevRxLoop();
    return 0;
}

void CDeviceObject::DevRxLoop() {
    DBGPRINT(LOG_MAIN, "Entering %s", "DevRxLoop");
    tagRxWait rxWait;
    RxWaitStart(rxWait, GetTimeInMillis());
    CurIndex = 0;
    RealLen = 0;
    m_bLongReply = 0;
    while (!StopRequested()) {
        const uint64_t now = GetTimeInMillis();
        if (FrontEndCheckDue(rxWait, now)) {
            FrontEndSeen(rxWait, FrontEndAttached(m_Rings.DaemonToAppShmID, m_Rings.AppToDaemonShmID), now);
        }
        Display* display = DetectRotation == 1 ? m_Rotation.pDisplay : nullptr;
        // Timed: the rest of a request, the console tone's end, an event Xlib has queued already.
        const bool timedDuty = m_Rings.PacketInfo.Assembling || beep::ConsoleBeepOpen() ||
                               (display != nullptr && rotation::EventsQueued(display));
        pollfd waits[2] = {{m_Port_fd, POLLIN, 0}, {display ? rotation::ConnectionFd(display) : -1, POLLIN, 0}};
        int ready = poll(waits, 2, RxWaitMs(rxWait.FrontEndAttached, timedDuty));
        if (ready < 0 && errno == EINTR) continue;
        const bool portReady = ready > 0 && (waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (portReady && ReceivePortData() != 0) return;
        if (display != nullptr) MonitorRotationEvent();
        beep::FinishConsoleBeep();
        const int fromApp = ReadDataFromAppShm();
        // A request proves a front end: its next one gets the short wait without a check.
        if (fromApp != 0) FrontEndSeen(rxWait, true, now);
        if (DevInterface != kDevInterfaceRS232) continue;
        if (SerialIdleDue(rxWait, !portReady && fromApp == 0, GetTimeInMillis())) {
            DBGPRINT(LOG_SCAN, "Timeout to check RS232 device exist or not. Send SIGUSR2.");
            kill(getpid(), SIGUSR2);
        }
    }
}

// Called again by the destructor after the removal check has stopped the thread already.
int CDeviceObject::StopReadThread() {
    m_DeviceThread.bStop.store(true, std::memory_order_release);
    if (!m_DeviceThread.bRunning) return 0;
    DBGPRINT(LOG_THREAD, "StopReadThread() is processing, current thread = %p",
             reinterpret_cast<void*>(pthread_self()));
    sched_yield();
    if (g_StopHandlerInstalled.load()) {
        int rc = pthread_kill(m_DeviceThread.Handle, SIGUSR1);
        if (rc != 0) DBGPRINT(LOG_THREAD, "Call pthread_kill with ret= %d, %s", rc, strerror(rc));
    }
    pthread_join(m_DeviceThread.Handle, nullptr);
    m_DeviceThread.bRunning = 0;
    return 0;
}

// Only interrupts the thread's current wait; the thread sees its stop flag and leaves its loop.
void CDeviceObject::StopThreadHandler(int) {}

void CDeviceObject::RegisterSignal() {
    struct sigaction beepAction = {};
    beepAction.sa_handler = StopBeepHandler;
    sigemptyset(&beepAction.sa_mask);
    beepAction.sa_flags = 0;
    int beepRet = sigaction(SIGALRM, &beepAction, nullptr);
    DBGPRINT(LOG_MAIN, "Set up SIGALRM to do stop beep. ret=%d", beepRet);
    struct sigaction action = {};
    action.sa_handler = StopThreadHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    int ret = sigaction(SIGUSR1, &action, nullptr);
    if (ret == 0) g_StopHandlerInstalled.store(true);
    DBGPRINT(LOG_MAIN, "Set up SIGUSR1 handler to do thread kill. ret=%d", ret);
}

int CDeviceObject::InitMember() {
    GetInterface();
    int opened = OpenConnection();
    m_DeviceThread.bOpenTried.store(true, std::memory_order_release);
    if (opened != 0) return -1;
    InitDeviceParam();
    InitDefaults();
    DBGPRINT(LOG_MAIN, "Leaving %s", "InitMember");
    return 0;
}

void CDeviceObject::GetInterface() {
    if (std::strncmp(m_DevicePath, "/dev/hidraw", 11) == 0) {
        DevInterface = kDevInterfaceUSB;
        m_CmdHeader = kCmdHeaderUSB;
        DBGPRINT(LOG_MAIN, "DevInterface = USB. Cmd header = %02X", m_CmdHeader);
    } else if (std::strncmp(m_DevicePath, "/dev/tty", 8) == 0 || (m_pParam->CustomPathFlags & kCustomSerialPath)) {
        DevInterface = kDevInterfaceRS232;
        m_CmdHeader = kCmdHeaderRS232;
        DBGPRINT(LOG_MAIN, "DevInterface = RS232. Cmd header = %02X", m_CmdHeader);
    } else {
        DevInterface = kDevInterfaceNone;
    }
    m_DeviceInfo.DevInterface = DevInterface;
}

int CDeviceObject::OpenConnection() {
    int fd = open(m_DevicePath, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        ERRPRINT(LOG_INIT, "Open file [%s] failed", m_DevicePath);
        return -1;
    }
    m_Port_fd = fd;
    if (DevInterface == kDevInterfaceRS232) {
        m_PortBaudRate = m_Start.DeviceBaudRate;
        SetTTYBaud(m_Port_fd, m_PortBaudRate, true);
    }
    return 0;
}

void CDeviceObject::InitDeviceParam() {
    Orientation = 0;
    Direction = 0;
    ReportMode = kReportTouch;
    SupportPoints = 5;
    DetectRotation = 0;
    m_ParamFile = {};
    m_BeepInfo = tagBeepInfo{0, 0, {}, 1000, 200};
    m_RightClick = tagRightClick{1, {}, 10, 1500};
    m_EdgeInfo = tagEdgeInfo{100, 100, 100, 100, 0, {}};
    m_HoldInfo = tagHoldInfo{1, {}, 10};
    m_RectInfo = tagrectinfo{kSplitFull, 0, {}, 0, kCoordMax, 0, kCoordMax};

    CopyText(Physical_Address, sizeof(Physical_Address), kFreeDevicePath);
    if (DevInterface == kDevInterfaceUSB) {
        char phys[kHidTextRoom] = {};
        if (ioctl(m_Port_fd, HIDIOCGRAWPHYS(sizeof(phys) - 1), phys) >= 0) {
            CopyText(Physical_Address, sizeof(Physical_Address), phys);
        }
        DBGPRINT(LOG_MAIN, "Device Physical address = [%s].", Physical_Address);
    } else if (DevInterface == kDevInterfaceRS232) {
        CopyText(Physical_Address, sizeof(Physical_Address), m_DevicePath);
    }
}

// The remaining defaults. The list link is left alone: it belongs to the manager, which may
// already have appended the next device.
void CDeviceObject::InitDefaults() {
    m_Controller = {};
    m_BranchValue = kBranchDevices;
    m_ScreenNo = 0;
    m_FirstContact = {};
    m_IniBlock = {};
    m_Descriptor = {};
    m_Controller.IAPType = m_Start.ProbeIapType;
    NumsofContacts = 0;
    m_ContactsHandedOn = 0;
    {
        std::lock_guard<std::mutex> hold(m_DeviceMutex);  // a removal check's loopback may be under way
        m_Hooks = {};
    }
    m_Contacts = {};
    LastUpdateID = 0;
    m_Serial = {};
    CopyText(m_Controller.TypeName, sizeof(m_Controller.TypeName), kUnreachable);
    CopyText(m_Controller.ModelName, sizeof(m_Controller.ModelName), kUnreachable);
    CopyText(m_Controller.FWVersion, sizeof(m_Controller.FWVersion), kUnreachable);
    m_LinzEnable = 0;
    UseDefaultCalib(this);
}

void CDeviceObject::CloseDevicePort() {
    if (DevInterface == kDevInterfaceRS232 && m_Port_fd >= 0) SetTTYBaud(m_Port_fd, 0, false);
    if (m_Port_fd >= 0) {
        close(m_Port_fd);
        m_Port_fd = -1;
    }
}

void CDeviceObject::DevCleanPortData() {
    DBGPRINT(LOG_MAIN, "Entering %s", "DevCleanPortData");
    const uint64_t start = GetTimeInMillis();
    uint8_t data[kPortReadSize];
    while (!StopRequested() && read(m_Port_fd, data, sizeof(data)) > 0) {
        if (GetTimeInMillis() - start >= kCleanPortLimitMs) break;
        BusyWait(0, kCleanPortPauseMs);
    }
}

static speed_t SpeedOf(int baud) {
    switch (baud) {
        case 9600: return B9600;
        case 19200: return B19200;
        case 57600: return B57600;
        default: return B0;
    }
}

// Raw 8N1 at baud from the saved settings; another rate keeps the saved control mode.
static int ApplyRawTTY(int fd, int baud, const termios& saved) {
    termios raw = saved;
    raw.c_iflag = 0;
    raw.c_oflag = 0;
    raw.c_lflag = 0;
    speed_t speed = SpeedOf(baud);
    if (speed != B0) {
        raw.c_cflag = speed | CS8 | CREAD | CLOCAL;
        cfsetispeed(&raw, speed);
        cfsetospeed(&raw, speed);
        DBGPRINT(LOG_SCAN, "Set Baudrate to %d", baud);
    }
    return tcsetattr(fd, TCSAFLUSH, &raw);
}

int CDeviceObject::SetTTYBaud(int fd, int baud, bool set) {
    if (!set) {
        if (!m_pSavedPort || !m_pSavedPort->bSaved) return -1;
        return tcsetattr(fd, TCSANOW, &m_pSavedPort->Settings);
    }
    if (!m_pSavedPort) m_pSavedPort = std::make_unique<tagSavedPort>();
    if (tcgetattr(fd, &m_pSavedPort->Settings) != 0) return -1;
    m_pSavedPort->bSaved = true;
    return ApplyRawTTY(fd, baud, m_pSavedPort->Settings);
}

// Saves the port's settings in saved before it sets them: each port gets back its own.
int CDeviceObject::SetTTYBaud(int fd, int baud, termios* saved) {
    if (tcgetattr(fd, saved) != 0) return -1;
    return ApplyRawTTY(fd, baud, *saved);
}

void CDeviceObject::shiftUSBHdr(uint8_t* image) {
    if (bytesShift <= 0) return;
    std::memmove(image + bytesShift, image, 64);
    std::memset(image, 0, static_cast<size_t>(bytesShift));
}

// Monotonic: every user measures a duration, which a clock change must not stretch or cut.
uint64_t CDeviceObject::GetTimeInMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
