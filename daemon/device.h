// The daemon's object for one controller and the controller's own thread: set-up, receive loop
// and port handling. The virtual input devices are in deviceLinux.cpp.
#ifndef TOVINIX_DAEMON_DEVICE_H
#define TOVINIX_DAEMON_DEVICE_H

#include <linux/input.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <mutex>

#include "DaemonParam.h"
#include "DeviceLimits.h"
#include "EEPROMImage.h"
#include "FirstContact.h"
#include "PortFifo.h"
#include "ReplyAssembly.h"
#include "ReportDecoder.h"
#include "SerialFramer.h"
#include "ShareMem.h"
#include "SlotWriter.h"
#include "TouchRecords.h"
#include "deviceCmd.h"
#include "deviceHook.h"
#include "deviceLinux.h"
#include "deviceShm.h"
#include "rotation.h"
#include "storage.h"

class CReceiveSink;
struct hidraw_report_descriptor;
struct termios;
struct tagSavedPort;
struct tagWriterState;
struct tagWriterSettings;

constexpr uint8_t kDevInterfaceNone = 0xFF;
constexpr char kUnreachable[] = "UNREACHABLE";

// The settings-file search: the number of the last "[Device_No.%d]" block seen, and the byte
// places of this controller's block when it was last read.
struct tagIniBlock {
    int8_t LastBlockNo = -1;
    int32_t BlockStart = 0;
    int32_t BlockEnd = 0;
};

// What the scan knew about the controller when it made the object; the object keeps its copy
// because the next scan overwrites the parameter block's fields.
struct tagDeviceStart {
    uint8_t ProbeIapType;
    int32_t DeviceBaudRate;
    uint8_t GenericDeviceName;
};

// The controller's own thread (device.cpp): its handle, whether it was created and not yet
// joined, the stop request, and how far the thread got.
struct tagDeviceThread {
    pthread_t Handle = {};
    uint8_t bRunning = 0;
    std::atomic<bool> bStop{false};
    std::atomic<bool> bEnded{false};
    std::atomic<bool> bOpenTried{false};  // the port was tried, or the thread ended or was never made
};

// Asks for a device object without the controller's thread. It counts as one whose thread has
// ended, or, with bRunning, as one whose thread is set up and reading until whoever plays the
// thread ends it (EndThreadAndAskForCheck).
struct tagNoThread {
    bool bRunning = false;
};
constexpr tagNoThread kNoThread{};

class CDeviceObject {
public:
    CDeviceObject(const char* path, tagDaemonParam* param, const tagDeviceStart& start);
    // The object as the constructor above leaves it, but no thread starts (nor ever runs its
    // set-up): for tests and tools that drive the object's own paths.
    CDeviceObject(const char* path, tagDaemonParam* param, const tagDeviceStart& start, tagNoThread thread);
    ~CDeviceObject();
    CDeviceObject(const CDeviceObject&) = delete;
    CDeviceObject& operator=(const CDeviceObject&) = delete;

    // Thread.
    static void* ThreadRoutine(void* object);
    int DevSetup();
    void DevRxLoop();
    int StopReadThread();
    static void StopThreadHandler(int signo);
    void RegisterSignal();
    bool ThreadEnded() const { return m_DeviceThread.bEnded.load(std::memory_order_acquire); }
    bool OpenTried() const { return m_DeviceThread.bOpenTried.load(std::memory_order_acquire); }
    // The thread's last step: marks it ended and, unless it was stopped, asks the main thread
    // for a removal check (SIGUSR2).
    void EndThreadAndAskForCheck();

    // Set-up steps.
    int InitMember();
    void GetInterface();
    int OpenConnection();
    void InitDeviceParam();
    void InitDefaults();

    // Port.
    void CloseDevicePort();
    void DevCleanPortData();
    int SetTTYBaud(int fd, int baud, bool set);
    static int SetTTYBaud(int fd, int baud, termios* saved);  // sets; also for the serial probe
    static void shiftUSBHdr(uint8_t* image);
    static uint64_t GetTimeInMillis();
    int ReceivePortData();  // -1 when the node has gone

    // Virtual input devices (deviceLinux.cpp).
    int DevSetMUinput();
    int DevSetSUinput();
    void CloseUInput();
    void ReportPoint(tagPointInfo* point);
    void DispatchReportWriter(tagPointInfo* point);
    void SendSingleMouseEvent(tagPointInfo* point);
    void SendSingleClickTouch(tagPointInfo* point);
    void SendSingleClickRelease(tagPointInfo* point);
    void SendMultiSlotEvent(tagPointInfo* point);
    void SendMouseButtonEvent(int button, int state, int x, int y);
    void SendRightClickEvent(int x, int y);
    void SendMouseMoveEvent();
    void SendLastUpEvent();
    void SetEventSink(CEventSink* sink) { m_pEventSink = sink; }

    const char* DevicePath() const { return m_DevicePath; }

    // Touch beep (beep.cpp) and screen-rotation tracking (rotation.cpp).
    void PlayBeep(uint8_t devices);
    void SystemBeep();
    void AlsaBeep();
    void DevXInit();
    void MonitorRotationEvent();
    void DevXClose();
    void SetOrientationByRotation();
    void EndLostDisplay();

    // Replies and commands.
    tagHookState m_Hooks;            // hooks, command and reply buffers, timed-wait counts (deviceHook.cpp)
    tagDescriptorInfo m_Descriptor;  // what the report descriptor declares (deviceCmd.cpp)
    tagControllerInfo m_Controller;  // names, IAP type and series code (deviceCmd.cpp)
    int32_t m_PortBaudRate = 0;
    std::mutex m_DeviceMutex;
    std::condition_variable m_ReplyCond;

    tagDaemonParam* m_pParam;
    char m_DevicePath[kDevicePathSize] = {};
    int32_t m_Port_fd = -1;

    tagVirtualDevices m_Uinput;  // the virtual input devices (deviceLinux.cpp)

    BranchValue m_BranchValue = kBranchDevices;
    tagEEPROMImage m_EEPROM = {};
    uint8_t m_ScreenNo = 0;

    // Point pipeline state.
    tagContactRecords m_Contacts;         // each contact as sent and as the slot writer holds it (ReportWriter.cpp)
    tagFirstContact m_FirstContact = {};  // the detectors and the hold filter (pipeline.cpp)

    CDeviceObject* m_pNext = nullptr;

    // Settings-file block and parameter file.
    tagIniBlock m_IniBlock;         // the settings-file search and block (deviceIni.cpp)
    tagParamFileState m_ParamFile;  // device figure, parameter file and its kept blocks (deviceIni.cpp, storage.cpp)
    char Physical_Address[kDeviceTextSize] = {};

    // Settings.
    uint8_t SupportPoints = 5;
    uint8_t ReportMode = kReportTouch;
    int32_t Orientation = 0;
    int32_t Direction = 0;
    uint8_t DetectRotation = 0;
    tagBeepInfo m_BeepInfo = {};
    tagRightClick m_RightClick = {};
    tagEdgeInfo m_EdgeInfo = {};
    tagHoldInfo m_HoldInfo = {};
    tagrectinfo m_RectInfo = {};
    uint8_t m_CmdHeader = 0;
    uint8_t m_bCalibValid = 0;

    // Receive side.
    int32_t NumsofContacts = 0;
    int32_t m_ContactsHandedOn = 0;
    int32_t CurIndex = 0;
    int32_t RealLen = 0;
    int32_t m_bLongReply = 0;
    uint8_t DevInterface = kDevInterfaceNone;

    // Calibration.
    tagCalInfo m_CalInfo = {};
    tagLinzInfo m_LinzInfo = {};
    int16_t m_LinzEnable = 0;

    // Front-end access.
    DeviceInfoInShareMem m_DeviceInfo = {};
    int8_t m_ShmIndex = -1;  // manager entry this device was entered at

    tagRotationState m_Rotation;  // screen rotation (rotation.cpp)

    uint8_t LastUpdateID = 0;  // contact id last handed to the multi-touch writer
    tagDeviceStart m_Start;

    // Settings-file block, parameter file and calibration source (deviceIni.cpp, storage.cpp).
    void DevIniRoutine();
    void IniDevGenerateFile();
    void IniDevParamPhys(FILE* file);
    int IniDevParamAddPhys(FILE* file, long place);
    int IniDevParamAddBlock(int start, int end);
    bool WriteInDeviceBlock(FILE* file);
    void IniDevParamRead();
    void IniDevParamShow();
    int WriteINIfile();
    void DevGetCalib();
    // Where the files are, and what reads the controller's EEPROM: the product's own unless a
    // test puts others in.
    const tagStoragePaths* m_pStoragePaths = &kStoragePaths;
    int (*m_pEEPROMReader)(CDeviceObject* device, unsigned short* image) = nullptr;

    // Front-end rings, packet assembly and the orphaned-branch fallback (deviceShm.cpp).
    void DevCreateDeviceShm();
    void ReleaseDeviceSharedMemory();
    int ReadDataFromAppShm();
    int WriteAppShmHead(const void* data, int count, int following);  // room for following too
    void CheckBranchOwner();
    bool CreateRing(int key, int32_t& id, void*& addr, tagRingSide& side, const char* idFailure,
                    const char* addrFailure, bool addrFailureIsError);
    void PassPointToAP(CDeviceObject* device, tagPointInfo* point);
    tagDeviceRings m_Rings;

    // Point pipeline (pipeline.cpp); ProcessCalib and ProcessPoint are declared with the decoder.
    void DoCalibration(tagPointInfo* point);
    void AdjustPoint(tagPointInfo* point);
    void CorrectDirection(int32_t* x, int32_t* y);
    void CorrectOrientation(int32_t* x, int32_t* y);
    void ConvertDisplay(int32_t* x, int32_t* y);
    void TriggerMouseMove(tagPointInfo* point);
    uint16_t RightClickPoint(tagPointInfo* point);
    uint16_t HoldPoint(tagPointInfo* point);
    // The detectors' and the packet assembly's clock (milliseconds, monotonic); a test sets its own.
    void SetPipelineClock(uint64_t (*clock)()) { m_pPipelineClock = clock; }
    uint64_t (*m_pPipelineClock)() = &CDeviceObject::GetTimeInMillis;
    // The touch beep (beep.cpp).
    void SendBeepSound(tagPointInfo* point);

    // Controller framing, replies, hooks and the command set (devicePort.cpp, deviceHook.cpp,
    // deviceCmd.cpp).
    void ParseUSBPacket(uint8_t* data, int count);
    void ParseRS232Packet(const uint8_t* data, int count);
    void ParseCmdPacket(const uint8_t* data, int count);
    int MergeCommandPacket(const uint8_t* data, int count);
    int CheckSignalHookCmd(int16_t unused, int16_t command, int16_t subCommand);
    int CheckSelfHookCmd(int16_t unused, int16_t command, int16_t subCommand);
    void ParsePointPacket(const uint8_t* data, int count);
    void RegisSigHookCmd(int16_t command, int16_t subCommand);
    void RegisSelfHookCmd(int16_t command, int16_t subCommand);
    void UnRegisSigHookCmd(int16_t command, int16_t subCommand);
    void UnRegisSelfHookCmd(int16_t command, int16_t subCommand);
    void WrRdPort(const uint8_t* command, int length);
    int pthread_timedwait(int seconds, int millis);
    void pthread_signal();
    void DevGetDescriptorInfo();
    void ScanDescriptor(const hidraw_report_descriptor& descriptor);  // flags and shifts
    static int GetResolShift(int position, const hidraw_report_descriptor& descriptor);
    void DevGetControllerInfo();
    int GetFWVersion(char* text);
    int GetModelName(char* text);
    int GetTypeName(char* text);
    static int AllocateSeries(const char* model, const char* type);
    int GetEEPROMData(unsigned char index, unsigned short* word);
    int GetEEPROM(unsigned short* image);
    int GetRCLKFormat(unsigned char* reportId, unsigned char* control, unsigned char* count);
    int SetRCLKFormat(unsigned char reportId, unsigned char control, unsigned char count);
    int SetFeature();
    int SetLoopback();
    int DevGetIAPType();
    int DisableRCLKFunction();
    void DevQueryController();      // descriptor scan, IAP query, controller information
    void DevSwitchOffRightClick();  // set feature or the right-click switch-off
    // Where the decoder hands contacts and replies: the point pipeline (pipeline.cpp) and the
    // daemon-to-application ring (deviceShm.cpp).
    void ProcessCalib(tagPointInfo* point);
    void ProcessPoint(tagPointInfo* point);
    int WriteDataToAppShm(const void* data, int count);
    // Where decoded contacts and unhooked replies go; null: the pipeline and the ring.
    void SetReceiveSink(CReceiveSink* sink) { m_pReceiveSink = sink; }
    CReceiveSink* m_pReceiveSink = nullptr;

private:
    int BuildCommand(const uint8_t* frame, int size);
    int SelfHookedExchange(const uint8_t* frame, int size, int16_t reply, int16_t subCommand, uint32_t bit,
                           const char* shortLeave);
    int GetText(uint8_t command, char* text, const char* name);
    int TimedWaitLocked(std::unique_lock<std::mutex>& lock, int seconds, int millis);
    CReceiveSink& ReceiveSink();
    tagDecoderSettings DecoderSettings() const;

    tagSerialFramer m_Serial = {};  // the serial byte framing (devicePort.cpp)
    // Where decoded contacts and unhooked replies go when no test sink is set.
    class CPipelineSink : public CReceiveSink {
    public:
        explicit CPipelineSink(CDeviceObject& device) : m_Device(device) {}
        void Calib(tagPointInfo* point) override { m_Device.ProcessCalib(point); }
        void Point(tagPointInfo* point) override { m_Device.ProcessPoint(point); }
        void ToApp(const uint8_t* data, int count) override { m_Device.WriteDataToAppShm(data, count); }

    private:
        CDeviceObject& m_Device;
    };
    CPipelineSink m_PipelineSink{*this};
    // What the first-contact detectors make the virtual devices do.
    class CDeviceDetectorSink : public CDetectorSink {
    public:
        explicit CDeviceDetectorSink(CDeviceObject& device) : m_Device(device) {}
        void MoveNudge() override { m_Device.SendMouseMoveEvent(); }
        void RightClick(int32_t x, int32_t y) override { m_Device.SendRightClickEvent(x, y); }

    private:
        CDeviceObject& m_Device;
    };
    CDeviceDetectorSink m_DetectorSink{*this};

private:
    void SetBackControllerCommands();  // the orphaned-branch fallback's (deviceShm.cpp)
    void WriteSetBack(const uint8_t* command, int count, const char* what);
    bool StopRequested() const { return m_DeviceThread.bStop.load(std::memory_order_acquire); }
    tagWriterState WriterState();  // the writers' records, handles and batch (pipeline.cpp)
    tagWriterSettings WriterSettings() const;
    int OpenUinput();
    int CreateUinputDevice(int fd, uint16_t product, const char* kind);
    bool ConfigureCommonAxes(int fd);
    bool ConfigureSingleDevice(int fd);
    bool ConfigureMultiDevice(int fd);
    bool SetAxis(int fd, int code, int32_t max);
    bool SetKeys(int fd, std::initializer_list<int> keys);

    tagDeviceThread m_DeviceThread;
    std::unique_ptr<tagSavedPort> m_pSavedPort;  // the serial port's settings before SetTTYBaud set them
    CUinputSink m_UinputSink;                    // this controller's own, so that its short writes are its own
    CEventSink* m_pEventSink;
    tagEventBatch m_Batch = {};  // the report being gathered (deviceLinux.cpp)
};

#endif
