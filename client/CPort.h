// A front end's channel to the daemon for one controller: the controller's two rings, the
// receive thread that frames what the daemon sends back, and the request calls.
#ifndef TOVINIX_CLIENT_CPORT_H
#define TOVINIX_CLIENT_CPORT_H

#include <atomic>
#include <cstdint>

#include <pthread.h>

#include "EEPROMImage.h"
#include "PortFifo.h"
#include "ShareMem.h"
#include "TouchRecords.h"

constexpr int kPortBufferSize = 128;
constexpr int kMaxHookCmd = 32;
constexpr int kRxPollMs = 5;           // the receive thread's pause between passes
constexpr int kMaxFrameLength = 125;   // largest length byte: the frame and its zero fit 128
constexpr int kPointPacketLength = 4;  // bytes after the length byte of a point packet
constexpr int kRequestAttempts = 3;
constexpr int kPurgeOnOpen = kFifoDataSize;

// A frame whose command (byte 2) and sub-command (byte 3, -1 any) match goes to the callback.
struct tagHookCmd {
    uint8_t used;
    int16_t command;
    int16_t subCommand;
};

struct tagRequestSpec;

typedef int (*PortCallback)(void* userData, unsigned char* packet);

// Framing and merge state of the receive thread; carried from one pass to the next.
struct tagRxState {
    unsigned char frame[kPortBufferSize];
    int inFrame;
    int expectedLength;
    int byteCount;
    int mergeIndex;
    int mergeTotal;
    int merging;
};

// What a reply must hold to be taken: byte values at positions, and a least length byte.
struct tagReplyTest {
    int checks;
    uint8_t at[6];
    uint8_t value[6];
    int minLength;  // byte 1 at least this (0: any)
};

class CPort {
public:
    // Held for one whole request, from its packet to the copy of its reply, so that requests
    // of two threads on one port never mix packets or replies. Recursive: a caller may hold it
    // across several requests that belong together.
    class RequestLock {
    public:
        explicit RequestLock(CPort* port) : m_port(port) { pthread_mutex_lock(&m_port->m_RequestMutex); }
        ~RequestLock() { pthread_mutex_unlock(&m_port->m_RequestMutex); }
        RequestLock(const RequestLock&) = delete;
        RequestLock& operator=(const RequestLock&) = delete;

    private:
        CPort* m_port;
    };

    explicit CPort(DeviceInfoInShareMem entry);
    virtual ~CPort();
    CPort(const CPort&) = delete;
    CPort& operator=(const CPort&) = delete;

    void Open();
    void Close();
    virtual int Write(unsigned char* data, int length);
    virtual int Read(unsigned char* data, int count);
    int StartReadThread();
    int StopReadThread();
    // Waits for the next reply frame, at most seconds + milliseconds (+1 ms); 0 or ETIMEDOUT.
    int pthread_timedwait(int seconds, int milliseconds);
    // Hands the frame now in m_RxBuf to a waiting or coming request.
    void pthread_signal(int length);
    // Ends the request under way at once and refuses new ones (ECANCELED) until called with
    // false: a run being abandoned does not wait out a daemon that does not answer.
    void CancelRequests(bool cancel);

    // Framing and routing.
    int RegisterHookCallBack(void* userData, PortCallback callback);
    // Waits for a running callback to return: do not call it while holding a lock that the
    // callback takes.
    int UnRegisterHookCallBack();
    int RegisterHookCommand(short command, short subCommand);
    int UnregisterHookCommand(short command, short subCommand);
    int ClearHookCommand();
    int CheckHookCmd(short length, short command, short subCommand);
    void HandleCallback();
    int MergeCommandPacket(unsigned char* frame, int* mergeIndex, int* mergeTotal, int length, int* merging);
    int ParseInputAndDispatch(unsigned char* frame, int capacity, int* inFrame, int* expectedLength, int* byteCount);
    // One pass of the receive thread over the daemon-to-application ring.
    void ReceivePass(tagRxState* state);

    // Controller commands (passed through by the daemon).
    int SetLoopback();
    int GetFWVersion(char* text, int size);
    int GetModelName(char* text, int size);
    int GetTypeName(char* text, int size);
    int GetEEPROMData(unsigned char index, unsigned short* word);
    int SetEEPROMData(unsigned char index, unsigned short word);
    int SetFormat(int format);
    int SetSCAPFilter(int filter);

    // Daemon commands.
    int GetCalInfo(tagCalInfo* info);
    int SetCalInfo(tagCalInfo* info);
    int GetLinzInfo(tagLinzInfo* info);
    int SetLinzInfo(tagLinzInfo* info);
    int GetEdgeInfo(tagEdgeInfo* info);
    int SetEdgeInfo(tagEdgeInfo* info);
    int GetClickInfo(tagRightClick* info);
    int SetClickInfo(tagRightClick* info);
    int GetHoldInfo(tagHoldInfo* info);
    int SetHoldInfo(tagHoldInfo* info);
    int GetBranchInfo(unsigned long* branch);
    int SetBranchInfo(unsigned long* branch);
    int GetRectInfo(tagrectinfo* info);
    int SetRectInfo(tagrectinfo* info);
    int GetMouseMode(int* mode);
    int SetMouseMode(int* mode);
    int GetBeepInfo(tagBeepInfo* info);
    int SetBeepInfo(tagBeepInfo* info);
    int GetScreenNo();
    int SyncModuleData();
    int SyncINIData();
    int GetDaemonFWVersion(char* text, int size);
    int GetDaemonModelName(char* text, int size);
    int GetDaemonTypeName(char* text, int size);
    int GetDaemonEEPROMData(unsigned char block, unsigned short* words);
    int SetDaemonEEPROMData(unsigned char block, unsigned short* words);

    // The whole 64-word EEPROM image.
    int GetEEPROM(unsigned short* image);
    int SetEEPROM(unsigned short* image);
    int GetDaemonEEPROM(unsigned short* image);
    int SetDaemonEEPROM(unsigned short* image);

    unsigned char m_TxBuf[kPortBufferSize];
    unsigned char m_RxBuf[kPortBufferSize];  // the receive thread's last complete frame
    int m_User2DaemonShmID;
    int m_Daemon2UserShmID;
    tagPortFIFO* m_pUser2DaemonFifo;
    tagPortFIFO* m_pDaemon2UserFifo;
    pthread_t m_RxThread;
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Cond;
    uint8_t m_SignalCount;  // 1 while a reply waits in the slot
    uint8_t m_WaitCount;    // requests now waiting
    tagHookCmd m_HookCmd[kMaxHookCmd];
    DeviceInfoInShareMem m_DeviceInfo;
    CPort* m_pNext;
    uint8_t m_bThreadRunning;
    uint8_t m_DevInterface;
    uint8_t m_FamilyCode;
    uint8_t m_CmdHeader;
    PortCallback m_pCallback;
    void* m_pUserData;
    int16_t m_bNoTimer;

    // The reply mailbox (guarded by m_Mutex) and the requesting thread's copy of its reply.
    unsigned char m_ReplySlot[kPortBufferSize];
    unsigned char m_ReplyBuf[kPortBufferSize];
    // Set by each request attempt: a long text still being merged then belongs to an abandoned
    // request, and the receive thread drops it rather than take later replies as its pieces.
    std::atomic<bool> m_bDropMerge;

private:
    int AttachRing(int key, int size, int* shmId, tagPortFIFO** fifo, const char* name);
    void DetachRing(tagPortFIFO** fifo);
    int WaitForReply(const struct timespec& deadline, const tagReplyTest& test);
    int WaitRingDrained(const struct timespec& deadline);
    int Transact(const tagRequestSpec& request, int length, const tagReplyTest& test);
    int GetRecord(const tagRequestSpec& request, char requestChar, char replyChar, void* record, int size);
    int SetRecord(const tagRequestSpec& request, char requestChar, char replyChar, const void* record, int size);
    int SimpleDaemonCommand(const tagRequestSpec& request, char requestChar, char replyChar, int replyLength);
    int ControllerText(const tagRequestSpec& request, char query, char* text, int size);
    int DaemonText(const tagRequestSpec& request, char requestChar, char replyChar, char* text, int size);
    void BeginRequest(const tagRequestSpec& request, unsigned char command, unsigned char byte3);
    static void TerminateText(char* text, int size);
    int CopyText(int from, int count, char* text, int size);
    void LogLeave(const tagRequestSpec& request, int result);

    friend void* PortRxThreadRoutine(void* port);
    std::atomic<bool> m_bStopThread;
    std::atomic<bool> m_bCancelled{false};  // see CancelRequests
    pthread_mutex_t m_CallbackMutex;        // no callback runs after it was unregistered
    pthread_mutex_t m_RequestMutex;         // see RequestLock
};

void* PortRxThreadRoutine(void* port);
void sighand(int signo);

int IsFifoEmpty(tagPortFIFO* fifo);
int IsFifoFull(tagPortFIFO* fifo);
int WriteFifo(tagPortFIFO* fifo, char byte);
int ReadFifo(tagPortFIFO* fifo, char* byte);
// All or nothing: stores the bytes only when all of them fit; returns the number stored.
int WrtieFifoBuffer(tagPortFIFO* fifo, char* data, int length);
int ReadFifoBuffer(tagPortFIFO* fifo, char* data, int count);
int PurgeFifoBuffer(tagPortFIFO* fifo, int count);

void BusyWait(int milliseconds);
// byteShift zero bytes in front of the first 64 bytes; the buffer holds 64 + byteShift bytes.
void shiftUSBHdr(unsigned char* buffer);

#endif
