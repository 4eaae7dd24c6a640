// Reply assembly alone: short replies whole, long text replies over several reports, frames
// that break a long reply, hostile lengths, and which hooks a reply matches.
#include "ReplyAssembly.h"

#include <gtest/gtest.h>

#include "DaemonTestKit.h"

namespace {

// Each frame's result, and the reply buffer's first bytes after a whole reply ("= n hex").
Lines Assemble(tagReplyAssembly& state, const std::vector<Bytes>& frames) {
    uint8_t reply[kCommandBufSize] = {};
    Lines out;
    for (const Bytes& f : frames) {
        const int n = AssembleReply(state, reply, f.data(), static_cast<int>(f.size()));
        out.push_back(n > 0 ? "= " + ToHex(reply, static_cast<size_t>(n)) : std::to_string(n));
    }
    return out;
}

struct AssemblyCase {
    const char* name;
    std::vector<Bytes> frames;
    Lines results;
};

class ReplyAssemblyTest : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(ReplyAssemblyTest, GivesWholeReplies) {
    tagReplyAssembly state{};
    EXPECT_EQ(Assemble(state, GetParam().frames), GetParam().results);
}

const AssemblyCase kCases[] = {
    {"ShortUsbReplyTakenWhole", {Report({0x03, 0x05, 'X', 1, 2, 3, 4}, 8)}, {"= 0305580102030400"}},
    {"SerialReplyTakenWhole", {{0x0A, 0x04, 'D', 1, 2, 3}}, {"= 0a0444010203"}},
    {"NoHeaderRefused", {{0x05, 0x01, 'A'}, {}}, {"-1", "-1"}},
    {"LongTextOverThreeReports",
     {Report({0x03, 0x04, 'D', 0x07, 0xc1, 0xc2}, 64), Report({0x03, 0x04, 0x00, 0xc3, 0xc4, 0xc5}, 64),
      Report({0x03, 0x03, 0x00, 0xc6, 0xc7}, 64)},
     {"0", "0", "= 030844c1c2c3c4c5c6c7"}},
    {"LongTextInOneReport", {Report({0x03, 0x04, 'F', 0x02, 'a', 'b'}, 64)}, {"= 030346" + ToHex({'a', 'b'})}},
    {"OtherReplyBreaksLongText",
     {Report({0x03, 0x04, 'E', 0x07, 'a', 'b'}, 64), Report({0x03, 0x04, 'X', 1, 2, 3}, 64),
      Report({0x03, 0x02, 'F', 0x00}, 64)},
     {"0", "-1", "= 030146"}},
    {"ContinuationWithoutBytesRefused",
     {Report({0x03, 0x04, 'D', 0x05, 'a', 'b'}, 64), Report({0x03, 0x00, 0x00}, 64),
      Report({0x03, 0x04, 0x00, 'c', 'd', 'e'}, 64)},
     {"0", "-1", "= " + ToHex(Report({0x03, 0x04, 0x00, 'c', 'd', 'e'}, 64))}},
    {"LongerThanTheBufferDropped", {Report({0x03, 0x04, 'D', 126, 'x', 'y'}, 64)}, {"-1"}},
};

INSTANTIATE_TEST_SUITE_P(Replies, ReplyAssemblyTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Continuations that announce more than the buffer holds never write past it (the sanitizer
// build checks), and the assembly takes a good reply afterwards.
TEST(ReplyAssemblyHostileTest, LengthsPastTheBufferThenAGoodReply) {
    tagReplyAssembly state{};
    for (int total : {124, 125, 200, 255, 0}) {
        std::vector<Bytes> frames = {Report({0x03, 0x04, 'D', static_cast<uint8_t>(total), 'x', 'y'}, 64)};
        for (int i = 0; i < 40; ++i) frames.push_back(Report({0x03, 0x04, 0x00, 'p', 'q', 'r'}, 64));
        frames.push_back(Report({0x03, 0x00, 0x00}, 64));
        Assemble(state, frames);
    }
    EXPECT_EQ(Assemble(state, {Report({0x03, 0x04, 'D', 0x03, '1', '2'}, 64), Report({0x03, 0x02, 0x00, '3'}, 64)}),
              (Lines{"0", "= 0304443132" + ToHex({'3'})}));
}

TEST(ReplyHookTest, MatchesItsCommandAndSubCommand) {
    const struct {
        tagReplyHook hook;
        int16_t command, sub;
        bool match;
    } cases[] = {
        {{'D', -1}, 'D', 5, true}, {{'C', 7}, 'C', 7, true}, {{'C', 7}, 'C', 8, false},
        {{'C', 7}, 'D', 7, false}, {{0, -1}, 0, 0, false},   {{0, 0}, 0, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplyHookMatches(c.hook, c.command, c.sub), c.match)
            << c.hook.Command << "/" << c.hook.SubCommand << " against " << c.command << "/" << c.sub;
    }
}

}  // namespace
