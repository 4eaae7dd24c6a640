// Two threads asking one port at once (the dialog and a worker): each request keeps its own
// packet and its own reply.
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "CPort.h"
#include "DoubleProcess.h"
#include "ManagerTable.h"

// Starts a daemon double with one device whose firmware, model and type strings differ, then lets
// two threads and the test's own thread query one shared CPort, 60 times each. A reply delivered
// to the wrong caller differs from the expected string and raises the atomic counter, which is
// checked after both joins.
TEST(RequestLock, ConcurrentRequestsKeepTheirReplies) {
    DoubleProcess daemon({"--quiet", "--empty", "--add", "0 /dev/hidraw0 dfw=FW-1.23 dmodel=MODEL-XY dtype=TYPE-Q"});
    ASSERT_TRUE(daemon.ready());
    int shmId = -1;
    ManagerShareMemoryTable* table = AttachManagerTable(&shmId);
    ASSERT_NE(table, nullptr);
    DeviceInfoInShareMem entry;
    ASSERT_EQ(CopyUsedDeviceEntries(table, &entry, nullptr, 1), 1);
    std::unique_ptr<CPort> port(new CPort(entry));

    constexpr int kRounds = 60;
    std::atomic<int> wrong(0);
    auto ask = [&](int (CPort::*request)(char*, int), const std::string& expected) {
        for (int i = 0; i < kRounds; ++i) {
            // Cleared each round, so a request that writes nothing counts as wrong instead of
            // matching the previous reply.
            char text[64] = {};
            (port.get()->*request)(text, sizeof text);
            if (expected != text) ++wrong;
        }
    };
    std::thread models(ask, &CPort::GetDaemonModelName, "MODEL-XY");
    std::thread types(ask, &CPort::GetDaemonTypeName, "TYPE-Q");
    ask(&CPort::GetDaemonFWVersion, "FW-1.23");
    models.join();
    types.join();
    EXPECT_EQ(wrong, 0);
    port.reset();
    DetachManagerTable(table);
}
