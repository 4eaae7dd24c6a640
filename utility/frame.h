// The utility's QObject classes: the dialog, its tabs and widgets, and the clearing worker.
#ifndef TOVINIX_UTILITY_FRAME_H
#define TOVINIX_UTILITY_FRAME_H

#include <QDialog>
#include <QString>
#include <QWidget>

#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "CPort.h"
#include "ShareMem.h"

// ---- dialog, device list, General and About tabs

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class CSettingTab;
class CToolTab;
class CDisplayTab;
class CEdgeTab;
class CMiscTab;

constexpr int kDeviceTextSize = 64;
constexpr int kDeviceSlots = kMaxManagedDevices;

// What the General tab shows of one controller; a free slot holds "Unknown" in all four.
struct tagDeviceSlot {
    char DevicePath[kDeviceTextSize];
    char TypeName[kDeviceTextSize];
    char ModelName[kDeviceTextSize];
    char FWVersion[kDeviceTextSize];
};
static_assert(sizeof(tagDeviceSlot) == 4 * kDeviceTextSize, "four 64-byte texts");

// A port built off the GUI thread, with the texts its controller reported.
struct tagNewPort {
    CPort* port;
    tagDeviceSlot slot;
};

// The used entries of one reading of the manager table, in table order.
struct tagTableScan {
    int count;
    DeviceInfoInShareMem entries[kMaxManagedDevices];
    int indices[kMaxManagedDevices];
};

class CGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit CGeneralTab(QWidget* parent = nullptr);

    // 1 when the daemon rewrote the current controller's settings-file block, else 0.
    int SaveParam();
    void emitAddIcon(int row, const QString& path);
    void emitRemoveIcon(int row);
    void InitDevInfo(int slot);
    // Forgets the port when it is the current one: the dialog is about to delete it.
    void DropPort(CPort* port);

    CPort* m_pPort;
    tagDeviceSlot m_DeviceSlot[kDeviceSlots];
    uint8_t m_DeviceInterface[kDeviceSlots];  // picks the icon of a path of no known kind
    QListWidget* m_pDeviceList;
    QGroupBox* m_pListGroup;
    QGroupBox* m_pInfoGroup;
    QLabel* m_pNodeLabel;
    QLabel* m_pTypeLabel;
    QLabel* m_pModelLabel;
    QLabel* m_pVersionLabel;

signals:
    void addIcon(int row, QString szPath);
    void removeIcon(int row);
    void IconChanged(int row);

public slots:
    void AddDeviceIcon(int row, QString szPath);
    void RemoveDeviceIcon(int row);
    void ChangeDeviceIcon(int row);
    void GetPort(CPort* pPort);

private:
    void ShowSlot(int row);
};

class CAboutTab : public QWidget {
    Q_OBJECT
public:
    explicit CAboutTab(QWidget* parent = nullptr);
    // The daemon's version text, at most the table's 20 bytes of it.
    void GetVersion(const char* version);

    char m_DaemonCaption[40];
    char m_UtilityCaption[40];
    QLabel* m_pDaemonVersionLabel;
    QLabel* m_pUtilityVersionLabel;
};

class CTouch : public QDialog {
    Q_OBJECT
public:
    explicit CTouch(QWidget* parent = nullptr);
    ~CTouch() override;

    // -1 while the dialog may run; else the status the program ends with at once (the daemon
    // warning or the error box was shown while the dialog was being built).
    int ExitStatus() const { return m_ExitStatus; }

    // Device list (GUI thread, except where said).
    int InitGlobalTable();
    int GetDevInfo();
    void AddDevice(const tagNewPort& added);
    // Reads the used entries of the table once (any thread).
    void ScanTable(tagTableScan* scan) const;
    // Index of the first used entry of the scan, or -1.
    int CheckFirstDevPath(const tagTableScan& scan) const;
    // Scan position of the first used entry that no port represents, or -1.
    int FindNewDevPath(const tagTableScan& scan) const;
    // 1 when this port or one after it is the entry's controller.
    int CompareNewShareMemPath(CPort* port, const DeviceInfoInShareMem& entry) const;
    int AddNewDevPort(CPort* head, CPort* port);
    int RemoveDevice();
    // 1 when the port's controller is still among the used entries of the scan.
    int CompareRemovedDevPath(CPort* port, const tagTableScan& scan) const;
    int RemoveDevPort(CPort* predecessor, CPort* port, CPort** removed);
    int RemoveLastDevPort(CPort* head);
    void ReArrangeDevInfo(int index);
    void CheckDeviceType(CPort* port, char* type, char* model);
    // Opens a port for the entry and asks the daemon for its texts (any thread; nobody else
    // sees the port yet).
    tagNewPort BuildPort(const DeviceInfoInShareMem& entry);
    int CheckPortPath(const char* szPath, CPort* pCurrentPort);
    CPort* PortAt(int position) const;
    int PortCount() const;
    void emitClose();

    // A request, screen, worker or modal box that uses a port holds this; ports found gone
    // are deleted only once nothing holds it.
    void BeginPortUse();
    void EndPortUse();

    // Plug-and-play thread: one pass, and its wait (false once it must stop).
    int PnPPass();
    bool WaitPnPPeriod();
    bool DaemonAlive() const;

    CPort* m_pPortHead;
    CPort* m_pPortLast;
    CGeneralTab* m_pGeneralTab;
    CToolTab* m_pToolTab;
    CSettingTab* m_pSettingTab;
    CDisplayTab* m_pDisplayTab;
    CEdgeTab* m_pEdgeTab;
    CMiscTab* m_pMiscTab;
    CAboutTab* m_pAboutTab;
    int m_ShmID;
    ManagerShareMemoryTable* m_pShareTable;
    int m_DeviceCount;
    QPushButton* m_pApplyButton;
    bool m_bModified;
    QTabWidget* m_pTabWidget;
    pthread_t m_PnPThread;

signals:
    void closeProgram();
    void addTabSignal();
    void removeTabSignal();
    void pnpChanged();

public slots:
    void close();
    void ChangePort(int row);
    void applyParam();
    void acceptParam();
    void enableApplyButtom();
    void AddTab();
    void RemoveTab();

private slots:
    void TakePnPChanges();

private:
    void DaemonWarning();
    void FailureBox();
    void HandPortToTabs(CPort* port);
    void DropPortFromTabs(CPort* port);
    std::vector<std::pair<QWidget*, QString>> ControllerTabs() const;
    bool Represented(const DeviceInfoInShareMem& entry) const;
    void StartPnPThread();
    void StopPnPThread();

    int m_ExitStatus;
    bool m_bPnPRunning;
    int m_PortUse;
    bool m_bPnPDeferred;
    // Shared with the plug-and-play thread: the list links, the ports it built and the ports
    // whose controllers it found gone. The GUI thread is the only one that changes the links.
    mutable std::mutex m_ListMutex;
    std::vector<tagNewPort> m_Incoming;
    std::set<CPort*> m_Leaving;
    int m_PortObjects;  // ports that exist, linked or not: never more than ten
    std::mutex m_StopMutex;
    std::condition_variable m_StopCond;
    bool m_bStopPnP;
};

// ---- LCDRange and the device settings tabs

#endif
