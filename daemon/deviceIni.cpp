// A controller's block of the settings file: choosing it, making the file, reading the block and
// rewriting it in place. All of it runs under g_StorageMutex: device threads share the file.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

#include "DebugPrint.h"
#include "IniBlocks.h"
#include "MainIni.h"
#include "TempFile.h"
#include "device.h"

namespace {

// Ceiling for SplitRectMode as read from the file: a larger number is stored as 9.
constexpr int kSplitRectHighest = 9;

void ApplyKey(CDeviceObject* device, const char* key, int32_t value) {
    struct Key {
        const char* name;
        std::function<void(CDeviceObject*, int32_t)> set;
    };
    static const Key keys[] = {
        {"SupportPoints", [](CDeviceObject* d, int32_t v) { d->SupportPoints = static_cast<uint8_t>(v); }},
        {"ReportMode", [](CDeviceObject* d, int32_t v) { d->ReportMode = static_cast<uint8_t>(v); }},
        {"DetectRotation", [](CDeviceObject* d, int32_t v) { d->DetectRotation = static_cast<uint8_t>(v); }},
        {"Direction", [](CDeviceObject* d, int32_t v) { d->Direction = v; }},
        {"Orientation", [](CDeviceObject* d, int32_t v) { d->Orientation = v; }},
        {"RightClickEnable",
         [](CDeviceObject* d, int32_t v) { d->m_RightClick.RightClickEnable = static_cast<uint16_t>(v > 1 ? 1 : v); }},
        {"RightClickDuration",
         [](CDeviceObject* d, int32_t v) { d->m_RightClick.RightClickDuration = static_cast<uint32_t>(v); }},
        {"RightClickRange", [](CDeviceObject* d, int32_t v) { d->m_RightClick.RightClickRange = v; }},
        {"BeepState", [](CDeviceObject* d, int32_t v) { d->m_BeepInfo.BeepState = static_cast<uint8_t>(v); }},
        {"BeepDevice", [](CDeviceObject* d, int32_t v) { d->m_BeepInfo.BeepDevice = static_cast<uint8_t>(v); }},
        {"BeepFreq", [](CDeviceObject* d, int32_t v) { d->m_BeepInfo.BeepFreq = v; }},
        // The writer says "BeepLen"; older files may say "BeepLength".
        {"BeepLen", [](CDeviceObject* d, int32_t v) { d->m_BeepInfo.BeepLength = v; }},
        {"BeepLength", [](CDeviceObject* d, int32_t v) { d->m_BeepInfo.BeepLength = v; }},
        {"EdgeCompensate",
         [](CDeviceObject* d, int32_t v) { d->m_EdgeInfo.EdgeCompensate = static_cast<uint16_t>(v > 1 ? 1 : v); }},
        {"EdgeLeft", [](CDeviceObject* d, int32_t v) { d->m_EdgeInfo.EdgeLeft = v; }},
        {"EdgeRight", [](CDeviceObject* d, int32_t v) { d->m_EdgeInfo.EdgeRight = v; }},
        {"EdgeTop", [](CDeviceObject* d, int32_t v) { d->m_EdgeInfo.EdgeTop = v; }},
        {"EdgeBottom", [](CDeviceObject* d, int32_t v) { d->m_EdgeInfo.EdgeBottom = v; }},
        {"HoldFilterEnable",
         [](CDeviceObject* d, int32_t v) { d->m_HoldInfo.HoldFilterEnable = static_cast<uint16_t>(v); }},
        {"HoldRange", [](CDeviceObject* d, int32_t v) { d->m_HoldInfo.HoldRange = v; }},
        {"SplitRectMode",
         [](CDeviceObject* d, int32_t v) {
             d->m_RectInfo.SplitRectMode = static_cast<uint8_t>(v > kSplitRectHighest ? kSplitRectHighest : v);
         }},
        {"CustomRectLeft", [](CDeviceObject* d, int32_t v) { d->m_RectInfo.CustomRectLeft = v; }},
        {"CustomRectRight", [](CDeviceObject* d, int32_t v) { d->m_RectInfo.CustomRectRight = v; }},
        {"CustomRectTop", [](CDeviceObject* d, int32_t v) { d->m_RectInfo.CustomRectTop = v; }},
        {"CustomRectBottom", [](CDeviceObject* d, int32_t v) { d->m_RectInfo.CustomRectBottom = v; }},
    };
    if (value == -1) return;  // keeps the current setting
    for (const Key& k : keys) {
        if (strcmp(key, k.name) == 0) {
            k.set(device, value);
            return;
        }
    }
}

// The keys of the block go into device.
IniKeySink KeysInto(CDeviceObject* device) {
    // The sink keeps the bare device pointer, so it must not outlive the device. IniDevParamRead
    // uses it only for the length of one scan.
    return [device](const char* key, int32_t value) { ApplyKey(device, key, value); };
}

// Replaces the bytes from start up to end of the settings file with what middle writes, through
// the temporary file; every byte outside that range is copied once, unchanged.
int ReplaceRange(const tagStoragePaths& paths, long start, long end, const std::function<bool(FILE*)>& middle) {
    // The settings file itself is only ever opened for reading here; the new content goes to the
    // temporary file, which takes its place at the commit.
    FILE* source = fopen(paths.SettingsFile, "rbe");
    if (!source) {
        ERRPRINT(LOG_INIT, "Failed to open parameter file: %s.", paths.SettingsFile);
        return -1;
    }
    FILE* temp = CreateTempFile(paths.TempFile);
    if (!temp) {
        ERRPRINT(LOG_INIT, "Create temp param file failed, please modify param manually");
        fclose(source);
        return -1;
    }
    // The order of the three parts is the order of the new file, and the first failure stops the
    // rest. With start 120 and end 480, bytes 0 to 119 are copied, middle writes the new text, and
    // the copy goes on from byte 480 to the end of the file. With start equal to end nothing is
    // dropped and the text is purely inserted.
    bool copied = CopyFileRange(source, 0, start, temp) && middle(temp) && CopyFileRange(source, end, -1, temp);
    fclose(source);
    if (!copied) {
        DiscardTempFile(temp, paths.TempFile);
        ERRPRINT(LOG_INIT, "Failed to write %s, the file is left as it was", paths.SettingsFile);
        return -1;
    }
    return CommitTempFile(temp, paths.TempFile, paths.SettingsFile) ? 0 : -1;
}

// A new settings file holding only this controller's block, under its device figure.
int GenerateFile(CDeviceObject* device) {
    // The caller holds g_StorageMutex and has already set DeviceFigure, because WriteInDeviceBlock
    // prints that number in the block's heading.
    const tagStoragePaths& paths = *device->m_pStoragePaths;
    FILE* file = CreateTempFile(paths.TempFile);
    if (!file) {
        ERRPRINT(LOG_INIT, "Failed to generate ini file");
        return -1;
    }
    // The general lines come from the values in effect now, and the chain stops at the first
    // failed write, so that a partly written file is never committed. DebugEnableBits is written
    // in hexadecimal without a prefix: a level of 26 appears as 1a.
    bool written = fprintf(file, "%s\n", kSettingsHeader) >= 0 &&
                   fprintf(file, "DebugEnableBits\t\t%x\n", DebugLevel) >= 0 &&
                   fprintf(file, "ShowDebugPosition\t%d\n", ShowDebugPosition) >= 0 &&
                   fprintf(file, "DeviceNums\t\t%d\n", device->m_pParam->DeviceNums) >= 0 &&
                   fprintf(file, "BaudRate\t\t%d\n", device->m_PortBaudRate) >= 0 &&
                   fputs("[String]\nSerialPath\t\tdefault\n\n", file) >= 0 && device->WriteInDeviceBlock(file) &&
                   fprintf(file, "\n%s", kEndOfFile) >= 0;
    if (!written) {
        DiscardTempFile(file, paths.TempFile);
        ERRPRINT(LOG_INIT, "Failed to generate ini file");
        return -1;
    }
    return CommitTempFile(file, paths.TempFile, paths.SettingsFile) ? 0 : -1;
}

}  // namespace

// Makes the file if there is none, checks its header, chooses this controller's block and only
// then reads it. When the file cannot be opened or has no valid header, DeviceFigure becomes -1,
// the settings in memory stay as they are, and WriteINIfile later refuses to write.
void CDeviceObject::DevIniRoutine() {
    std::lock_guard<std::mutex> lock(g_StorageMutex);
    const tagStoragePaths& paths = *m_pStoragePaths;
    DBGPRINT(LOG_MAIN, "Entering %s", "DevIniRoutine");
    // Cleared first, so that the early returns below leave an empty path and not the one from an
    // earlier run.
    m_ParamFile.ParamFilePath[0] = '\0';
    if (access(paths.SettingsFile, F_OK) != 0) {
        DBGPRINT(LOG_MAIN, "ini parameter file %s doesn't exist.", paths.SettingsFile);
        // The result is not needed here: if no file could be made, the fopen below fails and takes
        // the path without a block.
        IniDevGenerateFile();
    }
    FILE* file = fopen(paths.SettingsFile, "rbe");
    if (!file) {
        DBGPRINT(LOG_INIT, "Failed to open parameter file: %s.", paths.SettingsFile);
        m_ParamFile.DeviceFigure = -1;
        return;
    }
    char header[kWordSize];
    if (!HasHeader(file, header)) {
        ERRPRINT(LOG_INIT, " This is invalid .ini file: %s, set parameters to default.", header);
        fclose(file);
        m_ParamFile.DeviceFigure = -1;
        return;
    }
    // A lone controller takes block 0 without comparing addresses. This fits WriteInDeviceBlock,
    // which leaves the address empty when there is one controller.
    if (m_pParam->DeviceNums < 2) {
        m_ParamFile.DeviceFigure = 0;
        fclose(file);
    } else {
        // IniDevParamPhys takes over the open file and closes it on each of its paths, so it must
        // not be closed again here.
        IniDevParamPhys(file);
    }
    // Without a block the controller has no parameter file either.
    if (m_ParamFile.DeviceFigure >= 0) {
        // DeviceFigure 2 gives the prefix followed by "2.param", so each block number has its own
        // parameter file.
        snprintf(m_ParamFile.ParamFilePath, sizeof m_ParamFile.ParamFilePath, "%s%d.param", paths.ParamPrefix,
                 m_ParamFile.DeviceFigure);
    }
    // Opens the file anew by its path, because choosing the block may just have replaced the file
    // with a rewritten one.
    IniDevParamRead();
    IniDevParamShow();
    DBGPRINT(LOG_MAIN, "Leave %s", "DevIniRoutine");
}

// Runs with g_StorageMutex already held by DevIniRoutine. The new file's only block is number 0,
// so the figure is set before writing, and the previous one comes back if the file could not be
// made.
void CDeviceObject::IniDevGenerateFile() {
    DBGPRINT(LOG_MAIN, "Entering %s", "IniDevGenerateFile");
    int8_t figure = m_ParamFile.DeviceFigure;
    m_ParamFile.DeviceFigure = 0;
    if (GenerateFile(this) != 0) m_ParamFile.DeviceFigure = figure;
}

// Chooses the block by physical address. A block with the same address is taken as it is; failing
// that, a block whose address is empty gets this address written in; failing that, a new block is
// added. Owns file from here on and closes it before any rewrite.
void CDeviceObject::IniDevParamPhys(FILE* file) {
    DBGPRINT(LOG_INIT, "Entering %s", "IniDevParamPhys");
    // The header check has already read from this stream, so the search has to go back to the
    // first byte.
    rewind(file);
    const tagAddressScan scan = FindAddressBlock(file, Physical_Address);
    if (scan.Last >= 0) m_IniBlock.LastBlockNo = static_cast<int8_t>(scan.Last);
    if (scan.Match == AddressMatch::kMatch) {
        m_ParamFile.DeviceFigure = static_cast<int8_t>(scan.Number);
        DBGPRINT(LOG_PARAM, "Found match physical address [%s], device figure [%d] ", Physical_Address,
                 m_ParamFile.DeviceFigure);
        fclose(file);
        return;
    }
    if (scan.Match == AddressMatch::kEmpty) {
        // KeyEnd is the place in the file where the missing address is inserted. The figure is
        // taken over only once the file holds the address, so a failed write claims no block.
        if (IniDevParamAddPhys(file, scan.KeyEnd) == 0) {
            m_ParamFile.DeviceFigure = static_cast<int8_t>(scan.Number);
            DBGPRINT(LOG_PARAM, "Attach physical address [%s] with device figure [%d]", Physical_Address,
                     m_ParamFile.DeviceFigure);
        } else {
            DBGPRINT(LOG_PARAM, "Add physical address failed, use default setting");
        }
        return;
    }
    const int highest = scan.Highest;
    const long insert = scan.Insert;
    fclose(file);
    // New blocks take the highest number + 1, so that no two blocks share one.
    if (highest >= kHighestBlockNo) {
        ERRPRINT(LOG_PARAM, "Add new param block failed");
        return;
    }
    // IniDevParamAddBlock derives the new number from LastBlockNo, so this must be set before the
    // call. Passing the same place as start and end is what tells it to add a block.
    m_IniBlock.LastBlockNo = static_cast<int8_t>(highest);
    if (IniDevParamAddBlock(static_cast<int>(insert), static_cast<int>(insert)) != 0) {
        m_ParamFile.DeviceFigure = -1;
        ERRPRINT(LOG_PARAM, "Add new param block failed");
        return;
    }
    DBGPRINT(LOG_PARAM, "Generate device parameter block, device figure[%d] ,address[%s]", m_ParamFile.DeviceFigure,
             Physical_Address);
}

int CDeviceObject::IniDevParamAddPhys(FILE* file, long place) {
    // Closed before ReplaceRange, which opens the file by its path and puts a new one in its
    // place. The caller must not use the stream after this call.
    fclose(file);
    const char* address = Physical_Address;
    return ReplaceRange(*m_pStoragePaths, place, place,
                        [address](FILE* out) { return fprintf(out, "\t\t%s", address) >= 0; });
}

// An empty range (start equal to end) adds a block under the next number; any other range is
// rewritten under the current number. With LastBlockNo 2, an added block is number 3, and
// LastBlockNo becomes 3 only when the file has been replaced.
int CDeviceObject::IniDevParamAddBlock(int start, int end) {
    DBGPRINT(LOG_INIT, "Entering %s", "IniDevParamAddBlock");
    int8_t figure = m_ParamFile.DeviceFigure;
    // Set before the write, because WriteInDeviceBlock takes the heading's number from this field.
    if (start == end) m_ParamFile.DeviceFigure = static_cast<int8_t>(m_IniBlock.LastBlockNo + 1);
    int rc = ReplaceRange(*m_pStoragePaths, start, end, [this](FILE* out) { return WriteInDeviceBlock(out); });
    if (rc != 0) {
        // The file still has its old content, so the controller must not keep a number whose block
        // was never stored.
        m_ParamFile.DeviceFigure = figure;
    } else if (start == end) {
        m_IniBlock.LastBlockNo = m_ParamFile.DeviceFigure;
    }
    return rc;
}

// Writes one complete block, from the numbered heading to the end word, from the settings in
// memory. Returns false if any print failed; callers then discard the temporary file.
bool CDeviceObject::WriteInDeviceBlock(FILE* file) {
    struct Line {
        const char* format;
        int value;
    };
    // The signed casts let a byte of 255 appear as -1, which ApplyKey takes as "keep the current
    // setting" when the block is read back.
    const Line lines[] = {
        {"SupportPoints\t\t\t%d\n", SupportPoints},
        {"Direction\t\t\t%d\n", Direction},
        {"Orientation\t\t\t%d\n", Orientation},
        {"EdgeCompensate\t\t\t%d\n", m_EdgeInfo.EdgeCompensate},
        {"\tEdgeLeft\t\t\t%d\n", m_EdgeInfo.EdgeLeft},
        {"\tEdgeRight\t\t\t%d\n", m_EdgeInfo.EdgeRight},
        {"\tEdgeTop\t\t\t\t%d\n", m_EdgeInfo.EdgeTop},
        {"\tEdgeBottom\t\t\t%d\n", m_EdgeInfo.EdgeBottom},
        {"HoldFilterEnable\t\t%d\n", m_HoldInfo.HoldFilterEnable},
        {"\tHoldRange\t\t\t%d\n", m_HoldInfo.HoldRange},
        {"SplitRectMode\t\t\t%d\n", m_RectInfo.SplitRectMode},
        {"\tCustomRectLeft\t\t\t%d\n", m_RectInfo.CustomRectLeft},
        {"\tCustomRectRight\t\t\t%d\n", m_RectInfo.CustomRectRight},
        {"\tCustomRectTop\t\t\t%d\n", m_RectInfo.CustomRectTop},
        {"\tCustomRectBottom\t\t%d\n", m_RectInfo.CustomRectBottom},
        {"ReportMode\t\t\t%d\n", static_cast<int8_t>(ReportMode)},
        {"DetectRotation\t\t\t%d\n", static_cast<int8_t>(DetectRotation)},
        {"RightClickEnable\t\t%d\n", m_RightClick.RightClickEnable},
        {"\tRightClickDuration\t\t%d\n", static_cast<int>(m_RightClick.RightClickDuration)},
        {"\tRightClickRange\t\t\t%d\n", m_RightClick.RightClickRange},
        {"BeepState\t\t\t%d\n", static_cast<int8_t>(m_BeepInfo.BeepState)},
        {"\tBeepDevice\t\t\t%d\n", static_cast<int8_t>(m_BeepInfo.BeepDevice)},
        {"\tBeepFreq\t\t\t%d\n", m_BeepInfo.BeepFreq},
        {"\tBeepLen\t\t\t\t%d\n", m_BeepInfo.BeepLength},
    };
    bool ok = fprintf(file, "\n[Device_No.%d]\n", m_ParamFile.DeviceFigure) >= 0;
    // With one controller the key stands without a value. If more controllers are present at a
    // later start, IniDevParamPhys can give such an empty block to the first one that finds no
    // match.
    if (m_pParam->DeviceNums == 1) {
        ok = ok && fputs("Physical_Address\n", file) >= 0;
    } else {
        ok = ok && fprintf(file, "Physical_Address\t\t%s\n", Physical_Address) >= 0;
    }
    for (const Line& line : lines) {
        ok = ok && fprintf(file, line.format, line.value) >= 0;
    }
    return ok && fprintf(file, "%s\n", kEndOfDevice) >= 0;
}

// Each key goes through ApplyKey while the block is scanned, so keys the block lacks keep their
// current values. A missing file or block leaves the remembered start and end untouched.
void CDeviceObject::IniDevParamRead() {
    DBGPRINT(LOG_INIT, "Entering %s", "IniDevParamRead");
    FILE* file = fopen(m_pStoragePaths->SettingsFile, "rbe");
    if (!file) return;
    tagBlockScan scan = ScanBlock(file, m_ParamFile.DeviceFigure, KeysInto(this));
    fclose(file);
    if (!scan.Found) return;
    m_IniBlock.BlockStart = static_cast<int32_t>(scan.Start);
    m_IniBlock.BlockEnd = static_cast<int32_t>(scan.End);
}

void CDeviceObject::IniDevParamShow() {
    // One test for the whole listing, so nothing is formatted when LOG_PARAM is off.
    if (!(DebugLevel & LOG_PARAM)) return;
    DebugPrint(LOG_PARAM, "ReportMode[%d], DetectRotation[%d]", ReportMode, DetectRotation);
    DebugPrint(LOG_PARAM, "Direction[%d], Orientation[%d]", Direction, Orientation);
    if (m_RightClick.RightClickEnable == 1) {
        DebugPrint(LOG_PARAM, "RightClick is Enabled, RightClickDuration[%d], RightClickRange[%d]",
                   static_cast<int>(m_RightClick.RightClickDuration), m_RightClick.RightClickRange);
    } else {
        DebugPrint(LOG_PARAM, "RightClick is Disabled.");
    }
    const tagEdgeInfo& e = m_EdgeInfo;
    if (e.EdgeCompensate == 1) {
        DebugPrint(LOG_PARAM, "EdgeCompensate is Enabled, Left[%d] Right[%d] Top[%d] Bottom[%d]", e.EdgeLeft,
                   e.EdgeRight, e.EdgeTop, e.EdgeBottom);
    } else {
        DebugPrint(LOG_PARAM, "EdgeCompensate is Disabled");
    }
    if (m_HoldInfo.HoldFilterEnable == 1) {
        DebugPrint(LOG_PARAM, "HoldFilter is Enabled, HoldRange[%d]", m_HoldInfo.HoldRange);
    } else {
        DebugPrint(LOG_PARAM, "HoldFilter is Disabled");
    }
    const tagrectinfo& r = m_RectInfo;
    if (r.SplitRectMode == kSplitFull) {
        DebugPrint(LOG_PARAM, "SplitRect is Disabled");
    } else if (r.SplitRectMode == kSplitCustom) {
        DebugPrint(LOG_PARAM, "Customized SplitRect, Left[%d] Right[%d] Top[%d] Bottom[%d]", r.CustomRectLeft,
                   r.CustomRectRight, r.CustomRectTop, r.CustomRectBottom);
    } else {
        DebugPrint(LOG_PARAM, "Use In-Built SplitRect, Mode= %d", r.SplitRectMode);
    }
}

// The block is found again by its number just before the rewrite: remembered places go stale
// when another controller's block in front of it changes. A block that is gone is added before
// the end word; a file that is gone or has lost its header is made anew.
int CDeviceObject::WriteINIfile() {
    std::lock_guard<std::mutex> lock(g_StorageMutex);
    const tagStoragePaths& paths = *m_pStoragePaths;
    // A negative figure means that no block was chosen; going on would write a heading with the
    // number -1.
    if (m_ParamFile.DeviceFigure < 0) {
        ERRPRINT(LOG_INIT, "No settings block for this controller: settings not written");
        return -1;
    }
    FILE* file = fopen(paths.SettingsFile, "rbe");
    char header[kWordSize];
    // The order matters: HasHeader is only called on a file that did open.
    if (!file || !HasHeader(file, header)) {
        if (file) fclose(file);
        // The new file holds this controller's block alone. Another controller's block comes back
        // when that controller next writes its settings, through the case below where the block is
        // not found.
        if (GenerateFile(this) != 0) return -1;
        IniDevParamRead();
        return 0;
    }
    rewind(file);
    // No key sink is passed: only the positions are wanted, and applying the old values here would
    // overwrite the settings about to be saved.
    tagBlockScan scan = ScanBlock(file, m_ParamFile.DeviceFigure, nullptr);
    fclose(file);
    // A found block is replaced from its start to its end. Otherwise both places are the insert
    // position, the range is empty and no byte is lost.
    long start = scan.Found ? scan.Start : scan.Insert;
    long end = scan.Found ? scan.End : scan.Insert;
    int rc = ReplaceRange(paths, start, end, [this](FILE* out) { return WriteInDeviceBlock(out); });
    // After a failed rewrite the file still holds the old block: reading it back would undo
    // the settings in effect.
    if (rc == 0) IniDevParamRead();
    return rc;
}
