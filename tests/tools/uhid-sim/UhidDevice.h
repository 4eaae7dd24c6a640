// One HID device made through /dev/uhid. The kernel's requests (start, open, output reports,
// GET_REPORT, SET_REPORT) are read on a thread of the device's own and handed to a listener,
// because the kernel already asks for reports while it sets the device up.
#ifndef TOVINIX_TOOLS_UHIDDEVICE_H
#define TOVINIX_TOOLS_UHIDDEVICE_H

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "Hex.h"

struct UhidDescription {
    std::string name, phys, uniq;
    uint16_t bus = 0x03;  // BUS_USB
    uint32_t vendor = 0, product = 0, version = 0, country = 0;
    Bytes rdesc;
};

class UhidListener {
public:
    virtual ~UhidListener() = default;
    virtual void OnEvent(const std::string& what) = 0;  // start, stop, open, close
    virtual void OnOutput(const Bytes& report, uint8_t rtype) = 0;
    // Fills report (its first byte the report ID for numbered reports); returns 0 or an errno.
    virtual int OnGetReport(uint8_t rnum, uint8_t rtype, Bytes& report) = 0;
    virtual int OnSetReport(uint8_t rnum, uint8_t rtype, const Bytes& report) = 0;
};

class UhidDevice {
public:
    explicit UhidDevice(UhidListener& listener) : m_Listener(listener) {}
    ~UhidDevice();
    UhidDevice(const UhidDevice&) = delete;
    UhidDevice& operator=(const UhidDevice&) = delete;

    // Opens /dev/uhid and starts the request thread; false with errno set on failure.
    bool Open(const std::string& path = "/dev/uhid");
    bool Create(const UhidDescription& description, std::string& error);
    bool Destroy(std::string& error);
    bool Input(const Bytes& report, std::string& error);
    bool Created() const { return m_Created; }

private:
    bool Send(const void* event, size_t size, std::string& error);
    void Serve();
    void Dispatch(const struct uhid_event& event);

    UhidListener& m_Listener;
    int m_Fd = -1;
    std::atomic<bool> m_Created{false};
    std::mutex m_WriteLock;
    std::thread m_Thread;
};

#endif
