// The client's ring functions: the empty and full rules, all-or-nothing writes, and rings
// whose header does not hold up.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "CPort.h"
#include "FrontDebug.h"

namespace {

tagPortFIFO EmptyRing() {
    tagPortFIFO ring;
    std::memset(&ring, 0, sizeof ring);
    // Size has to be set, since a ring whose Size is 0 counts as broken and takes no bytes. The
    // zeroed rest lets tests compare whole rings with memcmp.
    ring.Size = kFifoDataSize;
    return ring;
}

// Returns what the ring took: count, or 0 when the bytes do not all fit.
int Fill(tagPortFIFO* ring, int count) {
    std::vector<char> bytes(count, 'x');
    return WrtieFifoBuffer(ring, bytes.data(), count);
}

TEST(ClientRing, HoldsAtMostSizeLessOneAndWraps) {
    tagPortFIFO ring = EmptyRing();
    ring.ReadIndex = ring.WriteIndex = 500;  // the data wraps past the end
    EXPECT_TRUE(IsFifoEmpty(&ring));
    // One of the 512 places stays free, because equal indices already mean empty.
    EXPECT_EQ(Fill(&ring, 511), 511);
    EXPECT_TRUE(IsFifoFull(&ring));
    EXPECT_EQ(WriteFifo(&ring, 'y'), 0);
    char out[600];
    EXPECT_EQ(ReadFifoBuffer(&ring, out, 600), 511);
    EXPECT_TRUE(IsFifoEmpty(&ring));
    // 500 + 511 = 1011, which wraps at 512 to 499.
    EXPECT_EQ(ring.ReadIndex, 499);
}

TEST(ClientRing, PacketThatDoesNotFitIsNotStoredAtAll) {
    tagPortFIFO ring = EmptyRing();
    ASSERT_EQ(Fill(&ring, 509), 509);
    const tagPortFIFO before = ring;
    char packet[6] = {3, 4, 0, '6', 0, 0};
    // 509 bytes leave room for two, so the six are refused as a whole and not cut.
    EXPECT_EQ(WrtieFifoBuffer(&ring, packet, 6), 0);
    EXPECT_EQ(std::memcmp(&ring, &before, sizeof ring), 0);
    EXPECT_EQ(WrtieFifoBuffer(&ring, packet, 2), 2);
    EXPECT_TRUE(IsFifoFull(&ring));
}

TEST(ClientRing, RingWithABrokenHeaderMovesNoBytes) {
    const struct {
        int32_t size, read, write;
    } cases[] = {{0, 0, 0},    {100, 0, 5},   {1000, 0, 5},   {-512, 0, 5},
                 {512, -1, 5}, {512, 0, 512}, {512, 9999, 3}, {512, 3, -7}};
    for (const auto& c : cases) {
        tagPortFIFO ring = EmptyRing();
        ring.Size = c.size;
        ring.ReadIndex = c.read;
        ring.WriteIndex = c.write;
        char byte = 'x';
        EXPECT_TRUE(IsFifoEmpty(&ring)) << c.size << " " << c.read << " " << c.write;
        EXPECT_TRUE(IsFifoFull(&ring));
        EXPECT_EQ(WriteFifo(&ring, byte), 0);
        EXPECT_EQ(ReadFifo(&ring, &byte), 0);
        EXPECT_EQ(WrtieFifoBuffer(&ring, &byte, 1), 0);
        EXPECT_EQ(PurgeFifoBuffer(&ring, 512), 1);
        EXPECT_EQ(ring.ReadIndex, c.read);
        EXPECT_EQ(ring.WriteIndex, c.write);
    }
    EXPECT_TRUE(IsFifoEmpty(nullptr));
}

TEST(ClientRing, PurgeTellsWhetherTheRingRanEmpty) {
    tagPortFIFO ring = EmptyRing();
    Fill(&ring, 10);
    // Four of ten bytes go and six remain, hence 0. The next call asks for more than is left and
    // gets 1.
    EXPECT_EQ(PurgeFifoBuffer(&ring, 4), 0);
    EXPECT_EQ(PurgeFifoBuffer(&ring, 512), 1);
    EXPECT_TRUE(IsFifoEmpty(&ring));
}

TEST(ClientRing, PortWithoutRingsMovesNothing) {
    // An all-zero entry names no rings, so both directions move 0 bytes, yet the receive thread
    // still runs.
    DeviceInfoInShareMem entry = {};
    CPort port(entry);
    unsigned char bytes[4] = {3, 2, 0, '2'};
    EXPECT_EQ(port.Write(bytes, 4), 0);
    EXPECT_EQ(port.Read(bytes, 4), 0);
    EXPECT_EQ(port.m_pUser2DaemonFifo, nullptr);
    EXPECT_EQ(port.m_bThreadRunning, 1);
}

TEST(ShiftUSBHeader, ZeroBytesGoInFront) {
    unsigned char buffer[kPortBufferSize] = {3, 1, 'A'};
    byteShift = 1;
    shiftUSBHdr(buffer);
    // Back to 0 for the later tests too; the second call then shows that a zero shift leaves the
    // buffer alone.
    byteShift = 0;
    const unsigned char expected[] = {0, 3, 1, 'A', 0};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    shiftUSBHdr(buffer);
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
}

}  // namespace
