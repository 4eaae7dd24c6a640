// A port on the controller that the daemon double serves. The double's manager key is fixed,
// so every test program that uses it runs in its own IPC namespace.
#ifndef TOVINIX_TESTS_CLIENT_DOUBLEFIXTURE_H
#define TOVINIX_TESTS_CLIENT_DOUBLEFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CPort.h"
#include "DoubleProcess.h"
#include "Hex.h"
#include "ManagerTable.h"

class WithDouble : public ::testing::Test {
protected:
    void TearDown() override { Stop(); }

    void Start(const std::vector<std::string>& args = {}) {
        Stop();
        m_double.reset(new DoubleProcess(args));
        ASSERT_TRUE(m_double->ready());
        int shmId = -1;
        m_table = AttachManagerTable(&shmId);
        ASSERT_NE(m_table, nullptr);
        DeviceInfoInShareMem entries[kMaxManagedDevices];
        ASSERT_EQ(CopyUsedDeviceEntries(m_table, entries, nullptr, kMaxManagedDevices), 1);
        m_port.reset(new CPort(entries[0]));
        ASSERT_NE(m_port->m_pUser2DaemonFifo, nullptr);
        ASSERT_NE(m_port->m_pDaemon2UserFifo, nullptr);
    }
    void Stop() {
        m_port.reset();
        if (m_table) DetachManagerTable(m_table);
        m_table = nullptr;
        m_double.reset();
    }
    bool Send(const std::string& line) { return m_double->Send(line); }
    Bytes NextRx() {
        Bytes bytes;
        EXPECT_TRUE(m_double->NextRx(&bytes, std::chrono::seconds(10)));
        return bytes;
    }

    std::unique_ptr<DoubleProcess> m_double;
    ManagerShareMemoryTable* m_table = nullptr;
    std::unique_ptr<CPort> m_port;
};

#endif
