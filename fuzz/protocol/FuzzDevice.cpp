/*
 * Gives each input the same long-lived device, since building one starts a thread. The first call
 * creates the device and waits for that thread to end; every call then resets it and sets it from
 * the input's first eight bytes, missing ones counting as zero. Contacts and replies end in a
 * static sink.
 */
#include "FuzzDevice.h"

#include <signal.h>

#include <thread>

#include "DebugPrint.h"
#include "devicePort.h"

namespace {

class Discard : public CReceiveSink {
public:
    void Calib(tagPointInfo* p) override { Touch(p); }
    void Point(tagPointInfo* p) override { Touch(p); }
    void ToApp(const uint8_t* data, int count) override {
        for (int i = 0; i < count; ++i) sink = sink + data[i];
    }

private:
    void Touch(tagPointInfo* p) { sink = sink + p->id + p->state + p->x + p->y; }
    // Volatile, so the compiler must keep the reads that feed it and a sanitizer can see a bad
    // one.
    volatile int sink = 0;
};

}  // namespace

CDeviceObject& FuzzDevice(uint8_t interface, const uint8_t* settings, size_t size) {
    static tagDaemonParam param{};
    static Discard discard;
    static CDeviceObject* device = [] {
        // Must come before the constructor starts the thread: an unhandled SIGUSR2 ends the
        // process.
        signal(SIGUSR2, SIG_IGN);  // the ended thread asks for a removal check
        DebugLevel = 0;
        auto* d = new CDeviceObject("/nonexistent/tovinix-fuzz", &param, tagDeviceStart{1, 0, 0});
        while (!d->ThreadEnded()) std::this_thread::yield();
        d->SetReceiveSink(&discard);
        return d;
    }();
    device->InitDefaults();
    device->CurIndex = device->RealLen = device->m_bLongReply = 0;
    device->DevInterface = interface;
    device->m_CmdHeader = interface == kDevInterfaceUSB ? kCmdHeaderUSB : kCmdHeaderRS232;
    auto at = [&](size_t i) -> uint8_t { return i < size ? settings[i] : 0; };
    // An odd byte gives 11, an even one its high four bits: 0x31 gives 11, 0x30 gives 3.
    device->m_SeriesCode = at(0) & 1 ? 11 : at(0) >> 4;
    device->SupportPoints = at(1);
    for (int i = 0; i < 4; ++i) device->m_ResolutionShift[i] = static_cast<int8_t>(at(2 + i));
    static const int32_t bauds[] = {9600, 19200, 57600, 0};
    device->m_PortBaudRate = bauds[at(6) & 3];
    device->m_SelfHook = tagReplyHook{static_cast<int16_t>(at(7)), -1};
    return *device;
}
