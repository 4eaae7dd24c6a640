// The request calls against the daemon double: the exact bytes each call puts into the
// application-to-daemon ring, and how replies, lost replies and extra replies come out.
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <unistd.h>

#include "DoubleFixture.h"
#include "FrontDebug.h"

namespace {

// Sets byteShift as a front end does at start, from a kernel version text.
void KernelIs(const char* version) {
    // The name lives in a writable array because mkstemp replaces the XXXXXX in place, and the
    // later calls need the name it produced.
    char path[] = "/tmp/procversionXXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    { std::ofstream(path) << version; }
    // The stream above is a temporary, destroyed at its semicolon, so the text is flushed and the
    // file closed before it is read here.
    GetKernelVersionFrom(path);
    GetUSBBytesShift();
    unlink(path);
}

// The two texts choose the framing in the table below: with 6.1 a short USB request goes out
// unshifted, with 2.6.32 it gets one zero byte in front.
const char kNewKernel[] = "Linux version 6.1.0-13-amd64 (debian-kernel@lists.debian.org)";
const char kOldKernel[] = "Linux version 2.6.32-5-amd64 (Debian 2.6.32-48)";

// One row of the table: interface and kernel fix the framing, call makes one request, and written
// and result say what must come out. The name in what becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
struct RequestCase {
    const char* what;
    const char* interface;
    const char* kernel;
    std::function<int(CPort&)> call;
    Bytes written;
    // Zero for most calls, but the text calls return the length of the text, such as 5 for the
    // model name.
    int result;
};

tagHoldInfo Hold() {
    // Zeroed first, so that the two alignment bytes behind HoldFilterEnable go out as the zeros
    // the "hold" row expects.
    tagHoldInfo hold = {};
    hold.HoldFilterEnable = 1;
    hold.HoldRange = 20;
    return hold;
}

// Static storage, because the table's lambdas capture nothing. The row that reads a block may
// leave anything here, since FilledBlock sets every word before the block is sent.
unsigned short g_block[kEEPROMBlockWords];

class RequestBytes : public WithDouble, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestBytes, WritesExactlyTheseBytesAndTakesTheReply) {
    const RequestCase& c = GetParam();
    Start({"--interface", c.interface});
    KernelIs(c.kernel);
    const int result = c.call(*m_port);
    // byteShift is a global, so it is put back before the checks; otherwise a row with the old
    // kernel would change the framing of the tests that follow.
    KernelIs(kNewKernel);
    EXPECT_EQ(result, c.result);
    // Comparing whole vectors checks the length too, so a padding byte too many or too few fails
    // the row.
    EXPECT_EQ(NextRx(), c.written);
}

// 03 0A 00 '=' and 1 as 8 little-endian bytes on 64-bit builds; 03 06 00 '=' and 4 bytes on 32-bit.
Bytes BranchBytes() {
    // The length counts the 00, the '=' and the value: 2 + 8 = 0x0A with an 8-byte long.
    Bytes bytes = {0x03, static_cast<unsigned char>(sizeof(unsigned long) + 2), 0x00, '=', 1};
    // Pads the value with zeros to its full width: the 5 bytes so far become 12 on a 64-bit build,
    // 8 on a 32-bit one.
    bytes.resize(4 + sizeof(unsigned long), 0);
    return bytes;
}

unsigned short* FilledBlock() {
    // Word i has i in its low byte and 0x80 + i in its high byte, so word 3 is 0x8303. No two
    // bytes of the block are equal, which makes swapped bytes or a misplaced word visible.
    for (int i = 0; i < kEEPROMBlockWords; ++i) g_block[i] = static_cast<unsigned short>(0x0101 * i + 0x8000);
    return g_block;
}

Bytes BlockBytes() {
    // 0x23 is 35: the 00, the 'L', the block number 1 and 32 data bytes. The two bytes in front of
    // them make the request 37 bytes long.
    Bytes bytes = {0x03, 0x23, 0x00, 'L', 0x01};
    for (int i = 0; i < kEEPROMBlockWords; ++i) {
        bytes.push_back(static_cast<unsigned char>(i));
        bytes.push_back(static_cast<unsigned char>(0x80 + i));
    }
    return bytes;
}

const RequestCase kRequestCases[] = {
    {"loopback", "usb", kNewKernel, [](CPort& p) { return p.SetLoopback(); }, {0x03, 0x01, 'A', 0, 0, 0}, 0},
    {"loopback_shift", "usb", kOldKernel, [](CPort& p) { return p.SetLoopback(); }, {0, 0x03, 0x01, 'A', 0, 0, 0}, 0},
    {"loopback_serial", "serial", kOldKernel, [](CPort& p) { return p.SetLoopback(); }, {0x0A, 0x01, 'A'}, 0},
    {"filter", "usb", kNewKernel, [](CPort& p) { return p.SetSCAPFilter(1); }, {0x03, 0x03, '6', 0x0E, 0x01, 0x00}, 0},
    {"filter_shift",
     "usb",
     kOldKernel,
     [](CPort& p) { return p.SetSCAPFilter(1); },
     {0x00, 0x03, 0x03, '6', 0x0E, 0x01, 0x00},
     0},
    {"filter_serial",
     "serial",
     kNewKernel,
     [](CPort& p) { return p.SetSCAPFilter(1); },
     {0x0A, 0x03, '6', 0x0E, 0x01},
     0},
    {"format", "usb", kNewKernel, [](CPort& p) { return p.SetFormat(2); }, {0x03, 0x02, '4', 0x02, 0, 0}, 0},
    {"eeprom_word",
     "usb",
     kNewKernel,
     [](CPort& p) {
         unsigned short w;
         return p.GetEEPROMData(5, &w);
     },
     {0x03, 0x02, 'C', 0x05, 0, 0},
     0},
    {"set_eeprom_word",
     "usb",
     kNewKernel,
     [](CPort& p) { return p.SetEEPROMData(5, 0x1234); },
     {0x03, 0x04, 'B', 0x05, 0x34, 0x12},
     0},
    {"model_name",
     "usb",
     kNewKernel,
     [](CPort& p) {
         char t[64] = {};
         return p.GetModelName(t, sizeof t);
     },
     {0x03, 0x01, 'E', 0, 0, 0},
     5},
    {"type_name_serial",
     "serial",
     kNewKernel,
     [](CPort& p) {
         char t[64] = {};
         return p.GetTypeName(t, sizeof t);
     },
     {0x0A, 0x01, 'F'},
     4},
    {"cal",
     "usb",
     kOldKernel,
     [](CPort& p) {
         tagCalInfo c;
         return p.GetCalInfo(&c);
     },
     {0x03, 0x02, 0x00, '2'},
     0},
    {"cal_serial",
     "serial",
     kNewKernel,
     [](CPort& p) {
         tagCalInfo c;
         return p.GetCalInfo(&c);
     },
     {0x0A, 0x02, 0x00, '2'},
     0},
    {"branch", "usb", kOldKernel,
     [](CPort& p) {
         unsigned long b = 1;
         return p.SetBranchInfo(&b);
     },
     BranchBytes(), 0},
    {"hold",
     "usb",
     kNewKernel,
     [](CPort& p) {
         tagHoldInfo h = Hold();
         return p.SetHoldInfo(&h);
     },
     {0x03, 0x0A, 0x00, '9', 1, 0, 0, 0, 20, 0, 0, 0},
     0},
    {"mouse_mode",
     "serial",
     kNewKernel,
     [](CPort& p) {
         int m = 4;
         return p.SetMouseMode(&m);
     },
     {0x0A, 0x06, 0x00, 'D', 4, 0, 0, 0},
     0},
    {"screen", "usb", kNewKernel, [](CPort& p) { return p.GetScreenNo(); }, {0x03, 0x02, 0x00, 'F'}, 0},
    {"sync_module", "usb", kNewKernel, [](CPort& p) { return p.SyncModuleData(); }, {0x03, 0x02, 0x00, 'C'}, 0},
    {"sync_ini", "usb", kNewKernel, [](CPort& p) { return p.SyncINIData(); }, {0x03, 0x02, 0x00, 'N'}, 0},
    {"daemon_fw",
     "usb",
     kNewKernel,
     [](CPort& p) {
         char t[64] = {};
         return p.GetDaemonFWVersion(t, sizeof t);
     },
     {0x03, 0x02, 0x00, 'I'},
     3},
    {"daemon_block",
     "usb",
     kNewKernel,
     [](CPort& p) { return p.GetDaemonEEPROMData(3, g_block); },
     {0x03, 0x03, 0x00, 'M', 0x03},
     0},
    {"set_daemon_block", "usb", kNewKernel, [](CPort& p) { return p.SetDaemonEEPROMData(1, FilledBlock()); },
     BlockBytes(), 0},
};

INSTANTIATE_TEST_SUITE_P(Calls, RequestBytes, ::testing::ValuesIn(kRequestCases),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.what; });

class Replies : public WithDouble {
protected:
    void SetUp() override { Start(); }
};

TEST_F(Replies, RecordsTravelBothWays) {
    tagEdgeInfo edge = {};
    edge.EdgeLeft = 90;
    edge.EdgeRight = 110;
    // A negative value and one beyond 16 bits show that sign and full width survive the trip.
    edge.EdgeTop = -5;
    edge.EdgeBottom = 100000;
    edge.EdgeCompensate = 1;
    ASSERT_EQ(m_port->SetEdgeInfo(&edge), 0);
    NextRx();
    tagEdgeInfo back;
    // The 0xEE fill makes a byte that the reply did not set stand out in the comparison, which
    // covers the alignment bytes as well.
    std::memset(&back, 0xEE, sizeof back);
    ASSERT_EQ(m_port->GetEdgeInfo(&back), 0);
    EXPECT_EQ(std::memcmp(&back, &edge, sizeof edge), 0);
    int mode = 0x0304;  // only the low byte is kept
    ASSERT_EQ(m_port->SetMouseMode(&mode), 0);
    // Cleared so that the 4 below can only come from the reply.
    mode = 0;
    ASSERT_EQ(m_port->GetMouseMode(&mode), 0);
    EXPECT_EQ(mode, 4);
}

TEST_F(Replies, FixturesGiveResultsAndOutputs) {
    char text[64];
    std::memset(text, 'z', sizeof text);
    // The length 09 counts the 00, the 40 and seven letters, and the call returns the seven.
    ASSERT_TRUE(Send("script 03 09 00 40 41 42 43 44 45 46 47"));
    EXPECT_EQ(m_port->GetDaemonFWVersion(text, sizeof text), 7);
    EXPECT_STREQ(text, "ABCDEFG");
    // A zero inside the text ends the string after "AB", yet the result still counts all seven
    // bytes of the reply.
    ASSERT_TRUE(Send("script 03 09 00 41 41 42 00 44 45 46 47"));
    EXPECT_EQ(m_port->GetDaemonModelName(text, sizeof text), 7);
    EXPECT_STREQ(text, "AB");
    ASSERT_TRUE(Send("script 03 09 00 42 41 42 43 44 45 46 47"));
    EXPECT_EQ(m_port->GetDaemonTypeName(text, 4), 7);
    EXPECT_STREQ(text, "ABC");  // cut to the room given, and terminated
    // A reply without the 00: word number 07, then the value low byte first, so 34 12 is 0x1234.
    ASSERT_TRUE(Send("script 03 04 43 07 34 12"));
    unsigned short word = 0;
    EXPECT_EQ(m_port->GetEEPROMData(7, &word), 0);
    EXPECT_EQ(word, 0x1234);
    ASSERT_TRUE(Send("script 03 03 00 3d 02"));
    EXPECT_EQ(m_port->GetScreenNo(), 2);
}

TEST_F(Replies, LongTextInFourBytePiecesGivesTheWholeText) {
    ASSERT_TRUE(Send("text model ABCDEF"));
    char text[64] = {};
    EXPECT_EQ(m_port->GetModelName(text, sizeof text), 6);
    EXPECT_STREQ(text, "ABCDEF");
    EXPECT_EQ(NextRx(), (Bytes{0x03, 0x01, 'E', 0, 0, 0}));
    // 36 characters fill exactly nine pieces of four, so no shorter last piece marks the end of
    // this text.
    ASSERT_TRUE(Send("text fw 1234567890abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(m_port->GetFWVersion(text, sizeof text), 36);
    EXPECT_STREQ(text, "1234567890abcdefghijklmnopqrstuvwxyz");
}

TEST_F(Replies, PointPacketsReachTheCallbackAndWakeNoRequest) {
    struct Count {
        // Atomic because the receive thread counts while the test thread reads.
        std::atomic<int> packets{0};
    } count;
    // It captures nothing and so converts to a plain function pointer; the counter reaches it
    // through the user argument.
    auto onPoint = [](void* user, unsigned char* packet) {
        if (packet[1] & kPointStatusBit) ++static_cast<Count*>(user)->packets;
        return 0;
    };
    ASSERT_EQ(m_port->RegisterHookCallBack(&count, onPoint), 1);
    ASSERT_TRUE(Send("points 300"));
    ASSERT_FALSE(m_double->WaitFor("done points", std::chrono::seconds(20)).empty());
    // "done points" tells only that the double has finished its side. The receive thread may still
    // be reading, so the count is polled until a deadline.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (count.packets < 300 && std::chrono::steady_clock::now() < until) BusyWait(5);
    EXPECT_EQ(count.packets, 300);
    // A point packet counted as a reply would leave a signal behind and wake a later request that
    // has no reply yet.
    EXPECT_EQ(m_port->m_SignalCount, 0);
    // count lives on this test's stack, so the callback has to be gone before the test returns.
    m_port->UnRegisterHookCallBack();
}

TEST_F(Replies, FullRingFailsAtOnceAndLeavesTheRingAsItWas) {
    ASSERT_TRUE(Send("fill"));
    // Copies header and data together, so the comparison below catches a moved index as well as a
    // stray byte.
    const tagPortFIFO before = *m_port->m_pUser2DaemonFifo;
    tagCalInfo cal = {};
    // The result is -1 and not the 110 of a request that waited for its reply in vain.
    EXPECT_EQ(m_port->SetCalInfo(&cal), -1);
    EXPECT_EQ(std::memcmp(m_port->m_pUser2DaemonFifo, &before, sizeof before), 0);
}

// Each copy of a reply may be taken by the next request of the same kind, but no request
// fails because of one.
TEST_F(Replies, ReplySentTwiceDoesNotFailLaterRequests) {
    ASSERT_TRUE(Send("script 03 03 00 3d 00|03 03 00 3d 00"));
    EXPECT_EQ(m_port->GetScreenNo(), 0);
    tagCalInfo cal;
    // A left-over screen reply must not be taken as the answer to a request of another kind.
    EXPECT_EQ(m_port->GetCalInfo(&cal), 0);
    EXPECT_EQ(m_port->SyncModuleData(), 0);
    ASSERT_TRUE(Send("twice"));
    EXPECT_EQ(m_port->SyncModuleData(), 0);
    EXPECT_EQ(m_port->GetScreenNo(), 0);
    EXPECT_EQ(m_port->SyncModuleData(), 0);
}

TEST_F(Replies, HostileFramesLeaveThePortWorking) {
    // Two batches cover the lengths 126 to 190 and 191 to 255. Each frame promises that many bytes
    // but brings only two. All 130 frames together are 520 bytes, more than the 511 a ring can
    // hold; one batch is 260.
    for (int first = 126; first <= 255; first += 65) {
        std::string hostile = "emit";
        for (int length = first; length < first + 65 && length <= 255; ++length) {
            char frame[16];
            snprintf(frame, sizeof frame, " 03 %02x 00 40", length);
            hostile += frame;
        }
        ASSERT_TRUE(Send(hostile));
    }
    ASSERT_TRUE(Send("emit 03 04 45 ff 61 62 03 04 00 63 64 65 03 04 00 63 64 65"));
    char text[8];
    ASSERT_TRUE(Send("text dfw FW-LONGER-THAN-THE-ROOM"));
    // The result is the full length of 23, although only seven characters and the terminator fit
    // in the room of 8.
    EXPECT_EQ(m_port->GetDaemonFWVersion(text, sizeof text), 23);
    EXPECT_STREQ(text, "FW-LONG");
}

TEST_F(Replies, StaleBytesAreEmptiedWhenThePortOpens) {
    // Copied out because the port that holds the entry is deleted on the next line. That port must
    // be gone before the bytes are sent, or its receive thread would read them.
    const DeviceInfoInShareMem entry = m_port->m_DeviceInfo;
    m_port.reset();
    ASSERT_TRUE(Send("emit 03 03 00 3d 07 03 85 01 00 01 00"));  // an old reply, a point
    char log[] = "/tmp/portlogXXXXXX";
    close(mkstemp(log));
    std::strcpy(LogPath, log);
    ShowDebugPosition = 0;
    // The log settings are made before the port is, because the purge message looked for below is
    // written while it opens.
    DbgLevel = DBG_THREAD;
    m_port.reset(new CPort(entry));
    m_port->StopReadThread();  // the log settings are fixed while a receive thread runs
    DbgLevel = 0;
    ShowDebugPosition = 1;
    const tagPortFIFO* ring = m_port->m_pDaemon2UserFifo;
    // Equal indices mean an empty ring. With the receive thread stopped, nothing moves them during
    // the check.
    EXPECT_EQ(ring->ReadIndex, ring->WriteIndex);
    // Without the thread, no reply would reach the GetScreenNo call at the end.
    m_port->StartReadThread();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(log);
    EXPECT_NE(text.find("<Thread> <CPort> Purge fifo OK\n"), std::string::npos) << text;
    EXPECT_EQ(m_port->GetScreenNo(), 0);  // not the 7 that was waiting
}

class Images : public WithDouble {
protected:
    void SetUp() override { Start(); }
};

TEST_F(Images, DaemonImageWithBadCheckWordKeepsAllWords) {
    ASSERT_TRUE(Send("deeprom 5 7"));
    // Word 63 is the check word. With word 5 set to 7 it should be 0x55 + 7 = 0x5C, so 0x55 is
    // wrong.
    ASSERT_TRUE(Send("deeprom 63 0x55"));
    unsigned short image[kEEPROMWords];
    std::memset(image, 0xAA, sizeof image);
    EXPECT_EQ(m_port->GetDaemonEEPROM(image), -1);
    // The failed check is told only by the -1; every word is still handed over, the bad check word
    // included.
    for (int i = 0; i < kEEPROMWords; ++i) EXPECT_EQ(image[i], i == 5 ? 7 : i == 63 ? 0x55 : 0) << i;
    ASSERT_TRUE(Send("deeprom 63 0x5C"));
    EXPECT_EQ(m_port->GetDaemonEEPROM(image), 0);
}

TEST_F(Images, AllZeroImageGoesOutWithSeedChecksum) {
    unsigned short image[kEEPROMWords] = {};
    EXPECT_EQ(m_port->SetDaemonEEPROM(image), 0);
    // The call stores the checksum in the caller's image: the seed 0x55 plus 63 zero words.
    EXPECT_EQ(image[63], 0x55);
    Bytes last;
    // One request goes out per block; only the last is kept, as it carries word 63.
    for (int block = 0; block < kEEPROMBlocks; ++block) last = NextRx();
    ASSERT_EQ(last.size(), 37u);
    EXPECT_EQ(last[4], 3);
    // Five bytes come before the data, so the block's sixteenth word lies at 35 and 36, low byte
    // first.
    EXPECT_EQ(last[35], 0x55);
    EXPECT_EQ(last[36], 0x00);
    unsigned short back[kEEPROMWords];
    EXPECT_EQ(m_port->GetDaemonEEPROM(back), 0);
    EXPECT_EQ(back[63], 0x55);
}

TEST_F(Images, ControllerImageWordByWord) {
    tagEEPROMImage image;
    EEPROMSetDefault(&image);
    const unsigned short checksum = image.Word[63];
    // A wrong check word in the caller's image: the controller must get the computed one instead,
    // as the read of word 63 shows.
    image.Word[63] = 0xAAAA;
    EXPECT_EQ(m_port->SetEEPROM(image.Word), 0);
    EXPECT_EQ(image.Word[63], 0xAAAA);  // the caller's image is not changed
    unsigned short word = 0;
    ASSERT_EQ(m_port->GetEEPROMData(63, &word), 0);
    EXPECT_EQ(word, checksum);
    unsigned short back[kEEPROMWords];
    std::memset(back, 0xBB, sizeof back);
    EXPECT_EQ(m_port->GetEEPROM(back), 0);
    EXPECT_EQ(std::memcmp(back, image.Word, 63 * 2), 0);
    EXPECT_EQ(back[63], 0xBBBB);  // compared, never stored
    ASSERT_TRUE(Send("ceeprom 63 0x1111"));
    // A wrong check word gives -1, but words 0 to 62 are delivered all the same.
    EXPECT_EQ(m_port->GetEEPROM(back), -1);
    EXPECT_EQ(std::memcmp(back, image.Word, 63 * 2), 0);
}

}  // namespace
