// The settings file's block reader and rewriter on any bytes: no crash, and a rewrite of a file
// that begins with the header keeps the header first and the bytes in front of the block.
#include <cctype>
#include <cstdlib>

#include "FuzzDevice.h"
#include "MainIni.h"

namespace {
// The first word is the header (white space may come before it; a zero byte ends a word too).
bool StartsWithHeader(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    const size_t length = sizeof kSettingsHeader - 1;
    return first != std::string::npos && text.compare(first, length, kSettingsHeader) == 0 &&
           (first + length == text.size() || text[first + length] == '\0' ||
            isspace(static_cast<unsigned char>(text[first + length])));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzDevice fuzz;
    if (size < 1) return 0;
    fuzz.param.DeviceNums = static_cast<int8_t>(1 + (data[0] & 1));
    fuzz.Write(fuzz.settings, data + 1, size - 1);
    CDeviceObject* device = fuzz.Fresh("usb-fuzz/input0");
    device->DevIniRoutine();
    const std::string before = fuzz.Read(fuzz.settings);
    if (device->m_ParamFile.DeviceFigure >= 0 && device->WriteINIfile() == 0) {
        const std::string after = fuzz.Read(fuzz.settings);
        if (!StartsWithHeader(after)) abort();
        const size_t head = static_cast<size_t>(device->m_IniBlock.BlockStart);
        if (StartsWithHeader(before) && (head > after.size() || before.compare(0, head, after, 0, head) != 0)) abort();
    }
    return 0;
}
