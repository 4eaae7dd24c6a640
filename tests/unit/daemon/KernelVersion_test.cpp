#include "KernelVersion.h"

#include "DaemonParam.h"
#include "TempLog.h"

namespace {

using KernelVersionTest = TempLogTest;

TEST_F(KernelVersionTest, VersionTextGivesNumbersAndZeroByteRule) {
    struct Case {
        const char* text;
        int32_t major, minor, release, shift;
    };
    const Case cases[] = {
        {"Linux version 2.6.32-5-amd64 (Debian 2.6.32-48squeeze6) (gcc version 4.3.5)", 2, 6, 32, 1},
        {"Linux version 2.6.35", 2, 6, 35, 0},
        {"Linux version 2.6.34.1-rc", 2, 6, 34, 1},
        {"Linux version 2.6.0", 2, 6, 0, 1},
        {"Linux version 3.2.0-4-amd64 (debian-kernel@lists.debian.org)", 3, 2, 0, 0},
        {"Linux version 6.1.0-18-amd64 (debian-kernel@lists.debian.org) (gcc-12 (Debian 12.2.0-14) 12.2.0)", 6, 1, 0,
         0},
        {"Linux version 99999999999.6.30", INT32_MAX, 6, 30, 0},
        {"Linux version 2", 2, 0, 0, 0},
        {"Linux versio", 0, 0, 0, 0},
        // Only the first 64 bytes count: the release number lies beyond them.
        {"Linux version 2.6xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.7.7", 2, 6, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(Path("version"), c.text);
        GetKernelVersionFrom(Path("version").c_str());
        GetUSBBytesShift();
        EXPECT_EQ(Kernel_Major, c.major);
        EXPECT_EQ(Kernel_Minor, c.minor);
        EXPECT_EQ(Kernel_Release, c.release);
        EXPECT_EQ(bytesShift, c.shift);
    }
}

TEST_F(KernelVersionTest, MissingFileLeavesZerosAndSaysSo) {
    // A good file comes first, so that the globals hold 2.6.32; if the failed open left them
    // alone, the shift would come out as 1.
    WriteFile(Path("version"), "Linux version 2.6.32");
    GetKernelVersionFrom(Path("version").c_str());
    GetKernelVersionFrom(Path("missing").c_str());
    GetUSBBytesShift();
    EXPECT_EQ(Kernel_Major, 0);
    EXPECT_EQ(Kernel_Minor, 0);
    EXPECT_EQ(Kernel_Release, 0);
    EXPECT_EQ(bytesShift, 0);
    EXPECT_NE(Log().find("<Init> Open " + Path("missing") + " failed\n"), std::string::npos) << Log();
}

TEST_F(KernelVersionTest, NumbersAreLoggedAtInitBit) {
    WriteFile(Path("version"), "Linux version 3.2.0-4-amd64");
    GetKernelVersionFrom(Path("version").c_str());
    const std::string log = Log();
    size_t major = log.find("<Init> Kernel_Major = 3\n");
    size_t minor = log.find("<Init> Kernel_Minor = 2\n");
    size_t release = log.find("<Init> Kernel_Release = 0\n");
    EXPECT_NE(major, std::string::npos) << log;
    EXPECT_LT(major, minor);
    EXPECT_LT(minor, release);
    // npos is the largest size_t, so a missing release line would pass the comparison above; this
    // check rules that out.
    EXPECT_NE(release, std::string::npos);
}

}  // namespace
