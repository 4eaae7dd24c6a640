#include "SerialController.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "Stop.h"

namespace {
constexpr uint8_t kFrameHeader = 0x0A;
constexpr size_t kFrameMax = 64;
}  // namespace

SerialController::~SerialController() {
    stop::Request();
    if (m_Thread.joinable()) m_Thread.join();
}

void SerialController::Start() { m_Thread = std::thread([this] { Receive(); }); }

void SerialController::AddCommands(Script& script) {
    script.Add("on", [this](const Words& w, std::string& e) { return m_Rules.AddFromWords(w, e); });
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
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        ssize_t got = read(m_Port.MasterFd(), buffer, sizeof buffer);
        if (got <= 0) continue;
        m_Log.Line("received " + ToHex(buffer, static_cast<size_t>(got)));
        for (ssize_t i = 0; i < got; ++i) Frame(buffer[i]);
    }
}

void SerialController::Frame(uint8_t byte) {
    if (m_Frame.empty()) {
        if (byte == kFrameHeader) m_Frame.push_back(byte);  // anything else between frames is dropped
        return;
    }
    m_Frame.push_back(byte);
    if (m_Frame.size() == 2) m_FrameLength = std::min<size_t>(byte + 2u, kFrameMax);
    if (m_Frame.size() >= m_FrameLength) {
        Bytes frame;
        frame.swap(m_Frame);
        m_FrameLength = 0;
        OnFrame(frame);
    }
}

void SerialController::OnFrame(const Bytes& frame) {
    std::vector<Bytes> replies;
    if (m_Rules.Match(frame, replies)) {
        long baud = m_Port.Baud();
        if (m_Baud != 0 && baud != m_Baud) {
            m_Log.Line("unanswered at baud " + std::to_string(baud));
        } else {
            for (const Bytes& reply : replies) {
                std::string error;
                if (m_Port.Send(reply, error)) m_Log.Line("sent " + ToHex(reply));
                else m_Log.Line("error " + error);
            }
        }
    }
    m_Frames.Push(frame);
}
