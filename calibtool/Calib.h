// CCalib: the calibration tool's state for one start: the daemon's manager table, the chosen
// controller's port and names, and the run of one calibration screen on it.
#ifndef TOVINIX_CALIBTOOL_CALIB_H
#define TOVINIX_CALIBTOOL_CALIB_H

#include <cstdio>

#include "ShareMem.h"
#include "ToolParam.h"

class CPort;
class CalMap;

constexpr int kNameSize = 64;

enum class TableState {
    Attached,   // the table is attached and its daemon runs
    NoDaemon,   // "Daemon is not running" was printed
    NoSegment,  // the manager shared memory could not be had
};

class CCalib {
public:
    CCalib();
    ~CCalib();
    CCalib(const CCalib&) = delete;
    CCalib& operator=(const CCalib&) = delete;

    TableState InitGlobalTable();
    // Table index of device number n (1 = the first used entry in table order), or -1.
    int SearchDevice(int number);
    // Opens the port of device number n, reads its names and prints them; -1 (after "Error
    // Occured!") when there is no such device any more.
    int CreateDevice(int number);
    void CheckDeviceType(CPort* port, char* typeName, char* modelName);
    // Lists the devices and asks for one; its number, or 0 when the input ended.
    int SelectDevice(std::FILE* input);
    // Menu (for code -1, or a draw-only family), one run and its result line; -1 when the
    // input ended at the menu or no screen could be made, else 0.
    int DoCalib(int code, std::FILE* input = stdin);

    int m_ShmID;
    ManagerShareMemoryTable* m_pTable;
    CPort* m_pPort;
    CalMap* m_pCalMap;
    int m_DeviceCount;  // used entries found by scanning the table
    char m_DevicePath[kNameSize];
    char m_TypeName[kNameSize];
    char m_ModelName[kNameSize];
    char m_FWVersion[kNameSize];

private:
    // Table index and a copy of device number n, or -1.
    int FindDevice(int number, DeviceInfoInShareMem* entry);
    int CountDevices();
    CalMap* CreateScreen(int choice);
    int RunScreen(int choice);
};

// 1 when the daemon of the table runs; otherwise prints "Daemon is not running" and gives 0.
int CheckDaemonPID(int pid, int checkWord);
// The number of the device named by a device word, or -1.
int CheckDeviceNode(CCalib* calib, char* deviceWord);
// The tool code (-1, 1 to 4) of the words, and the "NoTimer" setting of the port.
int CheckCalibType(CCalib* calib, int argc, char* toolWord, char* otherWord);

// The whole run of the tool; its exit status.
int PivaneMain(int argc, char** argv);

#endif
