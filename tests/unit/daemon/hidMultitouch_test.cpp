// Which entries of the hid-multitouch driver directory count as a bound controller.
#include <gtest/gtest.h>

#include "hidMultitouch.h"

namespace {

struct EntryCase {
    const char* entry;
    bool bound;
};

class DriverEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DriverEntryTest, MatchesOnlyThisVendorAndProduct) {
    EXPECT_EQ(MultitouchEntryMatches(GetParam().entry, "2de9", "0a1f"), GetParam().bound) << GetParam().entry;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DriverEntryTest,
    ::testing::Values(EntryCase{"0003:2DE9:0A1F.0004", true}, EntryCase{"0003:2de9:0a1f.0001", true},
                      EntryCase{"0018:2DE9:0A1F.000C", true},
                      // Another device that only holds the same four characters somewhere.
                      EntryCase{"0003:0A1F:2DE9.0004", false}, EntryCase{"0003:1234:0A1F.0004", false},
                      EntryCase{"0003:2DE9:0A1F0.0004", false}, EntryCase{"0003:2DE9:0A1F.00040", false},
                      EntryCase{"0003-2DE9-0A1F-0004", false}, EntryCase{"0003:2DE9:0A1G.0004", false},
                      EntryCase{"new_id", false}, EntryCase{"bind", false}, EntryCase{"", false}));

}  // namespace
