// The calibration tool's start: command line, daemon, controller, tool.
#include <cstdio>
#include <cstring>
#include <memory>

#include "CPort.h"
#include "Calib.h"
#include "FrontDebug.h"
#include "ToolParam.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNoSegment = 1;

// The device named on the command line, or -1 for the list.
int ChooseDeviceNumber(CCalib* calib, int argc, char* deviceWord) {
    // With a single controller the device word is not looked at, whatever it names.
    if (calib->m_DeviceCount == 1) return 1;
    if (argc < 2) return -1;
    return CheckDeviceNode(calib, deviceWord);
}

}  // namespace

int PivaneMain(int argc, char** argv) {
    tagToolParam param;
    InitParam(&param);
    tagToolWords words;
    std::memset(&words, 0, sizeof words);
    // Comes before GetOpt because glibc's getopt may reorder argv, and SortWords depends on the
    // order typed.
    if (argc > 1) SortWords(argc, argv, &words);
    GetOpt(argc, argv, &param);
    // Needs the logger mask that GetOpt has just set.
    InitDebugLogPath();
    if (param.ShowUsage) {
        ShowHelpMsg();
        return kExitOk;
    }
    ShowVersionMsg();
    if (param.ShowVersion || param.ShowVersionLong) {
        ShowReversionMsg();
        return kExitOk;
    }
    GetKernelVersion();
    GetUSBBytesShift();

    std::unique_ptr<CCalib> calib(new CCalib());
    const TableState table = calib->InitGlobalTable();
    // A missing segment is the only case here with a nonzero exit status.
    if (table == TableState::NoSegment) return kExitNoSegment;
    if (table == TableState::NoDaemon) return kExitOk;
    if (calib->m_DeviceCount == 0) {
        std::puts("\tNo device found.");
        return kExitOk;
    }
    int number = ChooseDeviceNumber(calib.get(), argc, words.Device);
    // Reached without arguments, without a device word or with one that matches no path. The tool
    // then comes from the menu: with two controllers, "Pivane Cal" first lists the devices and
    // then asks for the tool.
    if (number == -1) {
        number = calib->SelectDevice(stdin);
        if (number > 0 && calib->CreateDevice(number) == 0) calib->DoCalib(kToolMenu);
        return kExitOk;
    }
    if (calib->CreateDevice(number) == 0) {
        calib->DoCalib(CheckCalibType(calib.get(), argc, words.Tool, words.Other));
    }
    return kExitOk;
}
