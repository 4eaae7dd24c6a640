// The daemon double's own commands, checked through the real client: entries side by side and
// replaced, failure switches, and the point packets of a touch sequence as a screen decodes them.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "DoubleFixture.h"

namespace {

using std::chrono::seconds;

class DoubleEntries : public WithDouble {
protected:
    // A port on the used entry at this index of the table.
    std::unique_ptr<CPort> PortAt(int index) {
        // The copy packs the used entries together, so entries[i] comes from table position
        // indices[i], not from position i.
        DeviceInfoInShareMem entries[kMaxManagedDevices];
        int indices[kMaxManagedDevices];
        const int used = CopyUsedDeviceEntries(m_table, entries, indices, kMaxManagedDevices);
        for (int i = 0; i < used; ++i) {
            if (indices[i] == index) return std::unique_ptr<CPort>(new CPort(entries[i]));
        }
        return nullptr;
    }
};

// Both ports talk to the same double, so a value set through one and read through the other shows
// whether their states are kept apart.
TEST_F(DoubleEntries, TwoEntriesAnswerEachWithItsOwnState) {
    Start();
    ASSERT_TRUE(Send("add 7 /dev/ttyS2 dtype=SERIALTYPE"));
    std::unique_ptr<CPort> serial = PortAt(7);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->m_CmdHeader, 0x0A);
    char text[64] = {};
    // The result is the length of the name without its terminator: 10 for "SERIALTYPE", 5 for
    // "DTYPE" below.
    EXPECT_EQ(serial->GetDaemonTypeName(text, sizeof text), 10);
    EXPECT_STREQ(text, "SERIALTYPE");
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(m_port->GetDaemonTypeName(text, sizeof text), 5);
    EXPECT_STREQ(text, "DTYPE");

    tagHoldInfo hold = {};
    hold.HoldFilterEnable = 0;
    hold.HoldRange = 25;
    ASSERT_EQ(serial->SetHoldInfo(&hold), 0);
    tagHoldInfo back = {};
    ASSERT_EQ(m_port->GetHoldInfo(&back), 0);
    EXPECT_EQ(back.HoldFilterEnable, 1);  // the daemon's default, untouched by the other entry
    EXPECT_EQ(back.HoldRange, 10);
    ASSERT_TRUE(Send("@7 dump hold"));
    // The hex part is two 4-byte little-endian integers: 00000000 for the switch and 19000000,
    // which is 0x19 or 25, for the range.
    EXPECT_EQ(m_double->WaitFor("state 7 hold", seconds(5)),
              "state 7 hold HoldFilterEnable=0 HoldRange=25 hex=0000000019000000");
}

TEST_F(DoubleEntries, RemovedAndReplacedEntriesLookAsTheDaemonLeavesThem) {
    Start();
    ASSERT_TRUE(Send("add 4 /dev/hidraw4"));
    EXPECT_EQ(m_table->NumsofDevices, 2);
    // A copy, because the replacement overwrites the entry in shared memory. The reference taken
    // further down follows the live entry, so it also shows what the removal leaves.
    const DeviceInfoInShareMem before = m_table->DeviceInfo[4];
    ASSERT_TRUE(Send("add 4 /dev/hidraw9"));
    const DeviceInfoInShareMem& entry = m_table->DeviceInfo[4];
    EXPECT_STREQ(entry.DevicePath, "/dev/hidraw9");
    EXPECT_NE(entry.DeviceD2AKey, before.DeviceD2AKey);
    EXPECT_NE(entry.DeviceA2DKey, before.DeviceA2DKey);
    EXPECT_EQ(m_table->NumsofDevices, 2);

    ASSERT_TRUE(Send("remove 4"));
    EXPECT_STREQ(entry.DevicePath, "NULL");
    // "NULL" and its terminator cover exactly the five characters of "/dev/". Offset 5 therefore
    // still holds "hidraw9", and comparing 8 bytes includes its terminator.
    EXPECT_EQ(std::memcmp(entry.DevicePath + 5, "hidraw9", 8), 0);  // the old path stays behind
    EXPECT_EQ(entry.DevInterface, 0);
    // The OR is zero only if both keys and both sizes are zero.
    EXPECT_EQ(entry.DeviceD2AKey | entry.DeviceD2ASize | entry.DeviceA2DKey | entry.DeviceA2DSize, 0);
    EXPECT_EQ(m_table->NumsofDevices, 1);

    ASSERT_TRUE(Send("count -5"));
    ASSERT_TRUE(Send("add free /dev/hidraw2"));
    // Entry 0 is in use and entry 4 was just removed, so "free" picks the lowest unused place, 1.
    // Once the count is automatic again, entries 0 and 1 make 2.
    EXPECT_STREQ(m_table->DeviceInfo[1].DevicePath, "/dev/hidraw2");
    EXPECT_EQ(m_table->NumsofDevices, -5);  // a forced count stays
    ASSERT_TRUE(Send("count auto"));
    EXPECT_EQ(m_table->NumsofDevices, 2);
}

class DoubleSwitches : public WithDouble {
protected:
    void SetUp() override { Start({"--image", "default"}); }
    // Outcome and first payload byte of each logged request of this kind and character.
    std::vector<std::string> Outcomes(const std::string& kind) {
        // A zero timeout takes only lines that have already arrived. WaitFor removes what it
        // returns, so the lines go into m_log, where a later call for another kind still finds
        // them.
        for (std::string line; !(line = m_double->WaitFor("req ", std::chrono::milliseconds(0))).empty();) {
            m_log.push_back(line);
        }
        std::vector<std::string> found;
        for (const std::string& line : m_log) {
            const size_t at = line.find(kind);
            if (at == std::string::npos) continue;
            const size_t outcome = at + kind.size();
            // Takes the outcome word, the blank after it and two hex digits: "fail" is 4
            // characters, plus 3 makes "fail 02".
            found.push_back(line.substr(outcome, line.find(' ', outcome) - outcome + 3));
        }
        return found;
    }
    std::vector<std::string> m_log;
};

TEST_F(DoubleSwitches, FailureSwitchDropsOnlyTheMatchingRequests) {
    ASSERT_TRUE(Send("fail L/2 2"));
    unsigned short image[kEEPROMWords];
    ASSERT_EQ(m_port->GetDaemonEEPROM(image), 0);  // 'M' is not switched
    image[5] = 0x0123;
    EXPECT_EQ(m_port->SetDaemonEEPROM(image), 0);  // block 2's third attempt is answered
    ASSERT_TRUE(Send("fail ctl:6/0x0e 1"));
    EXPECT_EQ(m_port->SetFormat(1), 0);      // another controller command goes through
    EXPECT_EQ(m_port->SetSCAPFilter(1), 0);  // its second attempt is answered
    ASSERT_TRUE(Send("wait ctl:6 2 1000"));  // every request was logged before this "ok"
    EXPECT_EQ(Outcomes(" d L "), (std::vector<std::string>{"ok 00", "ok 01", "fail 02", "fail 02", "ok 02", "ok 03"}));
    EXPECT_EQ(Outcomes(" c 6 "), (std::vector<std::string>{"fail 0e", "ok 0e"}));
    ASSERT_TRUE(Send("dump deeprom"));
    const std::string words = m_double->WaitFor("state 0 deeprom", seconds(5));
    EXPECT_EQ(words.substr(16, 29), "0066 0066 0799 0066 0066 0123");
}

// Filled by the port's callback while the test waits. The count is atomic so that Play can poll it
// without holding the lock.
struct Received {
    std::mutex lock;
    std::vector<Bytes> packets;
    std::atomic<int> count{0};
};

int Collect(void* user, unsigned char* packet) {
    Received* received = static_cast<Received*>(user);
    std::lock_guard<std::mutex> hold(received->lock);
    // The bytes are copied, so the test does not depend on the packet buffer after the callback
    // returns.
    received->packets.emplace_back(packet, packet + 6);
    // Raised after the packet is stored and under the same lock, so a reader that sees the count
    // and then takes the lock finds the packet.
    ++received->count;
    return 1;
}

// The point as a screen decodes it: status, x, y.
std::vector<int> Decode(const Bytes& packet) {
    // The cast keeps the sign: bytes FA FF make 0xFFFA, which is -6 as int16_t and -3 after the
    // shift. Left as an int it would be 65530 and decode to 32765.
    const int16_t x = static_cast<int16_t>(packet[2] | packet[3] << 8);
    const int16_t y = static_cast<int16_t>(packet[4] | packet[5] << 8);
    return {packet[1], x >> 1, y >> 1};
}

class DoubleTouch : public WithDouble {
protected:
    // Plays one sequence and returns every point that arrived. The "done" line comes over the pipe
    // and the points through the port, so the end of one says nothing about the other and both are
    // waited for. With expected at 0 the second wait ends at once.
    std::vector<std::vector<int>> Play(const std::string& sequence, int expected) {
        {
            std::lock_guard<std::mutex> hold(received.lock);
            received.count = 0;
            received.packets.clear();
        }
        EXPECT_TRUE(Send(sequence));
        m_done = m_double->WaitFor("done touch", seconds(10));
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        while (received.count < expected && std::chrono::steady_clock::now() < until) BusyWait(5);
        std::lock_guard<std::mutex> hold(received.lock);
        std::vector<std::vector<int>> points;
        for (const Bytes& packet : received.packets) points.push_back(Decode(packet));
        return points;
    }
    // TearDown drops the port before the fixture's members are destroyed, so the callback's target
    // outlives the port even when an assertion ends the test early.
    Received received;
    std::string m_done;
};

TEST_F(DoubleTouch, RawPointsAtBranchOneAndProcessedPointsAtBranchTwo) {
    Start({"--interface", "serial"});
    ASSERT_EQ(m_port->RegisterHookCallBack(&received, Collect), 1);
    EXPECT_TRUE(Play("touch down 5 6 2", 0).empty());  // branch 0: nothing for the front end
    EXPECT_EQ(m_done, "done touch 0 0 2");

    unsigned long branch = 1;
    ASSERT_EQ(m_port->SetBranchInfo(&branch), 0);
    EXPECT_EQ(Play("touch pace 1; id 5; down -3 2047 2; move 7 47 2; up", 5),
              (std::vector<std::vector<int>>{
                  {0x95, -3, 2047}, {0x95, -3, 2047}, {0x95, 2, 1047}, {0x95, 7, 47}, {0x94, 7, 47}}));

    branch = 2;
    ASSERT_EQ(m_port->SetBranchInfo(&branch), 0);
    tagrectinfo right = {};
    right.SplitRectMode = 7;  // right half: x = 1023 + x / 2
    ASSERT_EQ(m_port->SetRectInfo(&right), 0);
    EXPECT_EQ(Play("touch id 31; down 100 46; up 2001 2046", 2),
              (std::vector<std::vector<int>>{{0xFD, 1073, 2000}, {0xFC, 2023, 0}}));  // serial: y flipped
    m_port->UnRegisterHookCallBack();
}

// Corners 100 units up and right of the frame: the daemon's mapping is then a shift by -100.
TEST_F(DoubleTouch, AfterSyncTheImageCalibratesProcessedPoints) {
    Start();
    // These words are decimal: 202 and 2045 are each 100 more than 102 and 1945, the 0066 and 0799
    // of the default image.
    ASSERT_TRUE(Send("deeprom 0 202 202 2045 202 202 2045 2045 2045"));
    ASSERT_EQ(m_port->SyncModuleData(), 0);
    unsigned long branch = 2;
    ASSERT_EQ(m_port->SetBranchInfo(&branch), 0);
    ASSERT_EQ(m_port->RegisterHookCallBack(&received, Collect), 1);
    // The shift gives (900, 400) and (1945, 1945); the flip then takes y from 2046, leaving 1646
    // and 101.
    EXPECT_EQ(Play("touch down 1000 500; up 2045 2045", 2),
              (std::vector<std::vector<int>>{{0x81, 900, 1646}, {0x80, 1945, 101}}));  // USB: y flipped
    m_port->UnRegisterHookCallBack();
    tagCalInfo cal = {};
    ASSERT_EQ(m_port->GetCalInfo(&cal), 0);
    // 2045 and 202 are the second pair of the words written above, so the calibration read back
    // comes from the new image.
    EXPECT_EQ(cal.LRX, 2045);
    EXPECT_EQ(cal.LRY, 202);
}

}  // namespace
