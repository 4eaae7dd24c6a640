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
class QKeyEvent;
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

// Requests, screens, workers and modal boxes that hold the ports; the plug-and-play findings
// that wait for them to end.
struct tagPortUse {
    int Count = 0;
    bool bDeferred = false;
};

// Shared with the plug-and-play thread: the ports it built and the ports whose controllers it
// found gone, under the lock that also guards the list links (the GUI thread is the only one
// that changes those).
struct tagPortHandover {
    mutable std::mutex Mutex;
    std::vector<tagNewPort> Incoming;
    std::set<CPort*> Leaving;
    int PortObjects = 0;  // ports that exist, linked or not: never more than ten
};

// The plug-and-play thread's stop request and wait.
struct tagPnPStop {
    std::mutex Mutex;
    std::condition_variable Cond;
    bool bStop = false;
    bool bRunning = false;
};

class CGeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit CGeneralTab(QWidget* parent = nullptr);
    ~CGeneralTab() override;

    // 1 when the daemon rewrote the current controller's settings-file block, else 0.
    int SaveParam();
    void emitAddIcon(int row, const QString& path);
    void emitRemoveIcon(int row);
    void InitDevInfo(int slot);
    // Forgets the port when it is the current one: the dialog is about to delete it.
    void DropPort(CPort* port);

    CPort* m_pPort = nullptr;
    tagDeviceSlot m_DeviceSlot[kDeviceSlots] = {};  // all freed by the constructor
    uint8_t m_DeviceInterface[kDeviceSlots] = {};   // picks the icon of a path of no known kind
    QListWidget* m_pDeviceList = nullptr;
    QGroupBox* m_pListGroup = nullptr;
    QGroupBox* m_pInfoGroup = nullptr;
    QLabel* m_pNodeLabel = nullptr;
    QLabel* m_pTypeLabel = nullptr;
    QLabel* m_pModelLabel = nullptr;
    QLabel* m_pVersionLabel = nullptr;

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

    char m_DaemonCaption[40] = "Daemon Version:";
    char m_UtilityCaption[40] = "Utility Version:";
    QLabel* m_pDaemonVersionLabel = nullptr;
    QLabel* m_pUtilityVersionLabel = nullptr;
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
    void ShowDevice(const tagNewPort& added, int position);
    void DeletePort(CPort* port);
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
    // True once the dialog has ended: the thread sends nothing more.
    bool PnPStopping();
    bool DaemonAlive() const;
    bool StillInTable(const DeviceInfoInShareMem& entry) const;

    CPort* m_pPortHead = nullptr;
    CPort* m_pPortLast = nullptr;
    CGeneralTab* m_pGeneralTab = nullptr;
    CToolTab* m_pToolTab = nullptr;
    CSettingTab* m_pSettingTab = nullptr;
    CDisplayTab* m_pDisplayTab = nullptr;
    CEdgeTab* m_pEdgeTab = nullptr;
    CMiscTab* m_pMiscTab = nullptr;
    CAboutTab* m_pAboutTab = nullptr;
    int m_ShmID = -1;
    ManagerShareMemoryTable* m_pShareTable = nullptr;
    int m_DeviceCount = 0;
    QPushButton* m_pApplyButton = nullptr;
    QPushButton* m_pOKButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    bool m_bModified = false;
    QTabWidget* m_pTabWidget = nullptr;
    pthread_t m_PnPThread = {};

signals:
    void closeProgram();
    void addTabSignal();
    void removeTabSignal();
    void pnpChanged();

public slots:
    void close();
    void ChangePort(int row);
    // Esc, Cancel and the window's close: refused while a clearing runs.
    void reject() override;
    // Every way the dialog ends: the plug-and-play thread stops asking, unfinished entries
    // are dropped.
    void done(int result) override;
    void applyParam();
    void acceptParam();
    void enableApplyButtom();
    void AddTab();
    void RemoveTab();

private slots:
    // The plug-and-play thread's findings: taken over at once, or once no port is in use.
    void PnPChanged();
    // A clearing owns the port's requests: Apply, OK and the controller list wait for its end.
    void ClearingChanged(bool running);

protected:
    // Return ends an entry; it presses no button but the focused one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DaemonWarning();
    void FailureBox();
    void CloseBoxes();
    void RequestPnPStop();
    void HandPortToTabs(CPort* port);
    void DropPortFromTabs(CPort* port);
    std::vector<std::pair<QWidget*, QString>> ControllerTabs() const;
    bool Represented(const DeviceInfoInShareMem& entry) const;
    void StartPnPThread();
    void StopPnPThread();

    // Takes over the findings (ctouch_devices.cpp).
    void TakePnPChanges();
    // Every port, linked or only built, goes with its tabs' hold on it (ctouch_devices.cpp).
    void DeletePorts();

    int m_ExitStatus = -1;
    bool m_bDaemonGone = false;
    tagPortUse m_PortUse;        // ctouch.cpp
    tagPortHandover m_Handover;  // ctouch_devices.cpp and the thread's side in ctouch_pnp.cpp
    tagPnPStop m_PnPStop;        // ctouch_pnp.cpp
};

// ---- LCDRange and the device settings tabs (Setting, Tool, Display, Edge, Misc), Linear,
// ---- CProgressThread

#include <QThread>

#include <atomic>

#include "EEPROMImage.h"
#include "TouchRecords.h"

class CalMap;
class QCheckBox;
class QLCDNumber;
class QLineEdit;
class QPainter;
class QPaintEvent;
class QProgressBar;
class QRadioButton;
class QSlider;

typedef unsigned short BOOL;

// A caption, a four-digit read-out and a slider between "Smaller" and "Larger". Mode 0 steps
// by 1 and shows the value; any other mode steps by 100 and shows it with its last digit 0.
class LCDRange : public QWidget {
    Q_OBJECT
public:
    LCDRange(const QString& text, int mode, QWidget* parent = nullptr);
    int value() const;

public slots:
    void setValue(int value);
    void setSingleStep(int step);
    void setPageStep(int step);
    void setRange(int minValue, int maxValue);
    void decValue();
    void incValue();
    void decHundred();
    void incHundred();
    void myDisplay(int value);
    void emitChangeValue();

signals:
    void ChangeValue();

private:
    void StepBy(int delta);

    // The slider's own range until the first setRange: the buttons never act on unset bounds.
    int32_t m_Minimum = 0;
    int32_t m_Maximum = 9999;
    QLCDNumber* m_pLCD = nullptr;
    QSlider* m_pSlider = nullptr;
};

// What the Setting, Edge, Misc and Display tabs share: the selected controller's port (not
// owned), the loading flag that keeps loads from looking like user edits, and the change signal.
class CDeviceTab : public QWidget {
    Q_OBJECT
public:
    explicit CDeviceTab(QWidget* parent = nullptr);
    // The dialog is about to delete this port: forget it if it is ours.
    void DropPort(CPort* pPort);
    CPort* Port() const { return m_pPort; }

public slots:
    void emitChangeValue();

signals:
    void ChangeValue();

protected:
    // SaveParam's result (1 or 0) with its debug line.
    static int SaveOutcome(bool ok, const char* okLine, const char* failLine);

    CPort* m_pPort = nullptr;
    uint8_t m_bLoading = 0;
};

class CSettingTab : public CDeviceTab {
    Q_OBJECT
public:
    explicit CSettingTab(QWidget* parent = nullptr);
    int SaveParam();
    void ShowHoldData();
    void ShowRightClickData();

public slots:
    void GetPort(CPort* pPort);
    void InitSettingInfo();
    void changeHoldFunction();
    void changeRightClickFunction();

private:
    tagHoldInfo m_HoldInfo = {};
    tagRightClick m_ClickInfo = {};
    // A record is sent only when it came from the current port.
    bool m_bHoldLoaded = false;
    bool m_bClickLoaded = false;
    QGroupBox* m_pFunctionGroup = nullptr;
    QGroupBox* m_pHoldGroup = nullptr;
    QCheckBox* m_pHoldCheck = nullptr;
    LCDRange* m_pHoldRange = nullptr;
    QGroupBox* m_pClickGroup = nullptr;
    QCheckBox* m_pClickCheck = nullptr;
    LCDRange* m_pClickRange = nullptr;
    LCDRange* m_pClickTime = nullptr;
};

LCDRange* createCustomizedLCD(const QString& text, int16_t mode);

class CEdgeTab : public CDeviceTab {
    Q_OBJECT
public:
    explicit CEdgeTab(QWidget* parent = nullptr);
    int SaveParam();
    void ShowEdgeData();

public slots:
    void GetPort(CPort* pPort);
    void InitEdgeInfo();
    void changeEdgeFunction();

private:
    tagEdgeInfo m_EdgeInfo = {};
    bool m_bEdgeLoaded = false;
    QGroupBox* m_pParameterGroup = nullptr;
    LCDRange* m_pTop = nullptr;
    LCDRange* m_pBottom = nullptr;
    LCDRange* m_pLeft = nullptr;
    LCDRange* m_pRight = nullptr;
    QGroupBox* m_pFunctionGroup = nullptr;
    QCheckBox* m_pEdgeCheck = nullptr;
    QPushButton* m_pDefaultButton = nullptr;
};

class CMiscTab : public CDeviceTab {
    Q_OBJECT
public:
    explicit CMiscTab(QWidget* parent = nullptr);
    int SaveParam();
    void ShowBeepData();
    void changeMouseModeFunction();

public slots:
    void GetPort(CPort* pPort);
    void InitMiscInfo();
    void changeBeepFunction();
    void switchMouseMode();

private:
    tagBeepInfo m_BeepInfo = {};
    int32_t iMouseMode = 0;
    bool m_bBeepLoaded = false;
    bool m_bModeLoaded = false;
    QGroupBox* m_pFunctionGroup = nullptr;
    QCheckBox* m_pSystemBeep = nullptr;
    QCheckBox* m_pSoundCard = nullptr;
    QCheckBox* m_pBeepTouch = nullptr;
    QCheckBox* m_pBeepRelease = nullptr;
    QGroupBox* m_pBeepGroup = nullptr;
    LCDRange* m_pFrequency = nullptr;
    LCDRange* m_pDuration = nullptr;
    QGroupBox* m_pModeGroup = nullptr;
    QLabel* m_pModeCaption = nullptr;
};

class CDisplayTab : public CDeviceTab {
    Q_OBJECT
public:
    explicit CDisplayTab(QWidget* parent = nullptr);
    ~CDisplayTab() override;
    // 1 saved, 0 the request failed, -1 the rectangle was refused (the user has been told).
    int SaveParam();
    void ShowDisplayData();
    // The dialog ends: an entry not yet finished is dropped without a check.
    void DiscardEntries();
    QRadioButton* creatCustomizedRadio(const QString& text, const QString& iconPath);
    QLineEdit* creatCustomizedEdit();

public slots:
    void GetPort(CPort* pPort);
    void InitDisplayInfo();
    void changeDisplayMode();
    void changeLeftValue();
    void changeRightValue();
    void changeTopValue();
    void changeBottomValue();

private:
    void ChangeEdgeValue(QLineEdit* edit, int32_t* field);
    void Warn(const QString& text);

    tagrectinfo m_RectInfo = {};
    bool m_bRectLoaded = false;
    // Set while a warning box is open: the edit's focus loss to the box must not warn again.
    bool m_bWarning = false;
    QGroupBox* m_pModeGroup = nullptr;
    QRadioButton* m_pModeButton[10] = {};  // indexed by SplitRectMode
    QGroupBox* m_pAreaGroup = nullptr;
    QLabel* m_pResolution = nullptr;
    QLineEdit* m_pTopEdit = nullptr;
    QLineEdit* m_pBottomEdit = nullptr;
    QLineEdit* m_pLeftEdit = nullptr;
    QLineEdit* m_pRightEdit = nullptr;
};

// The linearization drawn as the measured 5 x 5 grid (yellow) over the ideal one (white).
class Linear : public QWidget {
    Q_OBJECT
public:
    explicit Linear(QWidget* parent = nullptr);
    void UpdateCurve();

    CPort* m_pPort = nullptr;
    tagLinzDelta m_Delta[kLinzPoints] = {};
    uint16_t m_EEPROM[kEEPROMWords] = {};  // nothing read yet: all deltas 0
    QPainter* m_pPainter = nullptr;

public slots:
    void drawGrid(QPainter* paint, BOOL bDefault = 1);
    void GetPort(CPort* pPort);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Rewrites the daemon's EEPROM image without the linearization, then synchronises.
class CProgressThread : public QThread {
    Q_OBJECT
public:
    CProgressThread(CPort* port, QObject* parent = nullptr);
    // Returns once run() has returned: then the object may be deleted.
    void WaitFinished();

    CPort* m_pPort = nullptr;

signals:
    void moveProgress(int);

protected:
    void run() override;

private:
    void RunSteps();
    // Set as run()'s last act; read after wait(), it orders run()'s work before the delete in
    // a way the thread checker sees (Qt's own wait is not instrumented).
    std::atomic<bool> m_bRunDone{false};
};

class CToolTab : public QWidget {
    Q_OBJECT
public:
    explicit CToolTab(QWidget* parent = nullptr);
    ~CToolTab() override;
    // 1 when a clearing was started, 0 without a port or while one runs.
    int clearParam();
    bool IsClearing() const { return m_pProgressThread != nullptr; }
    void DropPort(CPort* pPort);
    // Waits for a running worker and removes it and its bar, without the calibration that
    // follows a clearing: the dialog is going.
    void FinishClearing();

    CalMap* m_pCal = nullptr;
    CPort* m_pPort = nullptr;
    Linear* m_pLinear = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QPushButton* m_p4PtsButton = nullptr;
    QPushButton* m_pLinzButton = nullptr;
    QPushButton* m_pClearButton = nullptr;
    QPushButton* m_pDrawButton = nullptr;
    QGroupBox* m_pFunctionGroup = nullptr;
    QGroupBox* m_pCurveGroup = nullptr;
    CProgressThread* m_pProgressThread = nullptr;

public slots:
    void do4pcal();
    void doLinz();
    void doClear();
    void doDraw();
    void GetPort(CPort* pPort);
    void updateProgress(int cnt);

signals:
    // A clearing started (true) or ended: the dialog keeps Apply, OK and the controller list
    // off meanwhile, since the worker owns the port's requests until it ends.
    void clearingChanged(bool running);

private:
    void EnableTools();
    void EndClearing();
};

#endif
