// Framing, long-text assembly and routing of what the daemon writes to a port, fed through a
// ring in this process with the port's own receive thread stopped, one pass at a time.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "CPort.h"

namespace {

typedef std::vector<unsigned char> Bytes;

struct Delivered {
    std::vector<Bytes> packets;
};

int RecordPacket(void* user, unsigned char* packet) {
    static_cast<Delivered*>(user)->packets.push_back(Bytes(packet, packet + kPointPacketSize));
    return 0;
}

class Framing : public ::testing::Test {
protected:
    void SetUp() override { Make(kDevInterfaceUSB); }
    void TearDown() override { Drop(); }

    void Make(uint8_t interface) {
        DeviceInfoInShareMem entry = {};
        entry.DevInterface = interface;
        m_port = new CPort(entry);
        m_port->StopReadThread();
        std::memset(&m_ring, 0, sizeof m_ring);
        m_ring.Size = kFifoDataSize;
        m_port->m_pDaemon2UserFifo = &m_ring;
        std::memset(&m_state, 0, sizeof m_state);
    }
    void Drop() {
        m_port->m_pDaemon2UserFifo = nullptr;  // not a segment: nothing to detach
        delete m_port;
    }
    // Writes the bytes as the daemon would and runs one pass of the receive thread.
    void Pass(const Bytes& bytes) {
        for (unsigned char b : bytes) ASSERT_EQ(WriteFifo(&m_ring, static_cast<char>(b)), 1);
        m_port->ReceivePass(&m_state);
    }
    // The frame handed to the requests since the last look, or an empty one.
    Bytes Handed() {
        if (!m_port->m_SignalCount) return Bytes();
        m_port->m_SignalCount = 0;
        const int length = m_port->m_ReplySlot[1] + 2;
        return Bytes(m_port->m_ReplySlot, m_port->m_ReplySlot + (length > kPortBufferSize ? kPortBufferSize : length));
    }

    CPort* m_port = nullptr;
    tagPortFIFO m_ring;
    tagRxState m_state;
};

TEST_F(Framing, FrameSplitOverTwoPassesIsHandedOnOnce) {
    Pass({0x03, 0x12, 0x00, '1', 1, 2, 3});
    EXPECT_EQ(Handed(), Bytes());
    Bytes rest(13, 7);
    Pass(rest);
    const Bytes frame = Handed();
    ASSERT_EQ(frame.size(), 20u);
    EXPECT_EQ(frame[3], '1');
    EXPECT_EQ(frame[19], 7);
    Pass({});
    EXPECT_EQ(Handed(), Bytes());
}

TEST_F(Framing, NoiseAndZeroLengthAreSkipped) {
    const struct {
        Bytes in, out;
    } cases[] = {
        {{0x00, 0x03, 0x00, 0x02, 0x00, ';'}, {0x03, 0x02, 0x00, ';'}},        // zero length byte
        {{0xFF, 0x41, 0x0A, 0x03, 0x02, 0x00, 'E'}, {0x03, 0x02, 0x00, 'E'}},  // noise, other header
        {Bytes(63, 0), {}},                                                    // rest of a report
        {{0x03, 0x03, 0x00, '=', 0x02}, {0x03, 0x03, 0x00, '=', 0x02}},
    };
    for (const auto& c : cases) {
        Pass(c.in);
        EXPECT_EQ(Handed(), c.out);
    }
}

TEST_F(Framing, PointPacketsGoToTheCallbackOnly) {
    Delivered got;
    EXPECT_EQ(m_port->RegisterHookCallBack(&got, RecordPacket), 1);
    const Bytes point = {0x03, 0x85, 0x10, 0x00, 0x20, 0x00};
    Pass(point);
    Pass({0x03, 0x81, 1, 2, 3, 4, 0x03, 0x02, 0x00, 'E'});
    ASSERT_EQ(got.packets.size(), 2u);
    EXPECT_EQ(got.packets[0], point);
    EXPECT_EQ(Handed(), (Bytes{0x03, 0x02, 0x00, 'E'}));
    EXPECT_EQ(m_port->UnRegisterHookCallBack(), 1);
    Pass(point);
    EXPECT_EQ(got.packets.size(), 2u);
    EXPECT_EQ(Handed(), Bytes());
}

TEST_F(Framing, LongTextIsAssembledAndHandedOnAfterItsLastPiece) {
    Pass({0x03, 0x04, 'E', 0x06, 'c', '0'});
    EXPECT_EQ(Handed(), Bytes());
    Pass({0x03, 0x04, 0x00, 'c', '1', 'c'});
    EXPECT_EQ(Handed(), Bytes());
    Pass({0x03, 0x02, 0x00, '2'});
    EXPECT_EQ(Handed(), (Bytes{0x03, 0x07, 'E', 'c', '0', 'c', '1', 'c', '2'}));
    EXPECT_EQ(Bytes(m_port->m_RxBuf, m_port->m_RxBuf + 9), (Bytes{0x03, 0x07, 'E', 'c', '0', 'c', '1', 'c', '2'}));
}

// The daemon hands on a controller's text already assembled: one to three characters give a
// length byte of at most 4, the form of a long text's first piece.
TEST_F(Framing, AssembledShortTextsAreHandedOnWhole) {
    const Bytes texts[] = {
        {0x03, 0x02, 'E', 'X'},
        {0x03, 0x03, 'E', 'X', '1'},
        {0x03, 0x03, 'F', 0x02, 'Q'},  // a first character of 2 still makes no first piece of 3 bytes
    };
    for (const Bytes& text : texts) {
        Pass(text);
        EXPECT_EQ(Handed(), text);
        Pass({0x03, 0x03, 0x00, '=', 0x00});  // the next reply is not taken for a piece
        EXPECT_EQ(Handed(), (Bytes{0x03, 0x03, 0x00, '=', 0x00}));
    }
}

// A long text left incomplete belongs to a request that has given up: the next request's
// replies are never absorbed as its pieces.
TEST_F(Framing, NewRequestDropsAnUnfinishedLongText) {
    Pass({0x03, 0x04, 'E', 0x58, 'X', '1'});
    EXPECT_EQ(Handed(), Bytes());
    m_port->m_bDropMerge = true;  // what every request attempt sets before it writes
    Pass({0x03, 0x03, 0x00, '=', 0x00});
    EXPECT_EQ(Handed(), (Bytes{0x03, 0x03, 0x00, '=', 0x00}));
}

TEST_F(Framing, BrokenLongTextIsDroppedWithTheFrameThatBrokeIt) {
    Pass({0x03, 0x04, 'D', 0x06, 'a', 'b'});
    Pass({0x03, 0x03, '3', 0x01, 0x00});  // a controller reply, not a continuation
    EXPECT_EQ(Handed(), Bytes());
    Pass({0x03, 0x02, 0x00, ';'});  // no text under way: an ordinary frame again
    EXPECT_EQ(Handed(), (Bytes{0x03, 0x02, 0x00, ';'}));
}

TEST_F(Framing, HostileLengthsNeverReachBeyondTheBuffers) {
    const Bytes good = {0x03, 0x02, 0x00, 'E'};
    for (int length = 126; length <= 255; ++length) {
        Bytes in = {0x03, static_cast<unsigned char>(length)};
        in.insert(in.end(), 200, 0x41);
        Pass(in);
        Handed();
        Pass(good);
        EXPECT_EQ(Handed(), good) << length;
    }
}

TEST_F(Framing, LongTextAnnouncingMoreThanTheBufferIsRefused) {
    Pass({0x03, 0x04, 'F', 0xFF, 'a', 'b'});  // would total 258 bytes
    for (int i = 0; i < 90; ++i) Pass({0x03, 0x04, 0x00, 'c', 'd', 'e'});
    Handed();
    Pass({0x03, 0x04, 'F', 0x7D, 'a', 'b'});  // 128 in all: the most that fits
    for (int i = 0; i < 41; ++i) Pass({0x03, 0x04, 0x00, 'c', 'd', 'e'});
    const Bytes frame = Handed();
    ASSERT_EQ(frame.size(), 128u);
    EXPECT_EQ(frame[1], 0x7E);
    EXPECT_EQ(frame[127], 'e');
}

TEST_F(Framing, SerialRepliesAreNeverMerged) {
    Drop();
    Make(kDevInterfaceRS232);
    Pass({0x03, 0x02, 0x00, 'E', 0x0A, 0x04, 'E', 0x03, 'a', 'b', 'c'});
    EXPECT_EQ(Handed(), (Bytes{0x0A, 0x04, 'E', 0x03, 'a', 'b'}));
}

TEST_F(Framing, FramesOfNeitherHeaderAreRefused) {
    unsigned char frame[kPortBufferSize] = {0x55, 0x02, 0x00, 'E'};
    int index = 0, total = 0, merging = 0;
    EXPECT_EQ(m_port->MergeCommandPacket(frame, &index, &total, 4, &merging), -1);
}

TEST(HookCommands, RegistrationAndRouting) {
    DeviceInfoInShareMem entry = {};
    CPort port(entry);
    Delivered got;
    EXPECT_EQ(port.RegisterHookCallBack(nullptr, RecordPacket), 0);
    EXPECT_EQ(port.m_pCallback, RecordPacket);
    for (int i = 0; i < kMaxHookCmd; ++i) ASSERT_EQ(port.RegisterHookCommand('3', i == 0 ? -1 : i), 0);
    EXPECT_EQ(port.RegisterHookCommand('3', 99), -2);
    EXPECT_EQ(port.CheckHookCmd(0x03, '3', 0x77), 1);  // sub-command -1 takes any
    EXPECT_EQ(port.CheckHookCmd(0x03, '4', 0x01), 0);
    EXPECT_EQ(port.CheckHookCmd(0x85, 0, 0), 1);
    port.UnregisterHookCommand('3', -1);
    EXPECT_EQ(port.CheckHookCmd(0x03, '3', 0x77), 0);
    EXPECT_EQ(port.CheckHookCmd(0x03, '3', 5), 1);
    port.ClearHookCommand();
    EXPECT_EQ(port.CheckHookCmd(0x03, '3', 5), 0);
    port.StopReadThread();
    EXPECT_EQ(port.RegisterHookCommand('3', 1), -1);
}

}  // namespace
