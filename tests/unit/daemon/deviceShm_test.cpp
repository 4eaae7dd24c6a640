// A controller's rings as a front end sees them: requests written into the application-to-daemon
// ring, the device's reading passes, and the bytes that come back in the daemon-to-application
// ring or go to the controller. Hostile ring headers must never make the daemon read or write
// outside a ring.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControllerLink.h"
#include "DaemonParam.h"
#include "Hex.h"
#include "apitask.h"
#include "device.h"
#include "deviceShm.h"

namespace {

// Ring keys come from object addresses, which sanitizer builds repeat from one process to the
// next: each test program takes an IPC namespace of its own, so parallel runs never share a key.
[[maybe_unused]] const bool g_PrivateIpc = unshare(CLONE_NEWIPC) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWIPC) == 0;

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

tagPortFIFO* AttachByKey(int key) {
    int id = shmget(key, 0, 0);
    if (id < 0) return nullptr;
    void* at = shmat(id, nullptr, 0);
    return at == reinterpret_cast<void*>(-1) ? nullptr : static_cast<tagPortFIFO*>(at);
}

const tagStoragePaths kNoFiles{"/nonexistent/tovinix-ring-test/TovinixL.ini",
                               "/nonexistent/tovinix-ring-test/TovinixL.tmp", "/nonexistent/tovinix-ring-test/Tovinix"};

// One device object without its thread (no controller), with its rings made and attached
// a second time by their keys, as a front end does.
class RingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        device = DetachedDevice(param, kDevInterfaceUSB);
        device->m_pStoragePaths = &kNoFiles;  // 'C' and 'N' must not reach the real files
        device->DevCreateDeviceShm();
        ASSERT_NE(device->m_DeviceInfo.DeviceD2AKey, 0);
        EXPECT_EQ(device->m_DeviceInfo.DeviceA2DKey - device->m_DeviceInfo.DeviceD2AKey, kA2DKeyDistance);
        d2a = AttachByKey(device->m_DeviceInfo.DeviceD2AKey);
        a2d = AttachByKey(device->m_DeviceInfo.DeviceA2DKey);
        ASSERT_NE(d2a, nullptr);
        ASSERT_NE(a2d, nullptr);
    }

    void TearDown() override {
        Detach();
        device.reset();
    }

    void Detach() {
        if (d2a) shmdt(d2a);
        if (a2d) shmdt(a2d);
        d2a = a2d = nullptr;
    }

    void Send(const Bytes& bytes) {
        for (uint8_t b : bytes) {
            a2d->Data[a2d->WriteIndex] = b;
            a2d->WriteIndex = (a2d->WriteIndex + 1) % kFifoDataSize;
        }
    }

    Bytes Received() {
        Bytes out;
        while (d2a->ReadIndex != d2a->WriteIndex) {
            out.push_back(d2a->Data[d2a->ReadIndex]);
            d2a->ReadIndex = (d2a->ReadIndex + 1) % kFifoDataSize;
        }
        return out;
    }

    // Reading passes until the ring is empty, then what came back.
    Bytes Ask(const Bytes& request) {
        Send(request);
        for (int pass = 0; pass < 16 && device->ReadDataFromAppShm() != 0; ++pass) {}
        return Received();
    }

    tagDaemonParam param{};
    std::unique_ptr<CDeviceObject> device;
    tagPortFIFO* d2a = nullptr;
    tagPortFIFO* a2d = nullptr;
};

TEST_F(RingFixture, NewRingsHaveTheirHeaderAndTheEntryItsKeys) {
    for (tagPortFIFO* ring : {d2a, a2d}) {
        EXPECT_EQ(ring->Size, kFifoDataSize);
        EXPECT_EQ(ring->ReadIndex, 0);
        EXPECT_EQ(ring->WriteIndex, 0);
    }
    EXPECT_EQ(device->m_DeviceInfo.DeviceD2ASize, kFifoSegmentSize);
    EXPECT_EQ(device->m_DeviceInfo.DeviceA2DSize, kFifoSegmentSize);
    EXPECT_STREQ(device->m_DeviceInfo.DevicePath, kDetachedPath);
    EXPECT_EQ(device->ReadDataFromAppShm(), 0);  // empty ring
}

// The rings go with the device; a segment still attached by a front end is only marked.
TEST_F(RingFixture, ReleaseRemovesBothSegments) {
    const int d2aKey = device->m_DeviceInfo.DeviceD2AKey, a2dKey = device->m_DeviceInfo.DeviceA2DKey;
    Detach();
    device.reset();
    EXPECT_LT(shmget(d2aKey, 0, 0), 0);
    EXPECT_LT(shmget(a2dKey, 0, 0), 0);
}

struct RequestCase {
    const char* name;
    std::string request;
    Bytes reply;
};

class Requests : public RingFixture, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(Requests, ExactReply) { EXPECT_EQ(Ask(ParseHex(GetParam().request)), GetParam().reply); }

const uint8_t kBranchLength = sizeof(BranchValue) + 2;

INSTANTIATE_TEST_SUITE_P(
    Defaults, Requests,
    ::testing::Values(
        RequestCase{"Version", "03020030", Cat({ParseHex("03160030"), Text("2.2.1506"), Bytes(12, 0)})},
        RequestCase{"Calibration", "03020032", ParseHex("03120031 66006600 99076600 66009907 99079907")},
        RequestCase{"ReportMode", "03020045", ParseHex("0306003C04000000")},
        RequestCase{"ScreenNo", "03020046", ParseHex("0303003D00")},
        RequestCase{"Edge", "03020036", ParseHex("03160033 64000000 64000000 64000000 64000000 00000000")},
        RequestCase{"RightClick", "03020038", ParseHex("030E0034 01000000 0A000000 DC050000")},
        RequestCase{"Hold", "0302003B", ParseHex("030A0035 01000000 0A000000")},
        RequestCase{"Rect", "0302003F", ParseHex("03160037 00000000 00000000 FF070000 00000000 FF070000")},
        RequestCase{"Beep", "03020048", ParseHex("030E003E 00000000 E8030000 C8000000")},
        RequestCase{"Branch", "0302003C",
                    Cat({ParseHex("03"), Bytes{kBranchLength}, ParseHex("0036"), Bytes(sizeof(BranchValue), 0)})},
        RequestCase{"FWVersionBeforeAsked", "03020049", Cat({ParseHex("030D0040"), Text("UNREACHABLE")})},
        RequestCase{"EEPROMBlock3", "0303004D03", Cat({ParseHex("03230044 03"), Bytes(30, 0), ParseHex("4D40")})},
        RequestCase{"EEPROMBlock4", "0303004D04", Bytes{}},
        RequestCase{"SetEEPROMBlock4", "0323004C04" + std::string(64, '0'), Bytes{}},
        RequestCase{"NoHandler", "0302003A", Bytes{}}, RequestCase{"OutsideTheSet", "0302004F", Bytes{}},
        RequestCase{"SerialHeaderEchoed", "0A020046", ParseHex("0A03003D00")},
        RequestCase{"LengthZeroThenTwo", "0300020046", ParseHex("0303003D00")},
        RequestCase{"ZeroByteInFront", "0003020046", ParseHex("0303003D00")},
        RequestCase{"DaemonCommandTooShort", "030100", Bytes{}},
        RequestCase{"SetCalibTooShort", "031100310102030405060708090A0B0C0D0E0F", Bytes{}},
        RequestCase{"SetCalibTooLong", "031300310102030405060708090A0B0C0D0E0F1011", Bytes{}},
        RequestCase{"SetReportMode", "0306004404010000", ParseHex("0306003C04000000")},
        RequestCase{"SetReportModeShort", "03050044040100", Bytes{}}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(RingFixture, SetCalibStoresAndAnswersTheRecord) {
    const Bytes record = ParseHex("0102030405060708090A0B0C0D0E0F10");
    EXPECT_EQ(Ask(Cat({ParseHex("03120031"), record})), Cat({ParseHex("03120031"), record}));
    EXPECT_EQ(Ask(ParseHex("03020032")), Cat({ParseHex("03120031"), record}));
    EXPECT_EQ(Ask(Cat({ParseHex("03110031"), Bytes(record.begin(), record.end() - 1)})), Bytes{});
    EXPECT_EQ(Ask(ParseHex("03020032")), Cat({ParseHex("03120031"), record}));
}

TEST_F(RingFixture, SetLinzTakesTwoPassesAndSwitchesTheTableOn) {
    Bytes record(sizeof(tagLinzInfo));
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i);
    const Bytes request = Cat({ParseHex("03760033"), record});
    ASSERT_EQ(request.size(), 120u);
    Send(request);
    EXPECT_EQ(device->ReadDataFromAppShm(), 64);
    EXPECT_EQ(Received(), Bytes{});
    EXPECT_EQ(device->ReadDataFromAppShm(), 56);
    EXPECT_EQ(Received(), Cat({ParseHex("03760032"), record}));
    EXPECT_EQ(device->m_LinzEnable, 1);
}

// The branch value has a long's width: the other word size's request is refused.
TEST_F(RingFixture, BranchRequestOfTheOtherWordSizeIsRefused) {
    const int other = sizeof(BranchValue) == 8 ? 4 : 8;
    EXPECT_EQ(Ask(Cat({Bytes{0x03, static_cast<uint8_t>(other + 2), 0x00, 0x3D}, Bytes(other, 1)})), Bytes{});
    EXPECT_EQ(device->m_BranchValue, kBranchDevices);
    Bytes value(sizeof(BranchValue), 0);
    value[0] = 2;
    EXPECT_EQ(Ask(Cat({Bytes{0x03, kBranchLength, 0x00, 0x3D}, value})),
              Cat({Bytes{0x03, kBranchLength, 0x00, 0x36}, value}));
    EXPECT_EQ(device->m_BranchValue, kBranchProcToApp);
}

TEST_F(RingFixture, SetEEPROMBlockLeavesTheSumWord) {
    const uint16_t sum = device->m_EEPROM.Word[eeprom::ChecksumWord];
    Bytes words;
    for (int i = 0; i < kEEPROMBlockWords; ++i) {
        words.push_back(static_cast<uint8_t>(i));
        words.push_back(0x80);
    }
    EXPECT_EQ(Ask(Cat({ParseHex("0323004C00"), words})), ParseHex("0303004300"));
    for (int i = 0; i < kEEPROMBlockWords; ++i) EXPECT_EQ(device->m_EEPROM.Word[i], 0x8000 + i) << i;
    EXPECT_EQ(device->m_EEPROM.Word[eeprom::ChecksumWord], sum);
    EXPECT_EQ(Ask(ParseHex("0303004D00")), Cat({ParseHex("03230044 00"), words}));
}

// A directory for one test's files, removed with everything in it.
struct ScratchDir {
    ScratchDir() {
        char pattern[] = "/tmp/tovinix-ring.XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

struct SyncCase {
    uint8_t interface;
    int32_t series;
    uint8_t calibValid;
};

// 'C': the controllers whose calibration the daemon applies itself take it from the image; the
// others keep their records and get none of the daemon's.
TEST_F(RingFixture, SyncTakesTheCalibrationFromTheImageOrSwitchesItOff) {
    ScratchDir dir;
    std::snprintf(device->m_ParamFile.ParamFilePath, sizeof device->m_ParamFile.ParamFilePath, "%s/Tovinix0.param",
                  dir.path.c_str());
    const SyncCase cases[] = {{kDevInterfaceUSB, 0, 1},   {kDevInterfaceUSB, 2, 0},    {kDevInterfaceRS232, 6, 1},
                              {kDevInterfaceRS232, 7, 0}, {kDevInterfaceRS232, -1, 1}, {kDevInterfaceNone, 0, 0}};
    for (const SyncCase& c : cases) {
        device->DevInterface = c.interface;
        device->m_Controller.SeriesCode = c.series;
        device->m_bCalibValid = c.calibValid ? 0 : 1;
        device->m_CalInfo = tagCalInfo{1, 2, 3, 4, 5, 6, 7, 8};
        for (int i = 0; i < eeprom::CalibWords; ++i) device->m_EEPROM.Word[i] = static_cast<uint16_t>(300 + i);
        EXPECT_EQ(Ask(ParseHex("03020043")), ParseHex("0302003B")) << int(c.interface) << " " << c.series;
        EXPECT_EQ(device->m_bCalibValid, c.calibValid) << int(c.interface) << " " << c.series;
        EXPECT_EQ(device->m_CalInfo.LLX, c.calibValid ? 300 : 1) << int(c.interface) << " " << c.series;
        EXPECT_EQ(device->m_CalInfo.URY, c.calibValid ? 307 : 8) << int(c.interface) << " " << c.series;
    }
}

// 'C' and 'N' answer only once their file was written: without a reply the front end's call
// reports the failure. The settings in effect stay either way.
TEST_F(RingFixture, SyncRepliesOnlyWhenTheFileWasWritten) {
    ScratchDir dir;
    const std::string settings = dir.path + "/TovinixL.ini", temp = dir.path + "/TovinixL.tmp";
    const std::string prefix = dir.path + "/Tovinix";
    const tagStoragePaths files{settings.c_str(), temp.c_str(), prefix.c_str()};
    const std::string missing = dir.path + "/missing/Tovinix0.param";
    struct Case {
        const char* what;
        const char* request;
        bool writable;
        const char* reply;
    };
    const Case cases[] = {
        {"C written", "03020043", true, "0302003B"},
        {"C not written", "03020043", false, ""},
        {"N written", "0302004E", true, "03020045"},
        {"N not written", "0302004E", false, ""},
    };
    param.DeviceNums = 1;
    device->m_Controller.SeriesCode = 0;
    device->m_ParamFile.DeviceFigure = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(settings.c_str());
        device->m_pStoragePaths = c.writable ? &files : &kNoFiles;
        std::snprintf(device->m_ParamFile.ParamFilePath, sizeof device->m_ParamFile.ParamFilePath, "%s",
                      c.writable ? (prefix + "0.param").c_str() : missing.c_str());
        device->m_HoldInfo.HoldRange = 42;
        device->m_EEPROM.Word[0] = 321;
        EXPECT_EQ(Ask(ParseHex(c.request)), ParseHex(c.reply));
        EXPECT_EQ(device->m_HoldInfo.HoldRange, 42);
        if (c.request[7] == '3') {
            EXPECT_EQ(device->m_CalInfo.LLX, 321);  // the calibration change stays in effect
        }
    }
}

TEST_F(RingFixture, TextRepliesStopAt63Characters) {
    std::memset(device->m_Controller.ModelName, 'M', sizeof(device->m_Controller.ModelName));  // no terminating zero
    EXPECT_EQ(Ask(ParseHex("0302004A")), Cat({ParseHex("03410041"), Bytes(63, 'M')}));
}

TEST_F(RingFixture, OnlyTheFirstOfTwoRequestsInOnePassIsAnswered) {
    EXPECT_EQ(Ask(ParseHex("03020046 03020045")), ParseHex("0303003D00"));
    EXPECT_EQ(Ask(ParseHex("03020046")), ParseHex("0303003D00"));
}

TEST_F(RingFixture, RequestSplitOverTwoPassesIsAnsweredOnce) {
    Send(ParseHex("0302"));
    EXPECT_EQ(device->ReadDataFromAppShm(), 2);
    Send(ParseHex("0046"));
    EXPECT_EQ(device->ReadDataFromAppShm(), 2);
    EXPECT_EQ(device->ReadDataFromAppShm(), 0);
    EXPECT_EQ(Received(), ParseHex("0303003D00"));
}

// A front end that died half-way through writing a request: once no byte came for 500 ms the
// daemon stops waiting for the rest, so the next front end's request is not taken for it.
TEST_F(RingFixture, UnfinishedRequestIsDroppedAfterHalfASecond) {
    static uint64_t now;
    now = 1000;
    device->SetPipelineClock([] { return now; });
    struct Case {
        const char* what;
        uint64_t pause;
        const char* reply;  // to the rest and the next request
    };
    const Case cases[] = {
        {"continued in time", kUnfinishedPacketMs - 1, "0303003D00"},
        {"abandoned", kUnfinishedPacketMs, "0303003D00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(ParseHex("030200"));
        EXPECT_EQ(device->ReadDataFromAppShm(), 3);
        now += c.pause;
        EXPECT_EQ(device->ReadDataFromAppShm(), 0);
        // In time, "46" ends the old packet; abandoned, a whole new request stands alone.
        EXPECT_EQ(Ask(ParseHex(c.pause < kUnfinishedPacketMs ? "46" : "03020046")), ParseHex(c.reply));
        EXPECT_EQ(Ask(ParseHex("03020046")), ParseHex("0303003D00"));
    }
}

TEST_F(RingFixture, SeventyBytesTakeTwoPasses) {
    Send(Bytes(70, 0x55));
    EXPECT_EQ(device->ReadDataFromAppShm(), 64);
    EXPECT_EQ(device->ReadDataFromAppShm(), 6);
    EXPECT_EQ(device->ReadDataFromAppShm(), 0);
}

// A length byte beyond the buffer is refused and the bytes after it looked at for a header.
TEST_F(RingFixture, OverlongLengthIsRefused) {
    EXPECT_EQ(Ask(Cat({ParseHex("03C8"), Bytes(60, 0x41)})), Bytes{});
    EXPECT_EQ(Ask(ParseHex("03020046")), ParseHex("0303003D00"));
}

TEST_F(RingFixture, ControllerCommandPassesThroughExactly) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    device->m_Port_fd = pipeFds[1];
    Send(ParseHex("00 0304 36 01 02 03 000000"));  // zero byte in front, padding behind
    EXPECT_EQ(device->ReadDataFromAppShm(), 6);
    uint8_t out[16];
    EXPECT_EQ(read(pipeFds[0], out, sizeof(out)), 6);
    EXPECT_EQ(Bytes(out, out + 6), ParseHex("030436010203"));
    device->m_Port_fd = -1;
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_EQ(Received(), Bytes{});
}

TEST_F(RingFixture, PassThroughWithoutPortReportsTheFailure) {
    Send(ParseHex("03033601 02"));
    EXPECT_EQ(device->ReadDataFromAppShm(), -1);
}

struct PointCase {
    uint8_t interface;
    tagPointInfo point;
    const char* packet;
};

TEST_F(RingFixture, PointPackets) {
    const PointCase cases[] = {
        {kDevInterfaceUSB, {0, 1, 1000, 2047, 0}, "0381D007FE0F"},
        {kDevInterfaceRS232, {3, 0, 0, 1, 0}, "0A8C00000200"},
        {kDevInterfaceUSB, {19, 1, -1, 5, 0}, "03CDFEFF0A00"},
    };
    for (const PointCase& c : cases) {
        device->DevInterface = c.interface;
        tagPointInfo point = c.point;
        device->PassPointToAP(device.get(), &point);
        EXPECT_EQ(Received(), ParseHex(c.packet)) << c.packet;
    }
}

// Whole packets or nothing: a front end must not read a cut packet as the start of the next.
TEST_F(RingFixture, FullRingTakesNoPartOfAPacket) {
    const Bytes filler(509, 0x11);
    ASSERT_EQ(device->WriteDataToAppShm(filler.data(), static_cast<int>(filler.size())), 509);
    tagPointInfo point{0, 1, 10, 10, 0};
    device->PassPointToAP(device.get(), &point);
    EXPECT_EQ(d2a->WriteIndex, 509);
    EXPECT_EQ(Ask(ParseHex("03020032")), filler);  // the reply of 20 bytes did not fit either
    device->PassPointToAP(device.get(), &point);
    EXPECT_EQ(Received(), ParseHex("038114001400"));
}

struct HostileCase {
    const char* name;
    int32_t tagPortFIFO::*field;
    bool appToDaemon;
    int32_t value;
};

class HostileHeaders : public RingFixture, public ::testing::WithParamInterface<HostileCase> {};

// The daemon reads nothing, writes nothing, and answers again once the header is sane.
TEST_P(HostileHeaders, NothingOutsideTheRingAndRecovery) {
    const HostileCase& c = GetParam();
    tagPortFIFO* ring = c.appToDaemon ? a2d : d2a;
    Send(ParseHex("03020046"));
    const int32_t saved = ring->*c.field;
    ring->*c.field = c.value;
    const int taken = device->ReadDataFromAppShm();
    device->ReadDataFromAppShm();
    if (c.field != &tagPortFIFO::Size) {
        EXPECT_EQ(taken, c.appToDaemon ? 0 : 4) << "bytes taken from a ring that counts as empty";
        EXPECT_EQ(d2a->WriteIndex, 0) << "a reply was written into a ring that counts as full";
    }
    ring->*c.field = saved;
    while (device->ReadDataFromAppShm() != 0) {}
    Received();
    EXPECT_EQ(Ask(ParseHex("03020046")), ParseHex("0303003D00"));
}

INSTANTIATE_TEST_SUITE_P(Values, HostileHeaders,
                         ::testing::Values(HostileCase{"A2DWriteTooBig", &tagPortFIFO::WriteIndex, true, 600},
                                           HostileCase{"A2DWriteNegative", &tagPortFIFO::WriteIndex, true, -1},
                                           HostileCase{"A2DWriteAtSize", &tagPortFIFO::WriteIndex, true, kFifoDataSize},
                                           HostileCase{"D2AReadTooBig", &tagPortFIFO::ReadIndex, false, 1 << 30},
                                           HostileCase{"D2AReadNegative", &tagPortFIFO::ReadIndex, false, -512},
                                           HostileCase{"A2DSizeZero", &tagPortFIFO::Size, true, 0},
                                           HostileCase{"D2ASizeHuge", &tagPortFIFO::Size, false, 1 << 30}),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             return std::string(info.param.name);
                         });

// With the size field changed the daemon still wraps at the size it made the ring with.
TEST_F(RingFixture, RingSizeIsNeverReadBack) {
    a2d->Size = 0;
    d2a->Size = 3;
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Ask(ParseHex("03020046")), ParseHex("0303003D00")) << i;
    EXPECT_EQ(d2a->Size, 3);
}

// A calibration tool that was killed leaves no one attached: the points go back to the desktop.
TEST_F(RingFixture, BranchFallsBackWhenNoFrontEndStaysAttached) {
    Bytes value(sizeof(BranchValue), 0);
    value[0] = 1;
    ASSERT_EQ(Ask(Cat({Bytes{0x03, kBranchLength, 0x00, 0x3D}, value})).size(), 4u + sizeof(BranchValue));
    ASSERT_EQ(device->m_BranchValue, kBranchRawToApp);
    Detach();
    const uint64_t limit = CDeviceObject::GetTimeInMillis() + 20000;
    while (device->m_BranchValue != kBranchDevices && CDeviceObject::GetTimeInMillis() < limit) {
        device->ReadDataFromAppShm();
        usleep(1000);
    }
    EXPECT_EQ(device->m_BranchValue, kBranchDevices);
}

struct SetBackCase {
    const char* name;
    const char* commands;  // pass-through commands of the front end before it went away
    const char* setBack;   // what the fallback then writes to the controller
};

// A front end killed in the middle of a run leaves the controller in the report format and
// filter it switched to: the fallback sets back what it left changed, and nothing else.
TEST_F(RingFixture, FallbackSetsBackTheFormatAndFilterLeftChanged) {
    const SetBackCase cases[] = {
        {"format and filter", "0302 3400 0303 360E01", "0303360E00 03023401"},
        {"format only", "0302 3400", "03023401"},
        {"set back by the front end", "0302 3400 0303 360E01 0303 360E00 0302 3401", ""},
        {"format 1 left as it was", "0302 3401", ""},
        {"another command", "0303 360F01 0302 3500", ""},
    };
    for (const SetBackCase& c : cases) {
        SCOPED_TRACE(c.name);
        int pipeFds[2];
        ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
        device->m_Port_fd = pipeFds[1];
        device->m_CmdHeader = kCmdHeaderUSB;
        Bytes commands = ParseHex(c.commands);
        for (size_t at = 0; at < commands.size();) {
            const size_t size = 2u + commands[at + 1];
            Send(Bytes(commands.begin() + static_cast<long>(at), commands.begin() + static_cast<long>(at + size)));
            ASSERT_EQ(device->ReadDataFromAppShm(), static_cast<int>(size));
            at += size;
        }
        Bytes written(64);
        ssize_t got = read(pipeFds[0], written.data(), written.size());
        ASSERT_EQ(got, static_cast<ssize_t>(commands.size()));  // the commands themselves
        Detach();
        const uint64_t limit = CDeviceObject::GetTimeInMillis() + 20000;
        while ((device->m_Rings.FormatChanged || device->m_Rings.FilterChanged) &&
               CDeviceObject::GetTimeInMillis() < limit) {
            device->ReadDataFromAppShm();
            usleep(1000);
        }
        got = read(pipeFds[0], written.data(), written.size());
        written.resize(got > 0 ? static_cast<size_t>(got) : 0);
        EXPECT_EQ(written, ParseHex(c.setBack));
        device->m_Port_fd = -1;
        close(pipeFds[0]);
        close(pipeFds[1]);
        d2a = AttachByKey(device->m_DeviceInfo.DeviceD2AKey);
        a2d = AttachByKey(device->m_DeviceInfo.DeviceA2DKey);
        ASSERT_NE(a2d, nullptr);
    }
}

// Key 0 is IPC_PRIVATE and marks a free manager entry: an object address whose low half gives 0
// for either ring (as sanitizer heaps hand out) folds its high half in.
TEST(RingKeys, NeverZeroForEitherRing) {
    const uint32_t distance = static_cast<uint32_t>(kA2DKeyDistance);
    const auto keyOf = [](uint64_t address) {
        return RingKeyBase(reinterpret_cast<const void*>(static_cast<uintptr_t>(address)));
    };
    EXPECT_EQ(keyOf(0x12345678u), 0x12345678u);  // the low half as it is
    for (uint32_t low : {0u, 0u - distance}) {
        const uint32_t key = keyOf(low);
        EXPECT_NE(key, 0u) << low;
        EXPECT_NE(key + distance, 0u) << low;
    }
    if (sizeof(void*) == 8) {
        EXPECT_EQ(keyOf(0x7b04ull << 32), 0x7b04u);  // the high half folded in
    }
}

}  // namespace
