// The channel itself: construction, the rings, the receive thread and the reply mailbox.
#include "CPort.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <sched.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>

#include "FrontDebug.h"
#include "PortRequest.h"

namespace {

// The condition must use the same clock as DeadlineAfter, or its deadlines would be meaningless to
// the timed wait. The monotonic clock also keeps a change of the system time from stretching or
// cutting a wait.
void InitMonotonicCond(pthread_cond_t* cond) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(cond, &attr);
    pthread_condattr_destroy(&attr);
}

void InitRecursiveMutex(pthread_mutex_t* mutex) {
    // A callback may unregister itself from inside the call.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The process-wide SIGALRM handler only interrupts the receive thread's pause; the thread
// leaves its loop by its own stop flag.
int InstallAlarmHandler() {
    // Some handler has to be in place before StopReadThread sends the signal, because the default
    // action of SIGALRM ends the whole process.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = sighand;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    return sigaction(SIGALRM, &action, nullptr);
}

}  // namespace

// All members, locks and the header are set before the rings are opened, and the thread starts
// last, since it uses them at once. A ring that cannot be attached is not reported: its pointer
// stays null, and Read or Write then returns 0.
CPort::CPort(DeviceInfoInShareMem entry) {
    FRONTLOG(DBG_THREAD, "<CPort> CPort Constructor");
    std::memset(m_TxBuf, 0, sizeof m_TxBuf);
    std::memset(m_RxBuf, 0, sizeof m_RxBuf);
    std::memset(m_ReplySlot, 0, sizeof m_ReplySlot);
    std::memset(m_ReplyBuf, 0, sizeof m_ReplyBuf);
    m_pUser2DaemonFifo = nullptr;
    m_pDaemon2UserFifo = nullptr;
    m_User2DaemonShmID = -1;
    m_Daemon2UserShmID = -1;
    FRONTLOG(DBG_THREAD, "<CPort> m_User2DaemonShmID: %d", m_User2DaemonShmID);
    FRONTLOG(DBG_THREAD, "<CPort> m_Daemon2UserShmID: %d", m_Daemon2UserShmID);
    m_RxThread = pthread_t();
    pthread_mutex_init(&m_Mutex, nullptr);
    InitMonotonicCond(&m_Cond);
    InitRecursiveMutex(&m_CallbackMutex);
    InitRecursiveMutex(&m_RequestMutex);
    m_SignalCount = 0;
    m_WaitCount = 0;
    m_bThreadRunning = 0;
    m_bStopThread = false;
    m_bDropMerge = false;
    m_pNext = nullptr;
    m_DeviceInfo = entry;
    // The entry may come from anywhere: its path is used as a string.
    m_DeviceInfo.DevicePath[sizeof m_DeviceInfo.DevicePath - 1] = '\0';
    m_DevInterface = entry.DevInterface;
    m_CmdHeader = m_DevInterface == kDevInterfaceRS232 ? kCmdHeaderRS232 : kCmdHeaderUSB;
    m_FamilyCode = 0;
    m_pCallback = nullptr;
    m_pUserData = nullptr;
    m_bNoTimer = 0;
    ClearHookCommand();
    Open();
    StartReadThread();
}

// Close joins the receive thread first, so that thread no longer uses the locks when they are
// destroyed.
CPort::~CPort() {
    FRONTLOG(DBG_THREAD, "<CPort> CPort Destructor");
    Close();
    pthread_mutex_destroy(&m_RequestMutex);
    pthread_mutex_destroy(&m_CallbackMutex);
    pthread_cond_destroy(&m_Cond);
    pthread_mutex_destroy(&m_Mutex);
}

// Gets and attaches one ring; only segments of a ring's size under a real key are used, so
// nothing beyond the segment is ever read.
int CPort::AttachRing(int key, int size, int* shmId, tagPortFIFO** fifo, const char* name) {
    // IPC_PRIVATE would make shmget create a new segment that nobody else shares, instead of
    // finding the daemon's ring.
    if (key == IPC_PRIVATE || size != kFifoSegmentSize) {
        FRONTLOG(DBG_THREAD, "<CPort> %s: no ring (key %d, size %d)", name, key, size);
        return -1;
    }
    // The id outlives Close, which only detaches, so a later Open attaches the same segment
    // without asking for it again.
    if (*shmId == -1) {
        *shmId = shmget(key, kFifoSegmentSize, IPC_CREAT | kFifoShmMode);
        FRONTLOG(DBG_THREAD, "<CPort> To get %s successfully", name);
    }
    FRONTLOG(DBG_THREAD, "<CPort> %s: %d", name, *shmId);
    if (*shmId == -1) return -1;
    void* address = shmat(*shmId, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) return -1;
    *fifo = static_cast<tagPortFIFO*>(address);
    FRONTLOG(DBG_THREAD, "<CPort> %s: To get its fifo successfully", name);
    return 0;
}

void CPort::DetachRing(tagPortFIFO** fifo) {
    if (*fifo) shmdt(*fifo);
    *fifo = nullptr;
}

void CPort::Open() {
    FRONTLOG(DBG_THREAD, "<CPort> Open");
    FRONTLOG(DBG_THREAD, "<CPort> DevicePath: %s", m_DeviceInfo.DevicePath);
    FRONTLOG(DBG_THREAD, "<CPort> DeviceD2AKey: %d", m_DeviceInfo.DeviceD2AKey);
    FRONTLOG(DBG_THREAD, "<CPort> DeviceD2ASize: %d", m_DeviceInfo.DeviceD2ASize);
    FRONTLOG(DBG_THREAD, "<CPort> DeviceA2DKey: %d", m_DeviceInfo.DeviceA2DKey);
    FRONTLOG(DBG_THREAD, "<CPort> DeviceA2DSize: %d", m_DeviceInfo.DeviceA2DSize);
    // The two rings are independent. A size of 0 means the entry offers no such ring, and a ring
    // already attached is left alone.
    if (m_DeviceInfo.DeviceA2DSize != 0 && !m_pUser2DaemonFifo) {
        AttachRing(m_DeviceInfo.DeviceA2DKey, m_DeviceInfo.DeviceA2DSize, &m_User2DaemonShmID, &m_pUser2DaemonFifo,
                   "m_User2DaemonShmID");
    }
    if (m_DeviceInfo.DeviceD2ASize == 0 || m_pDaemon2UserFifo) return;
    if (AttachRing(m_DeviceInfo.DeviceD2AKey, m_DeviceInfo.DeviceD2ASize, &m_Daemon2UserShmID, &m_pDaemon2UserFifo,
                   "m_Daemon2UserShmID") != 0) {
        return;
    }
    if (PurgeFifoBuffer(m_pDaemon2UserFifo, kPurgeOnOpen) == 1) {
        FRONTLOG(DBG_THREAD, "<CPort> Purge fifo OK");
    } else {
        FRONTLOG(DBG_THREAD, "<CPort> Purge fifo failed");
    }
}

// The order matters: the receive thread reads from the ring, and detaching it first would leave
// the thread on unmapped memory.
void CPort::Close() {
    StopReadThread();
    FRONTLOG(DBG_THREAD, "<CPort> Close");
    DetachRing(&m_pUser2DaemonFifo);
    DetachRing(&m_pDaemon2UserFifo);
}

// Without a ring nothing is stored and 0 comes back, which Transact counts as a failed attempt
// because it differs from the size asked for.
int CPort::Write(unsigned char* data, int length) {
    if (!m_pUser2DaemonFifo) return 0;
    return WrtieFifoBuffer(m_pUser2DaemonFifo, reinterpret_cast<char*>(data), length);
}

int CPort::Read(unsigned char* data, int count) {
    if (!m_pDaemon2UserFifo) return 0;
    return ReadFifoBuffer(m_pDaemon2UserFifo, reinterpret_cast<char*>(data), count);
}

// Returns 1 only when this call created a thread. Zero covers both a thread already running and a
// failed creation, so it cannot be read as an error alone.
int CPort::StartReadThread() {
    FRONTLOG(DBG_THREAD, "<CPort> StartReadThread");
    if (m_bThreadRunning) {
        FRONTLOG(DBG_THREAD, "<CPort> StartReadThread Created");
        return 0;
    }
    const int installed = InstallAlarmHandler();
    FRONTLOG(DBG_THREAD, "<Rx> Set up the alarm handler for the process with ret=%d", installed);
    m_bStopThread = false;
    m_SignalCount = 0;
    m_WaitCount = 0;
    if (pthread_create(&m_RxThread, nullptr, PortRxThreadRoutine, this) != 0) {
        m_bThreadRunning = 0;
        FRONTLOG(DBG_THREAD, "<CPort>(E) StartReadThread Fail");
        return 0;
    }
    FRONTLOG(DBG_THREAD, "<CPort> StartReadThread Ok");
    sched_yield();
    m_bThreadRunning = 1;
    FRONTLOG(DBG_THREAD, "<CPort> Thread create %p", reinterpret_cast<void*>(m_RxThread));
    return 1;
}

// Must not be called on the receive thread itself, which would then be joining itself. Without a
// running thread it does nothing.
int CPort::StopReadThread() {
    FRONTLOG(DBG_THREAD, "<CPort> StopReadThread");
    if (m_bThreadRunning != 1) return 0;
    // The flag is set before the signal, so a pause that is cut short finds it. If the signal
    // lands just before the pause begins, the thread sees the flag after at most one full
    // kRxPollMs, and the join still ends.
    m_bStopThread = true;
    sched_yield();
    const int sent = pthread_kill(m_RxThread, SIGALRM);
    FRONTLOG(DBG_THREAD, "<CPort> Call pthread_kill with ret=%d", sent);
    pthread_join(m_RxThread, nullptr);
    m_bStopThread = false;
    m_bThreadRunning = 0;
    return 0;
}

void sighand(int) {}

void* PortRxThreadRoutine(void* arg) {
    CPort* port = static_cast<CPort*>(arg);
    FRONTLOG(DBG_THREAD, "<Rx> PortRxThreadRoutine is running");
    // The state lives outside the loop so that a frame or a merge left incomplete by one pass is
    // continued by the next.
    tagRxState state;
    std::memset(&state, 0, sizeof state);
    while (!port->m_bStopThread.load()) {
        BusyWait(kRxPollMs);  // SIGALRM cuts this short
        if (port->m_bStopThread.load()) break;
        port->ReceivePass(&state);
    }
    FRONTLOG(DBG_THREAD, "<Rx> Thread %p sighand with SIGALRM", reinterpret_cast<void*>(pthread_self()));
    return nullptr;
}

// Handles everything that is waiting, then returns. A merged packet goes either to the callback,
// if its bytes match the hooked command, or to the mailbox for a waiting request, never to both.
void CPort::ReceivePass(tagRxState* state) {
    // Transact sets this flag when it sends, so pieces of an older reply are not joined to the new
    // one. The exchange reads and clears it in one step, and the reset is done here because only
    // this thread touches the merge state.
    if (m_bDropMerge.exchange(false)) state->mergeIndex = state->mergeTotal = state->merging = 0;
    for (;;) {
        const int n = ParseInputAndDispatch(state->frame, kPortBufferSize, &state->inFrame, &state->expectedLength,
                                            &state->byteCount);
        if (n <= 0) return;
        FRONTLOG(DBG_THREAD, "<Rx> PortRxThreadRoutine got some data BYTES=%d", n);
        const int merged = MergeCommandPacket(state->frame, &state->mergeIndex, &state->mergeTotal, n, &state->merging);
        if (merged > 2) {
            if (CheckHookCmd(m_RxBuf[1], m_RxBuf[2], m_RxBuf[3]) == 1) {
                HandleCallback();
            } else {
                pthread_signal(merged);
            }
        }
        std::memset(state->frame, 0, sizeof state->frame);
        // Checked after each frame too, so a steady stream of input cannot hold up StopReadThread.
        if (m_bStopThread.load()) return;
    }
}

// The mailbox: the newest frame replaces whatever waits in the slot. Each request attempt
// empties the slot before it writes, so frames older than the request never reach it.
void CPort::pthread_signal(int length) {
    if (length > kPortBufferSize) length = kPortBufferSize;
    pthread_mutex_lock(&m_Mutex);
    std::memcpy(m_ReplySlot, m_RxBuf, length);
    // Clears what a longer earlier frame left behind, since the whole slot is copied and tested
    // later.
    std::memset(m_ReplySlot + length, 0, kPortBufferSize - length);
    m_SignalCount = 1;
    // No wakeup is lost when nobody waits yet: the frame stays in the slot, and WaitForReply looks
    // there before it sleeps.
    if (m_WaitCount) pthread_cond_signal(&m_Cond);
    pthread_mutex_unlock(&m_Mutex);
}

// The setting lasts until a call with false; until then new requests also end with ECANCELED. The
// broadcast wakes every waiter, so a cancelled request does not sit out its deadline.
void CPort::CancelRequests(bool cancel) {
    pthread_mutex_lock(&m_Mutex);
    m_bCancelled = cancel;
    if (cancel) pthread_cond_broadcast(&m_Cond);
    pthread_mutex_unlock(&m_Mutex);
}

namespace {

struct timespec DeadlineAfter(int seconds, int milliseconds) {
    struct timespec at;
    clock_gettime(CLOCK_MONOTONIC, &at);
    // One extra millisecond is added, and the nanoseconds carry into the seconds to stay below
    // 1000000000. For 1 s and 0 ms at tv_nsec 999500000 the sum is 1000500000, so tv_sec grows by
    // 2 and tv_nsec becomes 500000.
    const long long nanos = static_cast<long long>(at.tv_nsec) + (milliseconds + 1) * 1000000LL;
    at.tv_sec += seconds + static_cast<time_t>(nanos / 1000000000LL);
    at.tv_nsec = static_cast<long>(nanos % 1000000000LL);
    return at;
}

// Every listed position must hold its value, and the length byte must reach the minimum. A zeroed
// test has no checks and minimum 0, so it accepts any frame.
bool ReplyPasses(const unsigned char* reply, const tagReplyTest& test) {
    for (int i = 0; i < test.checks; ++i) {
        if (reply[test.at[i]] != test.value[i]) return false;
    }
    return reply[1] >= test.minLength;
}

bool Passed(const struct timespec& deadline) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
}

}  // namespace

// Takes frames out of the slot until one passes the test or the deadline passes; frames that
// are not the reply (a late or doubled reply of an earlier request) are dropped.
int CPort::WaitForReply(const struct timespec& deadline, const tagReplyTest& test) {
    int result = 0;
    pthread_mutex_lock(&m_Mutex);
    ++m_WaitCount;
    for (;;) {
        // The loop covers wakeups without a frame. A frame already in the slot skips the wait
        // altogether.
        while (!m_SignalCount && result == 0 && !m_bCancelled) {
            result = pthread_cond_timedwait(&m_Cond, &m_Mutex, &deadline);
        }
        // The slot is looked at before the error, so a frame that arrives together with the
        // timeout or a cancellation is still tested. If it fails the test, the next round finds
        // the slot empty and ends with that error.
        if (!m_SignalCount) {
            if (m_bCancelled) result = ECANCELED;
            break;
        }
        // The copy is made under the lock, so the receive thread may refill the slot while the
        // caller reads m_ReplyBuf.
        std::memcpy(m_ReplyBuf, m_ReplySlot, kPortBufferSize);
        m_SignalCount = 0;
        if (ReplyPasses(m_ReplyBuf, test)) {
            result = 0;
            break;
        }
        FRONTLOG(DBG_COMMAND, "<CPort> Drop a frame that is not the reply");
    }
    --m_WaitCount;
    if (result != 0) {
        char text[64];
        FRONTLOG(DBG_COMMAND, "<CPort> pthread_timedwait with error=%s", strerror_r(result, text, sizeof text));
    }
    pthread_mutex_unlock(&m_Mutex);
    return result;
}

int CPort::pthread_timedwait(int seconds, int milliseconds) {
    const tagReplyTest any = {};
    return WaitForReply(DeadlineAfter(seconds, milliseconds), any);
}

// A retry must not put a second copy behind one the daemon has not taken yet.
int CPort::WaitRingDrained(const struct timespec& deadline) {
    // Needs an attached ring. Transact calls this only after a complete write, which proves there
    // is one.
    while (!IsFifoEmpty(m_pUser2DaemonFifo)) {
        if (m_bCancelled) return ECANCELED;
        if (Passed(deadline)) return ETIMEDOUT;
        BusyWait(1);
    }
    return 0;
}

// The request procedure: one pause, then up to three attempts of write and wait.
int CPort::Transact(const tagRequestSpec& request, int length, const tagReplyTest& test) {
    m_TxBuf[kPktHeader] = m_CmdHeader;
    m_TxBuf[kPktLength] = static_cast<unsigned char>(length);
    int size = length + 2;
    if (request.controller && m_DevInterface == kDevInterfaceUSB) {
        shiftUSBHdr(m_TxBuf);
        // The size covers header and length byte, so length 3 gives 5. A USB controller request is
        // raised to at least kUSBCommandMin, and the shift is added on top.
        size = (size > kUSBCommandMin ? size : kUSBCommandMin) + byteShift;
    }
    BusyWait(request.pauseMs);
    int result = -1;
    bool copyInRing = false;
    for (int attempt = 0; attempt < kRequestAttempts; ++attempt) {
        if (m_bCancelled) return ECANCELED;
        // One deadline serves both the draining and the wait for the reply, so an attempt does not
        // get its waiting time twice.
        const struct timespec deadline = DeadlineAfter(request.waitSec, 0);
        if (copyInRing && WaitRingDrained(deadline) != 0) {
            result = ETIMEDOUT;
            continue;
        }
        // The receive thread needs this lock to fill the slot, so no frame can slip in between
        // emptying it and writing the request.
        pthread_mutex_lock(&m_Mutex);
        m_SignalCount = 0;
        m_bDropMerge.store(true);
        const int stored = Write(m_TxBuf, size);
        pthread_mutex_unlock(&m_Mutex);
        copyInRing = stored == size;
        if (!copyInRing) {
            result = -1;
            continue;
        }
        result = WaitForReply(deadline, test);
        if (result == 0 || result == ECANCELED) break;
    }
    return result;
}

// Sleeps in select without using the processor, and a signal handled by the thread ends it early.
// For 1500 ms it waits 1 s and 500000 microseconds.
void BusyWait(int milliseconds) {
    struct timeval wait;
    wait.tv_sec = milliseconds / 1000;
    wait.tv_usec = (milliseconds % 1000) * 1000;
    select(0, nullptr, nullptr, nullptr, &wait);
}

// Moves the first 64 bytes up and zeroes the gap, so the buffer must hold 64 + byteShift bytes.
// The ranges may overlap, which is why memmove is used.
void shiftUSBHdr(unsigned char* buffer) {
    constexpr int kShifted = 64;
    if (byteShift == 0) return;
    std::memmove(buffer + byteShift, buffer, kShifted);
    std::memset(buffer, 0, byteShift);
}
