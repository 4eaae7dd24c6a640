// The first contact's detectors and the hold filter alone, on timelines read from case files:
// cases/NAME.case plays contacts, cases/NAME.expected holds what each one came to.
//
// A case line is "@MS ID STATE X Y" (the time in milliseconds, then the contact), or
// "right-click ENABLE RANGE DURATION" / "hold ENABLE RANGE" to change the settings from the
// daemon's defaults; '#' starts a comment. The contacts pass as the point pipeline passes them:
// contact 0 through the nudge and (when enabled) the right click, every contact through the
// hold filter; a contact that gets through is recorded as sent, as the writers record it.
// Each contact gives one line, "@MS ID STATE X Y: sent|held|swallowed", after the lines of
// what the detectors did ("nudge", "right-click X Y").
#include "FirstContact.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class Timeline : public CDetectorSink {
public:
    void MoveNudge() override { m_Out << "nudge\n"; }
    // The device reports the release, clicks, and counts the touch as down until its release.
    void RightClick(int32_t x, int32_t y) override {
        m_Out << "right-click " << x << " " << y << "\n";
        m_Sent[0].state = 1;
    }

    std::string Play(std::istream& in) {
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            std::istringstream words(line);
            std::string head;
            if (!(words >> head)) continue;
            if (head == "right-click") {
                words >> m_RightClick.RightClickEnable >> m_RightClick.RightClickRange >>
                    m_RightClick.RightClickDuration;
            } else if (head == "hold") {
                int enable = 0;
                words >> enable >> m_Hold.HoldRange;
                m_Hold.HoldFilterEnable = static_cast<uint8_t>(enable);
            } else if (head[0] == '@') {
                tagPointInfo p{};
                words >> p.id >> p.state >> p.x >> p.y;
                Contact(std::stoull(head.substr(1)), p);
                m_Out << line.substr(0, line.find_last_not_of(' ') + 1) << ": " << m_Result << "\n";
            } else {
                m_Out << "bad line: " << line << "\n";
            }
        }
        return m_Out.str();
    }

private:
    void Contact(uint64_t now, const tagPointInfo& p) {
        m_Result = "swallowed";
        if (p.id == 0) {
            NudgeStep(m_State.Nudge, p, m_Sent[0].state, now, *this);
            const tagSentState sent{&m_Sent[0], m_Sent[1].state};
            if (m_RightClick.RightClickEnable == 1 &&
                RightClickStep(m_State.RightClick, m_RightClick, p, sent, now, *this) == 1) {
                return;
            }
        }
        if (HoldStep(m_State.HoldRef[p.id], m_Hold, p, m_Sent[p.id].state) == 1) {
            m_Result = "held";
            return;
        }
        m_Sent[p.id] = tagPointInfo{p.id, p.state & kPointTouching, p.x, p.y, 0};
        m_Result = "sent";
    }

    tagFirstContact m_State{};
    tagPointInfo m_Sent[kMaxContacts] = {};
    tagRightClick m_RightClick{1, {}, 10, 1500};
    tagHoldInfo m_Hold{1, {}, 10};
    std::ostringstream m_Out;
    const char* m_Result = "";
};

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(TOVINIX_LOGIC_CASES)) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const size_t dot = name.rfind(".case");
            if (dot != std::string::npos && dot + 5 == name.size()) names.push_back(name.substr(0, dot));
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FirstContactCaseTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FirstContactCaseTest, MatchesItsExpectedLines) {
    const std::string base = std::string(TOVINIX_LOGIC_CASES) + "/" + GetParam();
    std::ifstream in(base + ".case");
    ASSERT_TRUE(in) << base << ".case";
    const std::string expected = Slurp(base + ".expected");
    ASSERT_FALSE(expected.empty()) << base << ".expected";
    EXPECT_EQ(Timeline().Play(in), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstContactCaseTest, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(FirstContactCasesTest, CasesArePresent) { EXPECT_GE(CaseNames().size(), 3u); }

}  // namespace
