/*
 * Joins the script commands to the virtual device and answers what the kernel and the host program
 * ask of it. Commands registered by AddCommands create or destroy the device, send input, or store
 * rules and settings; the listener methods run on the device's own thread and use them. An output
 * report is logged, answered by the first source that accepts it, and then queued for wait-output.
 * The feature map has its own lock because both sides use it.
 */
#include "UsbController.h"

#include <cerrno>
#include <cstring>

namespace {
constexpr int kNodeTimeoutMs = 5000;

// A missing key is no error: out keeps its default. A key that was read is erased, so whatever
// remains in the map at the end is unknown to Create.
bool TakeNumber(std::map<std::string, std::string>& keys, const char* key, long long max, uint32_t& out,
                std::string& error) {
    auto found = keys.find(key);
    if (found == keys.end()) return true;
    long long value = 0;
    if (!ParseNumber(found->second, 0, max, value)) {
        error = std::string("bad ") + key + " '" + found->second + "'";
        return false;
    }
    out = static_cast<uint32_t>(value);
    keys.erase(found);
    return true;
}

std::string TakeText(std::map<std::string, std::string>& keys, const char* key) {
    auto found = keys.find(key);
    if (found == keys.end()) return "";
    std::string text = found->second;
    keys.erase(found);
    return text;
}
}  // namespace

bool UsbController::Open(std::string& error) {
    if (m_Device.Open()) return true;
    error = std::string("cannot open /dev/uhid: ") + std::strerror(errno);
    return false;
}

// The handlers hold this object's address, so the controller has to outlive the script that they
// are added to.
void UsbController::AddCommands(Script& script) {
    script.Add("create", [this](const Words& w, std::string& e) { return Create(w, e); });
    script.Add("destroy", [this](const Words&, std::string& e) { return Destroy(e); });
    script.Add("input", [this](const Words& w, std::string& e) { return Input(w, e); });
    script.Add("feature", [this](const Words& w, std::string& e) { return Feature(w, e); });
    script.Add("on", [this](const Words& w, std::string& e) { return m_Rules.AddFromWords(w, e); });
    script.Add("controller", [this](const Words& w, std::string& e) { return m_Model.Configure(w, e); });
    script.Add("refuse-write", [this](const Words& w, std::string& e) { return m_Model.RefuseWrite(w, e); });
    script.Add("wait-output", [this](const Words& w, std::string& e) { return m_Outputs.WaitCommand(w, e); });
}

// Also covers a device that was created but whose node never appeared, since the test asks the
// device and not the node name.
void UsbController::Shutdown() {
    std::string ignored;
    if (m_Device.Created()) Destroy(ignored);
}

bool UsbController::Create(const Words& words, std::string& error) {
    std::map<std::string, std::string> keys;
    if (!SplitKeyValues(words, 1, keys, error)) return false;
    UhidDescription d;
    // TakeNumber writes 32 bits, so the 16-bit bus goes through this variable. It starts from the
    // default, which therefore survives when no bus is given; the limit 0xFFFF makes the cast back
    // lossless.
    uint32_t bus = d.bus;
    if (!TakeNumber(keys, "vendor", 0xFFFF, d.vendor, error) ||
        !TakeNumber(keys, "product", 0xFFFF, d.product, error) ||
        !TakeNumber(keys, "version", 0xFFFFFFFF, d.version, error) ||
        !TakeNumber(keys, "country", 0xFF, d.country, error) || !TakeNumber(keys, "bus", 0xFFFF, bus, error))
        return false;
    d.bus = static_cast<uint16_t>(bus);
    d.name = TakeText(keys, "name");
    d.phys = TakeText(keys, "phys");
    d.uniq = TakeText(keys, "uniq");
    if (!ParseHex(TakeText(keys, "rdesc"), d.rdesc) || d.rdesc.empty()) {
        error = "create needs rdesc=HEX (the report descriptor)";
        return false;
    }
    // Runs after all known keys have been taken out, so a misspelt key is reported before a device
    // is made.
    if (!keys.empty()) {
        error = "unknown key '" + keys.begin()->first + "'";
        return false;
    }
    // The snapshot has to come before the create. Taken later, it could already hold the new
    // device, and WaitCreated would pass over it until the timeout.
    m_Node.Snapshot();
    if (!m_Device.Create(d, error)) return false;
    if (!m_Node.WaitCreated(d, kNodeTimeoutMs, m_NodeName)) {
        error = "no hidraw node appeared for the device";
        return false;
    }
    m_Log.Line("started " + m_NodeName);
    return true;
}

bool UsbController::Destroy(std::string& error) {
    // m_NodeName is kept after this, so the log line can still name the node that went away.
    if (!m_Device.Destroy(error)) return false;
    if (!m_Node.WaitRemoved(kNodeTimeoutMs)) {
        error = "the device did not go away";
        return false;
    }
    m_Log.Line("destroyed " + m_NodeName);
    return true;
}

bool UsbController::Input(const Words& words, std::string& error) {
    Bytes report;
    if (words.size() != 2 || !ParseHex(words[1], report)) {
        error = "usage: input HEX";
        return false;
    }
    return m_Device.Input(report, error);
}

bool UsbController::Feature(const Words& words, std::string& error) {
    long long id = 0;
    Bytes report;
    if (words.size() != 3 || !ParseNumber(words[1], 0, 255, id) || !ParseHex(words[2], report)) {
        error = "usage: feature ID HEX";
        return false;
    }
    std::lock_guard<std::mutex> hold(m_FeatureLock);
    // A second command for the same ID replaces the first. The bytes are kept as given, so the
    // script has to put the ID byte first itself.
    m_Features[static_cast<uint8_t>(id)] = report;
    return true;
}

void UsbController::Play(const std::vector<Bytes>& reports) {
    for (const Bytes& report : reports) {
        std::string error;
        // A failed report is logged and the rest are still sent, because there is no script
        // command here to return an error to.
        if (!m_Device.Input(report, error)) m_Log.Line("error " + error);
    }
}

void UsbController::OnEvent(const std::string& what) { m_Log.Line(what); }

void UsbController::OnOutput(const Bytes& report, uint8_t) {
    m_Log.Line("output " + ToHex(report));
    std::vector<Bytes> replies;
    // The model is asked only when no rule matches. A rule without replies therefore silences a
    // command that the model would have answered. If neither accepts the report, nothing is sent.
    if (m_Rules.Match(report, replies) || m_Model.Answer(report, replies)) Play(replies);
    // After the replies: a script that waits for this output finds them sent.
    m_Outputs.Push(report);
}

int UsbController::OnGetReport(uint8_t rnum, uint8_t, Bytes& report) {
    std::lock_guard<std::mutex> hold(m_FeatureLock);
    auto found = m_Features.find(rnum);
    m_Log.Line("get-report " + std::to_string(rnum) + (found == m_Features.end() ? " unanswered" : ""));
    // The errno goes back to the kernel as the result of the request, so a program that asks for
    // an ID without a feature command gets an I/O error at once.
    if (found == m_Features.end()) return EIO;
    report = found->second;
    return 0;
}

int UsbController::OnSetReport(uint8_t rnum, uint8_t, const Bytes& report) {
    m_Log.Line("set-report " + std::to_string(rnum) + " " + ToHex(report));
    // Each SET_REPORT is accepted and logged; its bytes are not stored, so a later GET_REPORT
    // still gives what the feature command set.
    return 0;
}
