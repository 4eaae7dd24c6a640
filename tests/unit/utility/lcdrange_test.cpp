// LCDRange: bounds, button steps, the hundred mode's read-out and how often it reports a change.
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "UtilityFixture.h"
#include "frame.h"

namespace {

// Checks one range widget at a time, without a tab or a daemon. The table test builds a widget
// from a row, performs the row's single action and compares the value, the read-out and the number
// of ChangeValue signals. The other tests cover setRange itself: which bounds it refuses, and that
// a refusal leaves the former state in force. In each test the spy is attached after the starting
// value is set, so the setup's own signals are not counted.
enum Action { kSmaller, kLarger, kSetValue, kKeyRight };

// The value and the read-out are separate expectations because in mode 1 they can differ.
struct RangeCase {
    const char* name;
    int mode;
    int minValue, maxValue;  // minValue -1: setRange never called
    int start;
    Action action;
    int argument;  // kSetValue's value
    int value, shown, changes;
};

// A button press that moves the value reports two changes, while setValue or a slider key reports
// one, and an action that leaves the value alone reports none. Mode 1 buttons step by 100 and stop
// at the bounds: 450 + 100 would be 550 and becomes 500, 100 - 100 would be 0 and becomes 50. Its
// read-out ends in 0, so 1234 shows as 1230.
const RangeCase kCases[] = {
    {"unit Smaller at the minimum", 0, 0, 20, 0, kSmaller, 0, 0, 0, 0},
    {"unit Smaller one above the minimum", 0, 0, 20, 1, kSmaller, 0, 0, 0, 2},
    {"unit Larger at the maximum", 0, 0, 20, 20, kLarger, 0, 20, 20, 0},
    {"unit Larger below the maximum", 0, 0, 30, 10, kLarger, 0, 11, 11, 2},
    {"unit equal bounds: Smaller", 0, 5, 5, 5, kSmaller, 0, 5, 5, 0},
    {"unit equal bounds: Larger", 0, 5, 5, 5, kLarger, 0, 5, 5, 0},
    {"unit setValue to the shown value", 0, 0, 20, 7, kSetValue, 7, 7, 7, 0},
    {"unit setValue beyond the range", 0, 0, 20, 7, kSetValue, 25, 20, 20, 1},
    {"unit slider key steps by the single step", 0, 50, 150, 100, kKeyRight, 0, 110, 110, 1},
    {"unit before setRange: Smaller at 0", 0, -1, -1, 0, kSmaller, 0, 0, 0, 0},
    {"unit before setRange: Larger at 9999", 0, -1, -1, 9999, kLarger, 0, 9999, 9999, 0},
    {"hundred Larger clamps to the maximum", 1, 50, 500, 450, kLarger, 0, 500, 500, 2},
    {"hundred Larger at the maximum", 1, 50, 500, 500, kLarger, 0, 500, 500, 0},
    {"hundred Smaller clamps to the minimum", 1, 50, 500, 100, kSmaller, 0, 50, 50, 2},
    {"hundred Smaller steps by 100", 1, 500, 3000, 1500, kSmaller, 0, 1400, 1400, 2},
    {"hundred drag shows the last digit 0", 1, 500, 3000, 1500, kSetValue, 1234, 1234, 1230, 1},
};

class LCDRangeTable : public ::testing::TestWithParam<RangeCase> {};

TEST_P(LCDRangeTable, StepsValueReadOutAndChanges) {
    const RangeCase& c = GetParam();
    LCDRange range("Range:", c.mode);
    if (c.minValue >= 0) range.setRange(c.minValue, c.maxValue);
    // The single step of 10 moves the slider by key, 100 to 110, but not the mode 0 buttons, which
    // still go from 10 to 11.
    range.setSingleStep(10);
    range.setPageStep(10);
    range.setValue(c.start);
    // A start outside the row's bounds would be clamped and make the row meaningless, so the test
    // stops here.
    ASSERT_EQ(range.value(), c.start);
    QSignalSpy changes(&range, &LCDRange::ChangeValue);
    switch (c.action) {
        case kSmaller: QTest::mouseClick(Button(&range, "Smaller"), Qt::LeftButton); break;
        case kLarger: QTest::mouseClick(Button(&range, "Larger"), Qt::LeftButton); break;
        case kSetValue: range.setValue(c.argument); break;
        case kKeyRight: QTest::keyClick(range.findChild<QSlider*>(), Qt::Key_Right); break;
    }
    EXPECT_EQ(range.value(), c.value);
    EXPECT_EQ(Shown(&range), c.shown);
    EXPECT_EQ(changes.count(), c.changes);
}

INSTANTIATE_TEST_SUITE_P(Cases, LCDRangeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RangeCase>& info) {
                             std::string name;
                             // Test names may not hold spaces or punctuation, and they must stay
                             // unique after the replacement, so two rows must not differ in such
                             // characters alone.
                             for (const char* p = info.param.name; *p; ++p) name += isalnum(*p) ? *p : '_';
                             return name;
                         });

struct RefusedRange {
    int minValue, maxValue;
};

class LCDRangeRefused : public ::testing::TestWithParam<RefusedRange> {};

// A refused range shows one box and leaves the bounds, the slider's range and the value alone.
TEST_P(LCDRangeRefused, BoxAndFormerRangeKept) {
    // Must be in place before the refused setRange below opens its modal box.
    ModalBoxes boxes;
    LCDRange range("Range:", 0);
    range.setRange(10, 20);
    range.setValue(20);
    QSignalSpy changes(&range, &LCDRange::ChangeValue);
    range.setRange(GetParam().minValue, GetParam().maxValue);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].title, "Warning!");
    EXPECT_EQ(boxes.Seen()[0].text, "\nsetRange is failure.");
    EXPECT_EQ(range.value(), 20);
    EXPECT_EQ(changes.count(), 0);
    // The value sits at the old maximum, so a press that moved it would show that the upper bound
    // had changed; setValue(0) then tests the lower one, which must still be 10.
    QTest::mouseClick(Button(&range, "Larger"), Qt::LeftButton);
    EXPECT_EQ(range.value(), 20);
    range.setValue(0);
    EXPECT_EQ(range.value(), 10);
}

// One row per reason for refusal: a maximum above 9999, a negative minimum, and a minimum above
// the maximum.
INSTANTIATE_TEST_SUITE_P(Ranges, LCDRangeRefused,
                         ::testing::Values(RefusedRange{0, 10000}, RefusedRange{-1, 5}, RefusedRange{6, 5}));

TEST(LCDRangeBounds, WidestAndEqualRangesAccepted) {
    ModalBoxes boxes;
    LCDRange range("Range:", 1);
    range.setRange(0, 9999);
    range.setValue(9999);
    EXPECT_EQ(range.value(), 9999);
    // Moving the range clamps the value, which is a change.
    QSignalSpy changes(&range, &LCDRange::ChangeValue);
    // Equal bounds are valid, unlike reversed ones, and pull the value from 9999 down to 5.
    range.setRange(5, 5);
    EXPECT_EQ(range.value(), 5);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
