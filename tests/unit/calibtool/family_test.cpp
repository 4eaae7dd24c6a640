// The controller family code from the names the daemon double reports, and the tool words
// that set the port's "NoTimer".
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CPort.h"
#include "Calib.h"
#include "DoubleProcess.h"

namespace {

// One daemon double serves the whole suite, while each check opens its own CCalib on it. A test
// sends the names it wants before it calls Open.
class WithController : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_double = new DoubleProcess({"--entry", "6", "--path", "/dev/hidraw6"});
        ASSERT_TRUE(s_double->ready());
    }
    static void TearDownTestSuite() {
        delete s_double;
        s_double = nullptr;
    }
    // A new tool start on the controller: table, port, names.
    std::unique_ptr<CCalib> Open() {
        // Uses EXPECT throughout because the ASSERT macros need a function that returns void. A
        // caller that goes on to use the port has to allow for a failed open.
        std::unique_ptr<CCalib> calib(new CCalib());
        EXPECT_EQ(calib->InitGlobalTable(), TableState::Attached);
        EXPECT_EQ(calib->m_DeviceCount, 1);
        // Takes what CreateDevice prints out of the test's output; the text itself is not checked.
        testing::internal::CaptureStdout();
        EXPECT_EQ(calib->CreateDevice(1), 0);
        testing::internal::GetCapturedStdout();
        return calib;
    }
    static DoubleProcess* s_double;
};
DoubleProcess* WithController::s_double = nullptr;

// One pair of reported names with the family code expected for it; code 0 is expected where no row
// matches.
struct FamilyCase {
    const char* type;
    const char* model;
    int code;
    const char* shownModel;  // null: as reported
};

// Most matches stand beside a near miss that shows how strict the row is. "KEL" with "K4173" gives
// 2, but one character less in the model, or a type in small letters, gives 0. "sedra3650" with
// "sedra" still gives 12, while "SEDRA3650" with "pcap" gives 0.
TEST_F(WithController, FamilyCodeIsTheFirstMatchingRow) {
    const FamilyCase cases[] = {
        {"KEL", "K4173", 2, "KELVAN"},
        {"XKELX", "AK4173-ABCDEFGHIJ", 2, "KELVAN"},
        {"KEL", "K417", 0, nullptr},
        {"kel", "K4173", 0, nullptr},
        {"W", "NDV6130", 3, nullptr},
        {"w", "NDV6130", 0, nullptr},
        {"TQL", "TQLLENO", 4, nullptr},
        {"R", "TKR-3650R", 4, nullptr},
        {"TQL", "TKR-3650", 0, nullptr},
        {"WSQKL5140", "WSQKL5140", 5, nullptr},
        {"WSQKL5140", "WSQKL514", 0, nullptr},
        {"WSQ3650", "xWSQ3650", 6, nullptr},
        {"Dunma", "Dunma", 7, nullptr},
        {"DUNMA", "Dunma", 0, nullptr},
        {"QOR", "QOR", 8, nullptr},
        {"NWP", "NWP590D", 10, nullptr},
        {"NWP", "NWP590F", 10, nullptr},
        {"NWP", "NWP590E", 9, nullptr},
        {"NWP", "NWP", 9, nullptr},
        {"PCAP3150", "PCAP", 11, nullptr},
        {"PCAP3150", "PCA", 0, nullptr},
        {"SEDRA3650", "SEDRA-X", 12, nullptr},
        {"sedra3650", "sedra", 12, nullptr},
        {"Sedra3650", "PCAP", 12, nullptr},
        {"SEDRA3650", "pcap", 0, nullptr},
        {"SEDRA3650X", "SEDRA", 0, nullptr},
        {"SEDRA3650", "XSEDRA", 0, nullptr},
        {"PCAP3850", "P3850", 13, nullptr},
        {"PCAP3850", "P385", 0, nullptr},
        // Rows in order: both KEL and QOR match, KEL comes first.
        {"KELQOR", "K4173QOR", 2, "KELVAN"},
        {"W-R", "NDV6130 TKR-3650R", 3, nullptr},
        {"", "", 0, nullptr},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.model);
        // The names have to reach the double before Open, since the new CCalib takes them from
        // there.
        ASSERT_TRUE(s_double->Send(std::string("text dtype ") + c.type));
        ASSERT_TRUE(s_double->Send(std::string("text dmodel ") + c.model));
        std::unique_ptr<CCalib> calib = Open();
        // Stops the test here if no port was opened, because the next line goes through the
        // pointer.
        ASSERT_NE(calib->m_pPort, nullptr);
        EXPECT_EQ(calib->m_pPort->m_FamilyCode, c.code);
        EXPECT_STREQ(calib->m_TypeName, c.type);
        // Only the rows with code 2 expect another model name than the one sent.
        EXPECT_STREQ(calib->m_ModelName, c.shownModel ? c.shownModel : c.model);
    }
}

// longName has 3 + 100 = 103 characters, of which 63 are expected to remain. The model begins with
// "NWP590D", so the cut leaves the part that selects code 10.
TEST_F(WithController, NamesAreCutToTheirBuffers) {
    const std::string longName = "NWP" + std::string(100, 'N');
    ASSERT_TRUE(s_double->Send("text dtype " + longName));
    ASSERT_TRUE(s_double->Send("text dmodel NWP590D" + longName));
    std::unique_ptr<CCalib> calib = Open();
    EXPECT_EQ(std::string(calib->m_TypeName), longName.substr(0, 63));
    EXPECT_EQ(calib->m_pPort->m_FamilyCode, 10);
}

// The argument count is given apart from the words because CheckCalibType takes it as a separate
// value. code is the expected return value and noTimer the expected state of the port's flag.
struct NoTimerCase {
    int argc;
    const char* tool;
    const char* other;
    int code;
    int noTimer;
};

// The count must be exactly four: "Cal" with "NoTimer" sets the flag at 4 but not at 3. At four,
// codes 1, 2 and -1 let it be set, while 3 and 4 leave it at 0. Case does not matter in either
// word.
TEST_F(WithController, NoTimerOnlyWithACalibrationOrTheMenuAndFourArguments) {
    const NoTimerCase cases[] = {
        {1, "", "NoTimer", -1, 0},       {2, "Cal", "", 1, 0},
        {3, "Cal", "NoTimer", 1, 0},  // "Pivane Cal NoTimer"
        {4, "Cal", "notimer", 1, 1},  // with a device path
        {4, "cAL", "NoTimer", 1, 1},     {4, "Linz9", "NoTimer", 2, 1},
        {4, "Linz", "NoTimer", 3, 0},    {4, "Draw", "NoTimer", 4, 0},
        {4, "", "NoTimer", -1, 1},  // the menu's choice then runs without the timer
        {4, "Linz25", "NoTimer", -1, 1}, {5, "Cal", "NoTimers", 1, 0},
    };
    for (const NoTimerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.argc) + " " + c.tool + " " + c.other);
        // A new port for each row, so a flag set by one row cannot show up in the next.
        std::unique_ptr<CCalib> calib = Open();
        // Writable copies, since the function takes char pointers and the table holds literals.
        std::string tool = c.tool, other = c.other;
        EXPECT_EQ(CheckCalibType(calib.get(), c.argc, &tool[0], &other[0]), c.code);
        EXPECT_EQ(calib->m_pPort->m_bNoTimer, c.noTimer);
    }
    // Without a port there is nothing to set.
    CCalib bare;
    std::string tool = "Cal", other = "NoTimer";
    // The tool word still yields its code although m_bNoTimer has no port to live in.
    EXPECT_EQ(CheckCalibType(&bare, 4, &tool[0], &other[0]), 1);
}

}  // namespace
