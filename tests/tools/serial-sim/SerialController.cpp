#include "SerialController.h"

#include <poll.h>
#include <unistd.h>
#include <cerrno>

#include "Stop.h"

namespace {
constexpr uint8_t kFrameHeader = 0x0A;
// Upper limit on the frame length, whatever the length byte claims.
constexpr size_t kFrameMax = 64;
constexpr size_t kGarbageChunk = 32;
constexpr int kGarbagePauseMs = 10;
}  // namespace

SerialController::~SerialController() {
    // Must come before the joins: Receive waits without a time limit and leaves only through the
    // stop descriptor or a poll error.
    stop::Request();
    if (m_Thread.joinable()) m_Thread.join();
    if (m_GarbageThread.joinable()) m_GarbageThread.join();
}

void SerialController::Start() {
    m_Thread = std::thread([this] { Receive(); });
    m_GarbageThread = std::thread([this] { StreamGarbage(); });
}

void SerialController::AddCommands(Script& script) {
    script.Add("on", [this](const Words& w, std::string& e) { return m_Rules.AddFromWords(w, e); });
    script.Add("mode", [this](const Words& w, std::string& e) {
        if (w.size() != 2) {
            e = "usage: mode rules|firmware|boot|silent|garbage";
            return false;
        }
        if (!m_Model.SetMode(w[1], e)) return false;
        m_Log.Line("mode " + w[1]);
        return true;
    });
    script.Add("touch", [this](const Words& w, std::string& e) { return Touch(w, e); });
    script.Add("wait-input", [this](const Words& w, std::string& e) { return m_Frames.WaitCommand(w, e); });
    script.Add("send", [this](const Words& w, std::string& e) {
        Bytes bytes;
        if (w.size() != 2 || !ParseHex(w[1], bytes) || bytes.empty()) {
            e = "usage: send HEX";
            return false;
        }
        if (!m_Port.Send(bytes, e)) return false;
        m_Log.Line("sent " + ToHex(bytes));
        return true;
    });
}

void SerialController::Receive() {
    uint8_t buffer[256];
    while (!stop::Requested()) {
        struct pollfd fds[2] = {{m_Port.MasterFd(), POLLIN, 0}, {stop::Fd(), POLLIN, 0}};
        // After an interrupted poll both revents are still 0, so the loop simply starts again.
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        ssize_t got = read(m_Port.MasterFd(), buffer, sizeof buffer);
        if (got <= 0) continue;
        m_Log.Line("received " + ToHex(buffer, static_cast<size_t>(got)));
        // Reads do not respect frame borders. Frame keeps its state between calls, so a frame may
        // span two reads or share one with others.
        for (ssize_t i = 0; i < got; ++i) Frame(buffer[i]);
    }
}

void SerialController::Frame(uint8_t byte) {
    if (m_Frame.empty()) {
        if (byte == kFrameHeader) m_Frame.push_back(byte);  // anything else between frames is dropped
        return;
    }
    m_Frame.push_back(byte);
    // The second byte counts what follows it: 3 gives 5 bytes in all, 0 completes the frame at
    // once, and 255 would give 257 but is cut to 64.
    if (m_Frame.size() == 2) m_FrameLength = std::min<size_t>(byte + 2u, kFrameMax);
    if (m_Frame.size() >= m_FrameLength) {
        Bytes frame;
        // Empties m_Frame before the frame is handled, so the next byte starts a new search for
        // the header.
        frame.swap(m_Frame);
        m_FrameLength = 0;
        OnFrame(frame);
    }
}

// "touch STATE X Y [ID]": one touch frame in the form of the line's current rate.
bool SerialController::Touch(const Words& words, std::string& error) {
    long long state = 0, x = 0, y = 0, id = 0;
    if (words.size() < 4 || words.size() > 5 || !ParseNumber(words[1], 0, 1, state) ||
        !ParseNumber(words[2], 0, 2047, x) || !ParseNumber(words[3], 0, 2047, y) ||
        (words.size() == 5 && !ParseNumber(words[4], 0, 31, id))) {
        error = "usage: touch 0|1 X Y [ID] (X, Y 0..2047, ID 0..31)";
        return false;
    }
    // A rate set in m_Baud takes precedence; 0 means that the line's own rate decides the form.
    const long baud = m_Baud != 0 ? m_Baud : m_Port.Baud();
    Bytes frame = SerialModel::TouchFrame(baud, static_cast<int>(state), static_cast<int>(x), static_cast<int>(y),
                                          static_cast<int>(id));
    if (!m_Port.Send(frame, error)) return false;
    m_Log.Line("sent " + ToHex(frame));
    return true;
}

void SerialController::StreamGarbage() {
    while (stop::Sleep(kGarbagePauseMs)) {
        if (m_Model.Mode() != SerialMode::Garbage) continue;
        // Nobody may be reading: a full line must not block the sender (and the stop).
        struct pollfd room = {m_Port.MasterFd(), POLLOUT, 0};
        // A time-out of 0 only asks whether there is room; if not, this chunk is skipped.
        if (poll(&room, 1, 0) != 1 || !(room.revents & POLLOUT)) continue;
        std::string error;
        if (!m_Port.Send(m_Model.Garbage(kGarbageChunk), error)) return;
    }
}

void SerialController::OnFrame(const Bytes& frame) {
    m_Log.Line("frame " + ToHex(frame));
    std::vector<Bytes> replies;
    bool matched = m_Rules.Match(frame, replies);
    if (!matched) {
        replies = m_Model.Answer(frame);
        matched = !replies.empty();
    }
    if (matched) {
        long baud = m_Port.Baud();
        if (m_Baud != 0 && baud != m_Baud) {
            m_Log.Line("unanswered at baud " + std::to_string(baud));
        } else {
            for (const Bytes& reply : replies) {
                std::string error;
                if (m_Port.Send(reply, error))
                    m_Log.Line("sent " + ToHex(reply));
                else
                    m_Log.Line("error " + error);
            }
        }
    }
    m_Frames.Push(frame);
}
