// The simulated serial controller: frames what the host sends (0x0A, length N, N bytes; at
// most 64), answers frames by the reply rules only while the line runs at its rate, and runs
// the script commands. New controller behaviour goes here.
#ifndef TOVINIX_TOOLS_SERIALCONTROLLER_H
#define TOVINIX_TOOLS_SERIALCONTROLLER_H

#include <thread>

#include "Inbox.h"
#include "LineLog.h"
#include "PtyPort.h"
#include "ReplyRules.h"
#include "Script.h"
#include "SerialModel.h"

class SerialController {
public:
    SerialController(LineLog& log, PtyPort& port, long baud) : m_Log(log), m_Port(port), m_Baud(baud) {}
    ~SerialController();
    void Start();  // the receiving thread
    void AddCommands(Script& script);
    SerialModel& Model() { return m_Model; }

private:
    void Receive();
    void Frame(uint8_t byte);
    void OnFrame(const Bytes& frame);
    void StreamGarbage();  // while the mode is "garbage"
    bool Touch(const Words& words, std::string& error);

    LineLog& m_Log;
    PtyPort& m_Port;
    long m_Baud;  // 0: answer at any rate
    ReplyRules m_Rules;
    Inbox m_Frames;
    Bytes m_Frame;
    size_t m_FrameLength = 0;  // 0 while the length byte is awaited
    std::thread m_Thread;
    SerialModel m_Model;
    std::thread m_GarbageThread;
};

#endif
