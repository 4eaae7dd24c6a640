// The plug-and-play thread: every period it checks that the daemon still runs and compares
// the table's used entries with the ports. It builds the ports of new controllers itself
// (their first requests would stall the GUI) and posts its findings to the GUI thread.
#include <sched.h>

#include <chrono>
#include <csignal>
#include <cstring>

#include "FrontDebug.h"
#include "ManagerTable.h"
#include "ctouch.h"
#include "frame.h"

int PnPPeriodMs = 3000;

// The thread leaves its loop by its stop flag; the signal only interrupts.
void sigmainhand(int) {}

bool CTouch::WaitPnPPeriod() {
    std::unique_lock<std::mutex> hold(m_PnPStop.Mutex);
    m_PnPStop.Cond.wait_for(hold, std::chrono::milliseconds(PnPPeriodMs), [this] { return m_PnPStop.bStop; });
    return !m_PnPStop.bStop;
}

bool CTouch::PnPStopping() {
    std::lock_guard<std::mutex> hold(m_PnPStop.Mutex);
    return m_PnPStop.bStop;
}

bool CTouch::DaemonAlive() const {
    const volatile ManagerShareMemoryTable* table = m_pShareTable;
    return CheckDaemonPID(table->DaemonPID, table->CheckWord) == 1;
}

int CTouch::PnPPass() {
    tagTableScan scan;
    ScanTable(&scan);
    int changed = 0;
    {
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        auto follow = [&](CPort* port) {
            if (CompareRemovedDevPath(port, scan)) {
                m_Handover.Leaving.erase(port);  // back again before the GUI took it away
            } else if (m_Handover.Leaving.insert(port).second) {
                changed = 1;
            }
        };
        for (CPort* port = m_pPortHead; port; port = port->m_pNext) follow(port);
        for (const tagNewPort& added : m_Handover.Incoming) follow(added.port);
    }
    for (;;) {
        DeviceInfoInShareMem entry;
        {
            std::lock_guard<std::mutex> hold(m_Handover.Mutex);
            if (m_Handover.PortObjects >= kMaxManagedDevices) break;
            const int k = FindNewDevPath(scan);
            if (k < 0) break;
            entry = scan.entries[k];
        }
        if (PnPStopping()) break;
        // A controller that left while the ones before it were asked for their texts would
        // only cost its requests' timeouts.
        if (!StillInTable(entry)) {
            ScanTable(&scan);
            continue;
        }
        const tagNewPort added = BuildPort(entry);
        std::lock_guard<std::mutex> hold(m_Handover.Mutex);
        m_Handover.Incoming.push_back(added);
        changed = 1;
    }
    if (changed) {
        int count = 0;
        {
            std::lock_guard<std::mutex> hold(m_Handover.Mutex);
            count = m_Handover.PortObjects - static_cast<int>(m_Handover.Leaving.size());
        }
        FRONTLOG(DBG_DEV, "<PnP> Current Device: %d", count);
        emit pnpChanged();
    }
    return changed;
}

bool CTouch::StillInTable(const DeviceInfoInShareMem& entry) const {
    tagTableScan now;
    ScanTable(&now);
    for (int k = 0; k < now.count; ++k) {
        if (SameController(now.entries[k], entry)) return true;
    }
    return false;
}

int IsDevicePnP(CTouch* dialog) { return dialog->PnPPass(); }

void* PnPThreadRoutine(void* arg) {
    CTouch* dialog = static_cast<CTouch*>(arg);
    FRONTLOG(DBG_DEV, "<PnP> PnPThreadRoutine is running.");
    while (dialog->WaitPnPPeriod()) {
        if (!dialog->DaemonAlive()) {
            dialog->emitClose();
            break;
        }
        IsDevicePnP(dialog);
    }
    FRONTLOG(DBG_DEV, "<PnP> ThreadRoutine is not running");
    return nullptr;
}

void CTouch::StartPnPThread() {
    // Installed before the thread runs, so that the stop's signal never meets the default.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = sigmainhand;
    sigemptyset(&action.sa_mask);
    const int installed = sigaction(SIGALRM, &action, nullptr);
    FRONTLOG(DBG_DEV, "<PnP> Set up the alarm handler for the process with ret=%d", installed);
    if (pthread_create(&m_PnPThread, nullptr, PnPThreadRoutine, this) != 0) {
        FRONTLOG(DBG_DEV, "<CTouch>(E) StartThread Fail");
        close();
        return;
    }
    m_PnPStop.bRunning = true;
    FRONTLOG(DBG_DEV, "<CTouch> CTouch::StartThread Ok");
    sched_yield();
    FRONTLOG(DBG_DEV, "<CTouch> Thread create %p", reinterpret_cast<void*>(m_PnPThread));
}

void CTouch::RequestPnPStop() {
    {
        std::lock_guard<std::mutex> hold(m_PnPStop.Mutex);
        m_PnPStop.bStop = true;
    }
    m_PnPStop.Cond.notify_all();
}

void CTouch::StopPnPThread() {
    if (!m_PnPStop.bRunning) return;
    RequestPnPStop();
    sched_yield();
    const int sent = pthread_kill(m_PnPThread, SIGALRM);
    FRONTLOG(DBG_DEV, "<CTouch> Call pthread_kill with ret=%d", sent);
    pthread_join(m_PnPThread, nullptr);
    m_PnPStop.bRunning = false;
}
