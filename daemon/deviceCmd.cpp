// What a controller is and the commands the daemon sends it: the report-descriptor scan, the
// IAP query, the text queries and the series code, the EEPROM reads, the right-click format,
// the set-feature output and the loopback test.
#include <linux/hidraw.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "DebugPrint.h"
#include "device.h"
#include "manager.h"

namespace {

// These are HID short-item prefix bytes: 0x85 and 0x05 are followed by one data byte, 0x26 by a
// two-byte value with the low byte first.
constexpr uint8_t kItemReportId = 0x85;
constexpr uint8_t kItemUsagePage = 0x05;
constexpr uint8_t kPageGenericDesktop = 0x01;
constexpr uint8_t kItemLogicalMax2 = 0x26;
constexpr float kControllerRange = 2048.0f;  // 0 to 2047
constexpr int kUsbCommandSize = 6;
// One byte of a text buffer stays reserved for the terminating zero.
constexpr int kTextMax = kDeviceTextSize - 1;
constexpr uint16_t kEEPROMSumSeed = 0x55;
constexpr unsigned char kRCLKWord = 57;
constexpr int kSeriesKelvan = 2;
constexpr int16_t kAny = -1;
constexpr int kLoopbackAttempts = 3;
constexpr int kLoopbackWaitSeconds = 3;
constexpr long kLoopbackPauseMs = 100;
constexpr char kUnknown[] = "UNKNOWN";

bool Has(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

}  // namespace

// ---- Descriptor scan ----

void CDeviceObject::DevGetDescriptorInfo() {
    if (DevInterface == kDevInterfaceRS232) {
        m_Descriptor.bVendorReport = 1;
        return;
    }
    int size = 0;
    if (ioctl(m_Port_fd, HIDIOCGRDESCSIZE, &size) < 0) {
        ERRPRINT(LOG_INIT, "Failed to get HIDRAW Descriptor Size");
        return;
    }
    hidraw_report_descriptor descriptor{};
    descriptor.size = static_cast<uint32_t>(size < 0                         ? 0
                                            : size > HID_MAX_DESCRIPTOR_SIZE ? HID_MAX_DESCRIPTOR_SIZE
                                                                             : size);
    if (ioctl(m_Port_fd, HIDIOCGRDESC, &descriptor) < 0) {
        ERRPRINT(LOG_INIT, "Failed to get HIDRAW Descriptor");
        return;
    }
    DBGPRINT(LOG_INIT, "Get Descriptor with size = %d", static_cast<int>(descriptor.size));
    ScanDescriptor(descriptor);
}

// Every byte is looked at, data bytes too; a report ID seen twice is judged at each place.
void CDeviceObject::ScanDescriptor(const hidraw_report_descriptor& descriptor) {
    struct PointerReport {
        uint8_t id;
        int shift;  // index into the resolution shifts
        const char* text;
    };
    static const PointerReport pointers[] = {
        {1, 0, "Support Mouse Report. Resolution shift = %d"},
        {2, 1, "Support Digitizer Report. Resolution shift = %d"},
        {4, 2, "Support MTouch Report. Resolution shift = %d"},
        {6, 3, "Support Parallel Report. Resolution shift = %d"},
    };
    const int end =
        static_cast<int>(descriptor.size > HID_MAX_DESCRIPTOR_SIZE ? HID_MAX_DESCRIPTOR_SIZE : descriptor.size);
    for (int i = 0; i + 1 < end; ++i) {
        if (descriptor.value[i] != kItemReportId) continue;
        const uint8_t id = descriptor.value[i + 1];
        if (id == 3) {
            m_Descriptor.bVendorReport = 1;
            DBGPRINT(LOG_INIT, "Support Vendor Report");
        } else if (id == 5) {
            m_Descriptor.bSetFeature = 1;
            DBGPRINT(LOG_INIT, "Support Set Feature");
        }
        for (const PointerReport& p : pointers) {
            if (p.id != id) continue;
            m_Descriptor.ResolutionShift[p.shift] = static_cast<int8_t>(GetResolShift(i, descriptor));
            DBGPRINT(LOG_INIT, p.text, m_Descriptor.ResolutionShift[p.shift]);
        }
    }
}

int CDeviceObject::GetResolShift(int position, const hidraw_report_descriptor& descriptor) {
    const int end =
        static_cast<int>(descriptor.size > HID_MAX_DESCRIPTOR_SIZE ? HID_MAX_DESCRIPTOR_SIZE : descriptor.size);
    const uint8_t* d = descriptor.value;
    bool desktop = false;
    for (int i = position < 0 ? 0 : position; i < end; ++i) {
        if (d[i] == kItemUsagePage && i + 1 < end && d[i + 1] == kPageGenericDesktop) desktop = true;
        if (!desktop || d[i] != kItemLogicalMax2) continue;
        if (i + 2 >= end) break;
        DBGPRINT(LOG_HOOK, "resol low byte=%x, high byte=%x", d[i + 1], d[i + 2]);
        const unsigned maximum = d[i + 1] | (d[i + 2] << 8);
        DBGPRINT(LOG_HOOK, "FW resolution = %d", maximum);
        const float multiple = (static_cast<float>(maximum) + 1.0f) / kControllerRange;
        DBGPRINT(LOG_HOOK, "multiple=%f", static_cast<double>(multiple));
        long rounded = std::lround(multiple);
        int shift = 0;
        while (rounded > 1) {
            rounded /= 2;
            ++shift;
        }
        DBGPRINT(LOG_HOOK, "result=%d", shift);
        return shift;
    }
    return -1;
}

// ---- Writing commands ----

// Lays the frame into the zeroed buffers and returns how many bytes go to the controller: on
// USB the zero bytes of old kernels and a 6-byte image, elsewhere exactly the frame.
int CDeviceObject::BuildCommand(const uint8_t* frame, int size) {
    std::memset(m_Hooks.CmdBuf, 0, sizeof(m_Hooks.CmdBuf));
    // Clearing the reply buffer keeps an old answer from passing for a new one: the callers
    // recognise a missing reply by the header not being there.
    std::memset(m_Hooks.ReplyBuf, 0, sizeof(m_Hooks.ReplyBuf));
    std::memcpy(m_Hooks.CmdBuf, frame, static_cast<size_t>(size));
    if (DevInterface != kDevInterfaceUSB) return size;
    // The shift works on the finished frame, so it has to follow the copy. The length below is
    // fixed, so a 3-byte frame goes out with three zero bytes behind it and a USB frame must not
    // exceed 6 bytes.
    shiftUSBHdr(m_Hooks.CmdBuf);
    return bytesShift + kUsbCommandSize;
}

int CDeviceObject::SelfHookedExchange(const uint8_t* frame, int size, int16_t reply, int16_t subCommand, uint32_t bit,
                                      const char* shortLeave) {
    const int length = BuildCommand(frame, size);
    if (m_Port_fd <= 0) {
        DBGPRINT(bit, "m_Port_fd=%d is invalid", m_Port_fd);
        DBGPRINT(bit, "%s", shortLeave);
        return -1;
    }
    if (StopRequested()) return -1;  // the thread is being stopped: no further exchanges
    RegisSelfHookCmd(reply, subCommand);
    WrRdPort(m_Hooks.CmdBuf, length);
    UnRegisSelfHookCmd(reply, subCommand);
    return 0;
}

// ---- IAP query ----

int CDeviceObject::DevGetIAPType() {
    DBGPRINT(LOG_INIT, "Entering %s", "DevGetIAPType");
    const uint8_t frame[] = {m_CmdHeader, 0x02, '9', 0x02};
    int ret = 0;
    if (SelfHookedExchange(frame, sizeof(frame), '9', 4, LOG_INIT, "Leave DevGetIAPType") != 0) return -1;
    const uint8_t* r = m_Hooks.ReplyBuf;
    // The buffer was zeroed before the write, so three zero bytes mean silence. That counts as
    // ordinary firmware and as success, unlike an answer of the wrong form, which leaves IAPType
    // unchanged and returns -1.
    if (r[0] == 0 && r[1] == 0 && r[2] == 0) {
        m_Controller.IAPType = kIapFirmware;
        DBGPRINT(LOG_INIT, "Controller didn't feedback. Device IAP Type = IAP_FW");
    } else if (r[0] == m_CmdHeader && r[2] == '9' && r[3] == 4) {
        if (r[4] != 0 || r[5] != 0) {
            m_Controller.IAPType = kIapBootFirmware;
            // DevQueryController skips the text queries for boot firmware, so AllocateSeries does
            // not overwrite this code.
            m_Controller.SeriesCode = 20;
            DBGPRINT(LOG_INIT, "Device IAP Type = IAP_BFW");
        } else {
            m_Controller.IAPType = kIapFirmware;
            DBGPRINT(LOG_INIT, "Device IAP Type = IAP_FW");
        }
    } else {
        DBGPRINT(LOG_INIT, "Recv Data is not compatible. IAP Type = IAP_FW");
        ret = -1;
    }
    DBGPRINT(LOG_INIT, "Leave %s with ret=%d", "DevGetIAPType", ret);
    return ret;
}

// ---- Texts and series ----

// The text of a 'D', 'E' or 'F' reply: at most its length byte minus 1 characters, at most 63,
// up to the first zero byte, always terminated.
int CDeviceObject::GetText(uint8_t command, char* text, const char* name) {
    DBGPRINT(LOG_CMD, "Enter %s()", name);
    const uint8_t frame[] = {m_CmdHeader, 0x01, command};
    char shortLeave[32];
    std::snprintf(shortLeave, sizeof(shortLeave), "Leave %s", name);
    if (SelfHookedExchange(frame, sizeof(frame), command, kAny, LOG_CMD, shortLeave) != 0) return -1;
    int ret = -1;
    if (m_Hooks.ReplyBuf[0] == m_CmdHeader && m_Hooks.ReplyBuf[2] == command) {
        // The length byte also counts the command byte, so 9 means 8 characters starting at offset
        // 3. A length of 0 gives -1 here, the loop does not run and the text becomes empty.
        int most = m_Hooks.ReplyBuf[1] - 1;
        if (most > kTextMax) most = kTextMax;
        int n = 0;
        while (n < most && m_Hooks.ReplyBuf[3 + n] != 0) {
            text[n] = static_cast<char>(m_Hooks.ReplyBuf[3 + n]);
            ++n;
        }
        text[n] = '\0';
        ret = 0;
    }
    DBGPRINT(LOG_CMD, "Leave %s with ret=%d", name, ret);
    return ret;
}

int CDeviceObject::GetFWVersion(char* text) { return GetText('D', text, "GetFWVersion"); }
int CDeviceObject::GetModelName(char* text) { return GetText('E', text, "GetModelName"); }
int CDeviceObject::GetTypeName(char* text) { return GetText('F', text, "GetTypeName"); }

void CDeviceObject::DevGetControllerInfo() {
    DBGPRINT(LOG_INIT, "Entering %s", "DevGetControllerInfo");
    std::memset(m_Controller.FWVersion, 0, sizeof(m_Controller.FWVersion));
    std::memset(m_Controller.ModelName, 0, sizeof(m_Controller.ModelName));
    std::memset(m_Controller.TypeName, 0, sizeof(m_Controller.TypeName));
    // The version query decides whether the other two are sent, which spares their time-outs on a
    // silent controller. The UNKNOWN texts match no row in AllocateSeries and give series 0. If
    // only the model or type query fails, that text stays empty from the clearing above.
    if (GetFWVersion(m_Controller.FWVersion) != 0) {
        std::snprintf(m_Controller.FWVersion, sizeof(m_Controller.FWVersion), "%s", kUnknown);
        std::snprintf(m_Controller.ModelName, sizeof(m_Controller.ModelName), "%s", kUnknown);
        std::snprintf(m_Controller.TypeName, sizeof(m_Controller.TypeName), "%s", kUnknown);
    } else {
        GetModelName(m_Controller.ModelName);
        GetTypeName(m_Controller.TypeName);
    }
    m_Controller.SeriesCode = AllocateSeries(m_Controller.ModelName, m_Controller.TypeName);
    if (m_Controller.IAPType == kIapFirmware) {
        DBGPRINT(LOG_MAIN, "Type:%s, Model:%s , Version:%s, IAP:%d", m_Controller.TypeName, m_Controller.ModelName,
                 m_Controller.FWVersion, m_Controller.IAPType);
    }
}

// Maps the type and model texts to a series code, or 0 when no row fits. Most rows want
// case-sensitive substrings in both texts; the SEDRA3650 row instead compares the whole type
// without regard to case.
int CDeviceObject::AllocateSeries(const char* model, const char* type) {
    struct Row {
        bool match;
        int code;
        const char* text;
    };
    const char* T = type;
    const char* M = model;
    const Row rows[] = {
        {Has(T, "KEL") && Has(M, "K4173"), 2, "AllocateSeries: SERIES_KELVAN"},
        {Has(T, "W") && Has(M, "NDV6130"), 3, "AllocateSeries: SERIES_MORVISK"},
        {(Has(T, "TQL") && Has(M, "TQLLENO")) || (Has(T, "R") && Has(M, "TKR-3650R")), 4,
         "AllocateSeries: SERIES_TQLLENO"},
        {Has(T, "WSQKL5140") && Has(M, "WSQKL5140"), 5, "AllocateSeries: SERIES_WSQKL5140"},
        {Has(T, "WSQ3650") && Has(M, "WSQ3650"), 6, "AllocateSeries: SERIES_WSQ3650"},
        {Has(T, "Dunma") && Has(M, "Dunma"), 7, "AllocateSeries: SERIES_DUNMA"},
        {Has(T, "QOR") && Has(M, "QOR"), 8, "AllocateSeries: SERIES_QOR"},
        {Has(T, "NWP") && (Has(M, "NWP590D") || Has(M, "NWP590F")), 11, "AllocateSeries: SERIES_GLM_5910_K338NQ"},
        {Has(T, "NWP") && Has(M, "NWP"), 10, "AllocateSeries: SERIES_GLM_5910"},
        {(Has(T, "PCAP3150") && Has(M, "PCAP")) || Has(T, "IAP_BFW_31"), 12, "AllocateSeries: SERIES_PCAP_3150"},
        {strcasecmp(T, "SEDRA3650") == 0 && (strncasecmp(M, "SEDRA", 5) == 0 || Has(M, "PCAP")), 13,
         "AllocateSeries: SERIES_PCAP_3650"},
        {Has(T, "PCAP3850") && Has(M, "P3850"), 14, "AllocateSeries: SERIES_PCAP_3850"},
    };
    // The first match wins, so narrow rows must stand before wide ones: type NWP with model
    // NWP590D fits both NWP rows and must reach 11 before 10.
    for (const Row& row : rows) {
        if (!row.match) continue;
        DBGPRINT(LOG_INIT, "%s", row.text);
        return row.code;
    }
    DBGPRINT(LOG_INIT, "AllocateSeries: SERIES_UNKNOWN");
    return 0;
}

// ---- EEPROM ----

int CDeviceObject::GetEEPROMData(unsigned char index, unsigned short* word) {
    DBGPRINT(LOG_EEPROM, "Enter GetEEPROMData()");
    const uint8_t frame[] = {m_CmdHeader, 0x02, 'C', index};
    if (SelfHookedExchange(frame, sizeof(frame), 'C', index, LOG_EEPROM, "Leave GetEEPROMData") != 0) return -1;
    int ret = -1;
    const uint8_t* r = m_Hooks.ReplyBuf;
    // The reply repeats the word index, so an answer for another word is refused. The value comes
    // low byte first: 0x34, 0x12 is 0x1234. The caller's word is written only on success.
    if (r[0] == m_CmdHeader && r[1] == 0x04 && r[2] == 'C' && r[3] == index) {
        *word = static_cast<unsigned short>(r[4] | (r[5] << 8));
        DBGPRINT(LOG_EEPROM, " GetEEPROMData return value %X", *word);
        ret = 0;
    }
    DBGPRINT(LOG_EEPROM, "Leave GetEEPROMData with ret=%d", ret);
    return ret;
}

// Reads the words one by one and checks them against the last, which holds the checksum. The image
// needs room for kEEPROMWords entries. It may be partly or wholly filled when -1 is returned, so
// it must not be used then.
int CDeviceObject::GetEEPROM(unsigned short* image) {
    DBGPRINT(LOG_EEPROM, "Enter GetEEPROM()");
    uint16_t sum = kEEPROMSumSeed;
    for (int i = 0; i < kEEPROMWords; ++i) {
        unsigned short word = 0;
        if (GetEEPROMData(static_cast<unsigned char>(i), &word) != 0) {
            DBGPRINT(LOG_EEPROM, "Leave GetEEPROM -1");
            return -1;
        }
        image[i] = word;
        // The checksum word is stored but not added to the sum.
        if (i == kEEPROMWords - 1) break;
        // The sum wraps at 16 bits. If all the words before the last were zero, the last would
        // have to be 0x55, the seed.
        sum = static_cast<uint16_t>(sum + word);
        DBGPRINT(LOG_EEPROM, " GetEEPROM [%d]:%d", i, word);
    }
    if (image[kEEPROMWords - 1] != sum) {
        DBGPRINT(LOG_EEPROM, "Leave GetEEPROM -1");
        return -1;
    }
    DBGPRINT(LOG_EEPROM, "Leave GetEEPROM 0");
    return 0;
}

// ---- Right click ----

int CDeviceObject::GetRCLKFormat(unsigned char* reportId, unsigned char* control, unsigned char* count) {
    DBGPRINT(LOG_CMD, "Entering %s", "GetRCLKFormat");
    const uint8_t frame[] = {m_CmdHeader, 0x04, '5', 0x07, 0xFF, 0x00};
    if (SelfHookedExchange(frame, sizeof(frame), '3', kAny, LOG_CMD, "Leave GetRCLKFormat") != 0) return -1;
    int ret = -1;
    const uint8_t* r = m_Hooks.ReplyBuf;
    // The query is '5' but the answer is marked '3', as is the answer to the '4' command in
    // SetRCLKFormat. Byte 4 packs two values: 0x83 is report ID 3 with control 1.
    if (r[0] == m_CmdHeader && r[1] == 0x04 && r[2] == '3') {
        *reportId = r[4] & 0x0F;
        *control = (r[4] >> 7) & 0x01;
        *count = r[5];
        DBGPRINT(LOG_CMD, "ReportID[%x], RCLKControl[%x], RCLKCount[%x]", *reportId, *control, *count);
        ret = 0;
    }
    DBGPRINT(LOG_CMD, "Leave %s with ret=%d", "GetRCLKFormat", ret);
    return ret;
}

int CDeviceObject::SetRCLKFormat(unsigned char reportId, unsigned char control, unsigned char count) {
    DBGPRINT(LOG_CMD, "Enter SetRCLKFormat()");
    // Packs byte 4 the way GetRCLKFormat unpacks it. The report ID must be below 16 and control 0
    // or 1, or the fields would run into each other or be cut off by the cast.
    const uint8_t frame[] = {m_CmdHeader, 0x04, '4', 0x07, static_cast<uint8_t>(reportId | (control << 7)), count};
    if (SelfHookedExchange(frame, sizeof(frame), '3', kAny, LOG_CMD, "Leave SetRCLKFormat") != 0) return -1;
    const uint8_t* r = m_Hooks.ReplyBuf;
    // Only the form of the answer is checked; the values in it are not compared with those sent.
    const int ret = r[0] == m_CmdHeader && r[1] == 0x04 && r[2] == '3' ? 0 : -1;
    DBGPRINT(LOG_CMD, "Leave SetRCLKFormat with ret=%d", ret);
    return ret;
}

// Without an answer there is no report ID or count to write back: nothing is sent.
int CDeviceObject::DisableRCLKFunction() {
    DBGPRINT(LOG_MAIN, "Entering %s", "DisableRCLKFunction");
    unsigned char reportId = 0, control = 0, count = 0;
    // This series gives its report ID in the low four bits of an EEPROM word. No count is read on
    // this path, so 0 is written for it, whereas the other path sends back the count it was given.
    if (m_Controller.SeriesCode == kSeriesKelvan) {
        unsigned short word = 0;
        if (GetEEPROMData(kRCLKWord, &word) != 0) {
            DBGPRINT(LOG_MAIN, "No right-click word from the controller: nothing to switch off");
            return -1;
        }
        reportId = word & 0x0F;
    } else if (GetRCLKFormat(&reportId, &control, &count) != 0) {
        DBGPRINT(LOG_MAIN, "No right-click format from the controller: nothing to switch off");
        return -1;
    }
    return SetRCLKFormat(reportId, 0, count);
}

// ---- Set feature and loopback ----

int CDeviceObject::SetFeature() {
    DBGPRINT(LOG_CMD, "Entering %s", "SetFeature");
    const uint8_t frame[] = {0x05, 0x02, 0x00};
    const int length = BuildCommand(frame, sizeof(frame));
    if (m_Port_fd <= 0) {
        DBGPRINT(LOG_CMD, "m_Port_fd=%d is invalid", m_Port_fd);
        DBGPRINT(LOG_CMD, "Leave SetFeature");
        return -1;
    }
    ssize_t written;
    {
        std::lock_guard<std::mutex> hold(m_DeviceMutex);
        written = write(m_Port_fd, m_Hooks.CmdBuf, static_cast<size_t>(length));
    }
    DBGPRINT(LOG_CMD, "Leave SetFeature");
    return static_cast<int>(written);
}

// Meant for a thread other than the device thread, which reads the reply and wakes this one.
// Returns 0 when the echo arrives, otherwise the result of the last attempt: -1, or the positive
// ETIMEDOUT from the wait. Three silent attempts take about 9 seconds.
int CDeviceObject::SetLoopback() {
    DBGPRINT(LOG_CMD, "Entering %s", "SetLoopback");
    const uint8_t frame[] = {m_CmdHeader, 0x01, 'A'};
    int length;
    {
        std::lock_guard<std::mutex> hold(m_DeviceMutex);  // the device thread writes replies here
        length = BuildCommand(frame, sizeof(frame));
    }
    if (m_Port_fd <= 0) {
        DBGPRINT(LOG_CMD, "m_Port_fd=%d is invalid", m_Port_fd);
        DBGPRINT(LOG_CMD, "Leave SetLoopback");
        return -1;
    }
    // This call takes the device mutex itself, so the lock used for building the frame must
    // already be released. The same holds for removing the hook after the loop.
    RegisSigHookCmd('A', kAny);
    BusyWait(0, kLoopbackPauseMs);
    int ret = -1;
    for (int attempt = 0; attempt < kLoopbackAttempts; ++attempt) {
        // The mutex is held from the write into the wait, which releases it while sleeping. A fast
        // reply therefore cannot be signalled before this thread counts as a waiter.
        std::unique_lock<std::mutex> lock(m_DeviceMutex);
        // A wake-up left from a reply that raced an earlier time-out belongs to no one now.
        m_Hooks.PendingWakeups = 0;
        // An error and a short write both use up an attempt, and the next one follows without a
        // pause.
        if (write(m_Port_fd, m_Hooks.CmdBuf, static_cast<size_t>(length)) < length) {
            ret = -1;
            continue;
        }
        ret = TimedWaitLocked(lock, kLoopbackWaitSeconds, 0);
        if (ret != 0) continue;
        // A wake-up alone does not prove success; an answer of another form costs an attempt too.
        if (m_Hooks.ReplyBuf[0] == m_CmdHeader && m_Hooks.ReplyBuf[1] == 0x01 && m_Hooks.ReplyBuf[2] == 'A') {
            ret = 0;
            break;
        }
        ret = -1;
    }
    UnRegisSigHookCmd('A', kAny);
    DBGPRINT(LOG_CMD, "Leave SetLoopback with ret=%d", ret);
    return ret;
}

// ---- Set-up steps ----

void CDeviceObject::DevQueryController() {
    DevGetDescriptorInfo();
    // The order matters: the descriptor decides whether vendor commands are sent at all, and the
    // IAP type whether the texts are asked for. IAPType starts as firmware, so a failed IAP query
    // does not by itself stop the text queries.
    if (m_Descriptor.bVendorReport) DevGetIAPType();
    if (m_Descriptor.bVendorReport && m_Controller.IAPType == kIapFirmware) DevGetControllerInfo();
}

void CDeviceObject::DevSwitchOffRightClick() {
    if (DevInterface != kDevInterfaceUSB || m_Controller.IAPType != kIapFirmware || !m_Descriptor.bVendorReport) return;
    // A controller that declares report ID 5 gets the single SetFeature write; the others go
    // through reading the format and writing it back with control 0. Neither result is passed on,
    // so a failure here does not stop the set-up.
    if (m_Descriptor.bSetFeature) {
        SetFeature();
    } else {
        DisableRCLKFunction();
    }
}
