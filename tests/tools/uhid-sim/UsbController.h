// The simulated USB controller: the script commands, the log and the answers to the kernel's
// and the host program's requests. New controller behaviour (answers to the daemon's
// commands, touch streams) goes here as further commands or reply logic.
#ifndef TOVINIX_TOOLS_USBCONTROLLER_H
#define TOVINIX_TOOLS_USBCONTROLLER_H

#include <map>
#include <mutex>

#include "ControllerModel.h"
#include "HidrawNode.h"
#include "Inbox.h"
#include "LineLog.h"
#include "ReplyRules.h"
#include "Script.h"
#include "UhidDevice.h"

class UsbController : public UhidListener {
public:
    explicit UsbController(LineLog& log) : m_Log(log), m_Device(*this) {}
    bool Open(std::string& error);
    void AddCommands(Script& script);
    void Shutdown();  // unplugs a device that is still there

    void OnEvent(const std::string& what) override;
    void OnOutput(const Bytes& report, uint8_t rtype) override;
    int OnGetReport(uint8_t rnum, uint8_t rtype, Bytes& report) override;
    int OnSetReport(uint8_t rnum, uint8_t rtype, const Bytes& report) override;

private:
    bool Create(const Words& words, std::string& error);
    bool Destroy(std::string& error);
    bool Input(const Words& words, std::string& error);
    bool Feature(const Words& words, std::string& error);
    void Play(const std::vector<Bytes>& reports);

    LineLog& m_Log;
    UhidDevice m_Device;
    HidrawNode m_Node;
    std::string m_NodeName;
    ReplyRules m_Rules;
    ControllerModel m_Model;
    Inbox m_Outputs;
    std::mutex m_FeatureLock;
    std::map<uint8_t, Bytes> m_Features;
};

#endif
