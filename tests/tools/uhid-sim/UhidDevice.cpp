/*
 * Carries a virtual HID device over one /dev/uhid descriptor that two sides share. The owner's
 * calls to Create, Input and Destroy write events to it, while a thread started by Open reads the
 * kernel's requests in Serve and hands them to the listener through Dispatch. Replies go out from
 * that thread, so writes from both sides meet in Send under its lock. Open must succeed before any
 * other call that writes.
 */
#include "UhidDevice.h"

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

#include "Stop.h"

namespace {
void CopyText(uint8_t* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    // Text longer than the field is cut to size - 1 bytes, so the last byte stays zero and ends
    // the string.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}
}  // namespace

UhidDevice::~UhidDevice() {
    if (m_Fd >= 0) {
        std::string ignored;
        if (m_Created) Destroy(ignored);
        // Serve waits without a timeout, so the stop request is what wakes it. The thread is
        // joined before the close, so that it can't poll or read a descriptor that is already
        // closed. The stop flag is shared by the whole program, so other loops that watch it end
        // too.
        stop::Request();
        if (m_Thread.joinable()) m_Thread.join();
        close(m_Fd);
    }
}

bool UhidDevice::Open(const std::string& path) {
    m_Fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (m_Fd < 0) return false;
    // Started last, because Serve uses m_Fd from its first step.
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

bool UhidDevice::Send(const void* event, size_t size, std::string& error) {
    std::lock_guard<std::mutex> hold(m_WriteLock);
    ssize_t written = write(m_Fd, event, size);
    // An event has to go in with a single write, so a short write is reported as an error and the
    // rest is not sent after it.
    if (written == static_cast<ssize_t>(size)) return true;
    error = std::string("write to /dev/uhid failed: ") + (written < 0 ? std::strerror(errno) : "short write");
    return false;
}

bool UhidDevice::Create(const UhidDescription& d, std::string& error) {
    if (m_Created) {
        error = "the device exists already (destroy it first)";
        return false;
    }
    // rd_data holds at most HID_MAX_DESCRIPTOR_SIZE bytes, so this check is what keeps the memcpy
    // below within the field and the size within 16 bits.
    if (d.rdesc.empty() || d.rdesc.size() > HID_MAX_DESCRIPTOR_SIZE) {
        error = "the report descriptor must have 1 to 4096 bytes";
        return false;
    }
    auto event = std::make_unique<uhid_event>();
    std::memset(event.get(), 0, sizeof *event);
    event->type = UHID_CREATE2;
    uhid_create2_req& req = event->u.create2;
    CopyText(req.name, sizeof req.name, d.name);
    CopyText(req.phys, sizeof req.phys, d.phys);
    CopyText(req.uniq, sizeof req.uniq, d.uniq);
    req.rd_size = static_cast<uint16_t>(d.rdesc.size());
    req.bus = d.bus;
    req.vendor = d.vendor;
    req.product = d.product;
    req.version = d.version;
    req.country = d.country;
    std::memcpy(req.rd_data, d.rdesc.data(), d.rdesc.size());
    if (!Send(event.get(), sizeof *event, error)) return false;
    // Set only after the kernel took the event. Its first requests may reach the listener on the
    // other thread before this line runs.
    m_Created = true;
    return true;
}

bool UhidDevice::Destroy(std::string& error) {
    if (!m_Created) {
        error = "no device to destroy";
        return false;
    }
    uhid_event event{};
    event.type = UHID_DESTROY;
    // Cleared before the write, so the device counts as gone even if the write fails, and a second
    // Destroy reports that there is none.
    m_Created = false;
    // UHID_DESTROY has no payload, so the type field alone is enough.
    return Send(&event, sizeof event.type, error);
}

bool UhidDevice::Input(const Bytes& report, std::string& error) {
    if (!m_Created) {
        error = "no device (create it first)";
        return false;
    }
    if (report.empty() || report.size() > UHID_DATA_MAX) {
        error = "an input report has 1 to 4096 bytes";
        return false;
    }
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<uint16_t>(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    return Send(&event, sizeof event, error);
}

void UhidDevice::Serve() {
    auto event = std::make_unique<uhid_event>();
    while (!stop::Requested()) {
        struct pollfd fds[2] = {{m_Fd, POLLIN, 0}, {stop::Fd(), POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // The stop descriptor is looked at first, so a stop wins over requests that are still
        // waiting.
        if (fds[1].revents) break;
        // Clearing the buffer keeps bytes of an earlier, longer event from showing up in a shorter
        // one.
        std::memset(event.get(), 0, sizeof *event);
        ssize_t got = read(m_Fd, event.get(), sizeof *event);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        Dispatch(*event);
    }
}

void UhidDevice::Dispatch(const uhid_event& event) {
    std::string error;
    switch (event.type) {
        case UHID_START: m_Listener.OnEvent("start"); break;
        case UHID_STOP: m_Listener.OnEvent("stop"); break;
        case UHID_OPEN: m_Listener.OnEvent("open"); break;
        case UHID_CLOSE: m_Listener.OnEvent("close"); break;
        case UHID_OUTPUT: {
            // The size comes with the event, so it is held to the length of the data array before
            // the bytes are copied.
            size_t size = std::min<size_t>(event.u.output.size, UHID_DATA_MAX);
            m_Listener.OnOutput(Bytes(event.u.output.data, event.u.output.data + size), event.u.output.rtype);
            break;
        }
        case UHID_GET_REPORT: {
            Bytes report;
            int err = m_Listener.OnGetReport(event.u.get_report.rnum, event.u.get_report.rtype, report);
            uhid_event reply{};
            reply.type = UHID_GET_REPORT_REPLY;
            // The kernel pairs a reply with its request by this id, and the caller waits for it.
            // That is why a reply is sent for errors as well, then with size 0.
            reply.u.get_report_reply.id = event.u.get_report.id;
            reply.u.get_report_reply.err = static_cast<uint16_t>(err);
            size_t size = err ? 0 : std::min<size_t>(report.size(), UHID_DATA_MAX);
            reply.u.get_report_reply.size = static_cast<uint16_t>(size);
            if (size) std::memcpy(reply.u.get_report_reply.data, report.data(), size);
            Send(&reply, sizeof reply, error);
            break;
        }
        case UHID_SET_REPORT: {
            size_t size = std::min<size_t>(event.u.set_report.size, UHID_DATA_MAX);
            int err = m_Listener.OnSetReport(event.u.set_report.rnum, event.u.set_report.rtype,
                                             Bytes(event.u.set_report.data, event.u.set_report.data + size));
            uhid_event reply{};
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = event.u.set_report.id;
            reply.u.set_report_reply.err = static_cast<uint16_t>(err);
            Send(&reply, sizeof reply, error);
            break;
        }
        // Other event types need no answer and are dropped.
        default: break;
    }
}
