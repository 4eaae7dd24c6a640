// What the daemon's tests print and record: bytes in hex, input events by name, the events a
// writer hands its sink and the contacts and replies the receive side hands on.
#ifndef TOVINIX_TESTS_UNIT_DAEMON_DAEMONTESTKIT_H
#define TOVINIX_TESTS_UNIT_DAEMON_DAEMONTESTKIT_H

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Hex.h"
#include "ReportDecoder.h"
#include "SerialFramer.h"
#include "SlotWriter.h"

using Lines = std::vector<std::string>;

// A report padded with zeros to its full length.
inline Bytes Report(Bytes head, size_t size) {
    head.resize(size, 0);
    return head;
}

// Report 6: one slot of a contact, and the report with its announced count and up to five
// slots, 64 bytes.
inline Bytes Slot(int touching, int id, int x, int y) {
    return {static_cast<uint8_t>(touching),
            static_cast<uint8_t>(id),
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(x >> 8),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(y >> 8),
            0,
            0,
            0,
            0};
}
inline Bytes Parallel(int announced, const std::vector<Bytes>& slots) {
    Bytes r = {0x06, static_cast<uint8_t>(announced)};
    for (const Bytes& s : slots) r.insert(r.end(), s.begin(), s.end());
    return Report(r, 64);
}
inline std::vector<Bytes> FiveSlots(int first) {
    std::vector<Bytes> s;
    for (int i = 0; i < 5; ++i) s.push_back(Slot(1, first + i, 100 * (first + i), 50));
    return s;
}

// The multi-touch writer's events of one slot in a report, and the whole report.
inline std::string Down(int slot, int x, int y) {
    const std::string sx = std::to_string(x), sy = std::to_string(y);
    std::string text =
        " SLOT=" + std::to_string(slot) + " TID=" + std::to_string(slot) + " MX=" + sx + " MY=" + sy + " MP=1";
    if (slot == 0) text += " X=" + sx + " Y=" + sy + " TOUCH=1 P=1";
    return text;
}
inline std::string Up(int slot) {
    return " SLOT=" + std::to_string(slot) + " TID=-1 MP=0" + (slot == 0 ? " TOUCH=0 P=0" : "");
}
inline std::string Batch(const std::string& slots) { return "M:" + slots + " SYN"; }

// "X=100", "TOUCH=1", "SYN".
inline std::string EventText(const input_event& ev) {
    static const std::map<std::pair<int, int>, std::string> names = {
        {{EV_ABS, ABS_X}, "X"},
        {{EV_ABS, ABS_Y}, "Y"},
        {{EV_ABS, ABS_RX}, "RX"},
        {{EV_ABS, ABS_RY}, "RY"},
        {{EV_ABS, ABS_PRESSURE}, "P"},
        {{EV_ABS, ABS_MT_SLOT}, "SLOT"},
        {{EV_ABS, ABS_MT_TRACKING_ID}, "TID"},
        {{EV_ABS, ABS_MT_POSITION_X}, "MX"},
        {{EV_ABS, ABS_MT_POSITION_Y}, "MY"},
        {{EV_ABS, ABS_MT_PRESSURE}, "MP"},
        {{EV_KEY, BTN_LEFT}, "LEFT"},
        {{EV_KEY, BTN_RIGHT}, "RIGHT"},
        {{EV_KEY, BTN_EXTRA}, "EXTRA"},
        {{EV_KEY, BTN_TOUCH}, "TOUCH"},
    };
    if (ev.type == EV_SYN && ev.code == SYN_REPORT) return "SYN";
    auto it = names.find({ev.type, ev.code});
    const std::string name = it != names.end() ? it->second : std::to_string(ev.type) + ":" + std::to_string(ev.code);
    return name + "=" + std::to_string(ev.value);
}

// One line per write to a device ("S:" for the single-touch handle, "M:" for the multi-touch
// one, "?:" for any other), one per pause; OnPause lets a test move its clock on.
class RecordingEventSink : public CEventSink {
public:
    RecordingEventSink(int single, int multi) : m_Single(single), m_Multi(multi) {}
    void Emit(int handle, const input_event* events, size_t count) override {
        std::string line = handle == m_Single ? "S:" : handle == m_Multi ? "M:" : "?:";
        for (size_t i = 0; i < count; ++i) line += " " + EventText(events[i]);
        lines.push_back(line);
    }
    void Pause(long millis) override {
        lines.push_back("pause " + std::to_string(millis));
        OnPause(millis);
    }
    virtual void OnPause(long) {}
    Lines lines;

private:
    int m_Single, m_Multi;
};

// A recording sink whose pauses move a test's clock (milliseconds) on, as the real one would.
class ClockedSink : public RecordingEventSink {
public:
    ClockedSink(int single, int multi, uint64_t& now) : RecordingEventSink(single, multi), m_Now(now) {}
    void OnPause(long millis) override { m_Now += static_cast<uint64_t>(millis); }

private:
    uint64_t& m_Now;
};

// A contact of a timeline: its time in milliseconds from the start, id, state and position;
// T touching, R released.
struct Contact {
    uint64_t time;
    int id, state, x, y;
};
inline Contact T(uint64_t time, int id, int x, int y) { return {time, id, 1, x, y}; }
inline Contact R(uint64_t time, int id, int x, int y) { return {time, id, 0, x, y}; }

// The move nudge of contact 0 last written at (x, y).
inline std::string Nudge(int x, int y) {
    return "M: SLOT=0 TID=0 MX=" + std::to_string(x + 1) + " MY=" + std::to_string(y + 1) + " MP=1 SYN";
}

// "P hex" for a point frame or touch report, "C hex" for a command frame or reply.
class FrameRecorder : public CFrameSink {
public:
    void PointFrame(const uint8_t* frame, int count) override { lines.push_back("P " + ToHex(frame, count)); }
    void CommandFrame(const uint8_t* frame, int count) override { lines.push_back("C " + ToHex(frame, count)); }
    Lines lines;
};

// "C id x y state" for the calibration step, "P ..." for the pipeline, "A hex" for the ring.
class Recorder : public CReceiveSink {
public:
    void Calib(tagPointInfo* p) override { Add("C", p); }
    void Point(tagPointInfo* p) override { Add("P", p); }
    void ToApp(const uint8_t* data, int count) override {
        std::lock_guard<std::mutex> hold(m_Lock);
        lines.push_back("A " + ToHex(data, static_cast<size_t>(count)));
    }
    Lines Take() {
        std::lock_guard<std::mutex> hold(m_Lock);
        Lines out;
        out.swap(lines);
        return out;
    }
    Lines lines;

private:
    void Add(const char* what, tagPointInfo* p) {
        std::lock_guard<std::mutex> hold(m_Lock);
        lines.push_back(std::string(what) + " " + std::to_string(p->id) + " " + std::to_string(p->x) + " " +
                        std::to_string(p->y) + " " + std::to_string(p->state));
    }
    std::mutex m_Lock;
};

#endif
