// The serial probe's port side: the reply wait and its deadline over the shared parser state,
// and the port check against a controller on a pty that answers at one rate. The challenge and
// the reply parser alone: logic/ProbeReply_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "DaemonParam.h"
#include "TempLog.h"
#include "device.h"
#include "manager.h"
#include "serialProbe.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- the reply wait ----

// The probe's shared parser state and challenge record, as a port check starts.
class ProbeWait : public ::testing::Test {
protected:
    // The wait works on the shared m_Parsing and m_Encroption, so both are set anew here;
    // otherwise part of a frame left by one test could carry into the next. The pipe takes the
    // port's place, and its non-blocking ends keep a read without data or a write to a full pipe
    // from hanging the test.
    void SetUp() override {
        m_Parsing = tagProbeParsing{};
        m_Encroption = tagTK_Encription{{0x11, 0x22, 0x33, 0x44}, {0x01, 0x02, 0x03, 0x04}};
        ASSERT_EQ(0, pipe2(m_Pipe, O_NONBLOCK | O_CLOEXEC));
    }
    // The flag has to be set before the join, because the writer loops until it sees it. The join
    // has to come before the closes, so that the thread does not write to a descriptor that is
    // already closed.
    void TearDown() override {
        m_Stop = true;
        if (m_Writer.joinable()) m_Writer.join();
        close(m_Pipe[0]);
        close(m_Pipe[1]);
    }
    void Write(const Bytes& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(m_Pipe[1], bytes.data(), bytes.size()));
    }

    int m_Pipe[2] = {-1, -1};
    std::atomic<bool> m_Stop{false};
    std::thread m_Writer;
};

TEST_F(ProbeWait, GoodFrameAlreadyThere) {
    // The 0x20 in front of the 0x0A head has to be skipped; length 1 and one payload byte then
    // complete the frame.
    Write({0x20, 0x0A, 0x01, 'A'});
    EXPECT_EQ(0, WaitDeviceResponse(m_Pipe[0]));
}

// The write end stays open, so there is no end of file to stop on and the wait has to give up at
// its own deadline.
TEST_F(ProbeWait, NothingComes) { EXPECT_EQ(-1, WaitDeviceResponse(m_Pipe[0])); }

// Each burst holds a complete frame, 0x0A 0x01 'D', that must not count as good, with loose bytes
// behind it. As new bytes come about every 50 ms, a deadline that started again at each read would
// never run out.
TEST_F(ProbeWait, AChattyPortWithoutAGoodFrameEndsTheWait) {
    m_Writer = std::thread([this] {
        const uint8_t chatter[8] = {0x0A, 0x01, 'D', 0x81, 0x01, 0x02, 0x03, 0x04};
        while (!m_Stop) {
            (void)!write(m_Pipe[1], chatter, sizeof(chatter));
            usleep(50 * 1000);
        }
    });
    EXPECT_EQ(-1, WaitDeviceResponse(m_Pipe[0]));
}

// ---- the port check against a controller on a pty ----

// Answers like the maker's firmware ('1'/'2' challenges) or boot firmware (the IAP query), but
// only while the line runs at its rate.
class PtyController {
public:
    PtyController(speed_t rate, bool boot) : m_Rate(rate), m_Boot(boot) {
        m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(m_Master);
        unlockpt(m_Master);
        char name[128] = {};
        ptsname_r(m_Master, name, sizeof(name));
        m_Path = name;
        // Started last, since Serve() uses m_Master at once.
        m_Thread = std::thread([this] { Serve(); });
    }
    // Serve() returns to its m_Stop check after at most a 20 ms poll, so the join is short; the
    // master is closed only when the thread no longer reads it.
    ~PtyController() {
        m_Stop = true;
        m_Thread.join();
        close(m_Master);
    }
    const char* Path() const { return m_Path.c_str(); }

private:
    // Rebuilds frames from a byte stream: bytes before a 0x0A head are dropped, the second byte
    // gives the payload length, and a frame is complete at length + 2 bytes. A challenge with
    // length 5 is thus 7 bytes long. The frame lives outside the loop, so one split over several
    // reads is still put together.
    void Serve() {
        Bytes frame;
        while (!m_Stop) {
            pollfd watch{m_Master, POLLIN, 0};
            if (poll(&watch, 1, 20) <= 0 || !(watch.revents & POLLIN)) continue;
            uint8_t data[64];
            ssize_t got = read(m_Master, data, sizeof(data));
            for (ssize_t i = 0; i < got; ++i) {
                if (frame.empty() && data[i] != 0x0A) continue;
                frame.push_back(data[i]);
                if (frame.size() >= 2 && frame.size() == static_cast<size_t>(frame[1]) + 2) {
                    Answer(frame);
                    frame.clear();
                }
            }
        }
    }
    // A pty carries bytes whatever speed is set, so the rate is imitated: the speed set on the
    // line is read through the master, and a frame that arrives at another speed gets no answer.
    void Answer(const Bytes& frame) {
        termios line{};
        tcgetattr(m_Master, &line);
        if (cfgetospeed(&line) != m_Rate) return;
        Bytes reply;
        if (m_Boot && frame[2] == '9') {
            reply = {0x0A, 0x04, '9', 0x04, 0x01, 0x00};
        } else if (!m_Boot && frame.size() == 7) {
            // A 7-byte frame is head, length, type and four challenge bytes from offset 3. The
            // reply's type is '1' for either kind of challenge, and a type that AnswerChallenge
            // refuses gets no reply.
            tagTK_Encription record{};
            std::memcpy(record.Challenge, &frame[3], 4);
            if (!AnswerChallenge(static_cast<char>(frame[2]), &record)) return;
            reply = {0x0A, 0x05, '1', record.Answer[0], record.Answer[1], record.Answer[2], record.Answer[3]};
        }
        if (!reply.empty()) (void)!write(m_Master, reply.data(), reply.size());
    }

    speed_t m_Rate;
    bool m_Boot;
    int m_Master = -1;
    std::string m_Path;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

class PortCheck : public TempLogTest {
protected:
    void SetUp() override {
        TempLogTest::SetUp();
        DebugLevel = LOG_SCAN;
        m_Param.DeviceNums = 1;
        m_Param.DeviceBaudRate = -1;
    }
    tagDaemonParam m_Param{};
};

// A configuredRate of 0 lets the check go through the rates in turn; any other value is the one
// rate it may try. A result of -1 goes with a deviceRate of -1.
struct PortCase {
    const char* what;
    speed_t controllerRate;
    bool boot;
    int32_t configuredRate;
    int result;
    int32_t deviceRate;
    uint8_t iapType;
    const char* ratesTried;
};

TEST_F(PortCheck, FindsTheControllerAtItsRate) {
    const PortCase cases[] = {
        {"firmware at 57600 after 9600 and 19200", B57600, false, 0, 0, 57600, 1, "9600 19200 57600"},
        {"boot firmware at 9600", B9600, true, 0, 0, 9600, 2, "9600"},
        {"configured 19200: no other rate", B57600, false, 19200, -1, -1, 3, "19200"},
        {"configured 19200 and answered", B19200, false, 19200, 0, 19200, 1, "19200"},
    };
    for (const PortCase& c : cases) {
        // The log, the found rate and the controller are renewed for each case, because the rates
        // tried are read from the log and a rate found earlier would hide a failed check.
        WriteFile(LogPath, "");
        m_Param.BaudRate = c.configuredRate;
        m_Param.DeviceBaudRate = -1;
        PtyController controller(c.controllerRate, c.boot);
        termios before{};
        // A second descriptor on the same port, held open across the check, lets the line's
        // settings be read before and after it.
        int watch = open(controller.Path(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        tcgetattr(watch, &before);
        CManager manager(&m_Param);
        EXPECT_EQ(c.result, manager.CheckRS232Device(controller.Path())) << c.what;
        EXPECT_EQ(c.deviceRate, m_Param.DeviceBaudRate) << c.what;
        EXPECT_EQ(c.iapType, m_Param.ProbeIapType) << c.what;
        std::string tried;
        const std::string log = Log();
        for (const char* rate : {"9600", "19200", "57600"}) {
            // The wording of the log line depends on whether a rate is configured. The rates found
            // are joined in this list's order, so ratesTried has to be written in that order too.
            const std::string line = c.configuredRate ? std::string("Set Baudrate to [") + rate + "]"
                                                      : std::string("Baudrate [") + rate + "]";
            if (log.find(line) != std::string::npos) tried += tried.empty() ? rate : std::string(" ") + rate;
        }
        EXPECT_EQ(c.ratesTried, tried) << c.what << "\n" << log;
        termios after{};
        tcgetattr(watch, &after);
        EXPECT_EQ(cfgetospeed(&before), cfgetospeed(&after)) << c.what << ": the port's own settings come back";
        EXPECT_EQ(before.c_lflag, after.c_lflag) << c.what;
        close(watch);
    }
}

TEST_F(PortCheck, SilentPortIsPassedOver) {
    PtyController controller(B0, false);  // answers at no rate
    CManager manager(&m_Param);
    EXPECT_EQ(-1, manager.CheckRS232Device(controller.Path()));
    EXPECT_EQ(kIapNone, m_Param.ProbeIapType);
    EXPECT_EQ(-1, m_Param.DeviceBaudRate);
}

// The path lies in the test's own directory and is never created, so the scan has to report it and
// leave the device count at 0.
TEST_F(PortCheck, MissingCustomPathAddsNothing) {
    DebugLevel = LOG_SCAN | LOG_INIT;
    m_Param.CustomPathFlags = kCustomSerialPath;
    std::snprintf(m_Param.SerialPath, sizeof(m_Param.SerialPath), "%s", Path("no-such-port").c_str());
    CManager manager(&m_Param);
    manager.ScanRS232Device();
    EXPECT_EQ(0, manager.m_DeviceCount);
    EXPECT_NE(std::string::npos, Log().find("RS232 custom path [" + Path("no-such-port") + "] doesn't exist"));
}

}  // namespace
