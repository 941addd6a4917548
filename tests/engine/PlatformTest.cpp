#include "engine/platform/Platform.h"
#include "tests/engine/NtVersionRecord.h"

#include <gtest/gtest.h>

using namespace kf;
using kf::test::Nt;

namespace {

TVersionRecord Win9x(DWORD minor, DWORD buildWord) {
    TVersionRecord record = Nt(4, minor, buildWord);
    record.platformId = VER_PLATFORM_WIN32_WINDOWS;
    return record;
}

}  // namespace

TEST(Platform, OsLevelTable) {
    struct Case {
        TVersionRecord record;
        bool r2Update1;
        const wchar_t* level;
    };
    const Case cases[] = {
        {Win9x(0, 950), false, L"95"},
        {Win9x(10, 0x040A07CE), false, L"98"},
        {Win9x(10, 0x040A08AE), false, L"98SE"},
        {Win9x(90, 0), false, L"ME"},
        {Nt(4, 0, 1381), false, L"NT4"},
        {Nt(5, 2, 3790, true), false, L"2003"},
        {Nt(5, 2, 3790), false, L"XP"},
        {Nt(6, 0, 6001, true, L"Service Pack 1"), false, L"2008"},
        {Nt(6, 0, 6000, true), false, L"VISTA"},
        {Nt(6, 1, 7601), false, L"SEVEN"},
        {Nt(6, 1, 7601, true), false, L"2008R2"},
        {Nt(6, 2, 9200), false, L"METRO"},
        {Nt(6, 3, 9600, true), true, L"SERVER8R2U1"},
        {Nt(6, 3, 9600), true, L"METROR2U1"},
        {Nt(6, 3, 9600), false, L"METROR2"},
        {Nt(10, 0, 10240), false, L"TEN"},
        {Nt(10, 0, 10586), false, L"TENTWO"},
        {Nt(10, 0, 17763), false, L"TENSEVEN"},
        {Nt(10, 0, 18363), false, L"TENNINE"},
        {Nt(10, 0, 19045), false, L"TENFOURTEEN"},
        {Nt(10, 0, 22000), false, L"ELEVEN"},
        {Nt(10, 0, 22621), false, L"ELEVEN22"},
        {Nt(6, 4, 9841), false, L"TEN"},
        {Nt(10, 0, 14393, true), false, L"SERVERTEN"},
        {Nt(10, 0, 17763, true), false, L"SERVERELEVEN"},
        {Nt(10, 0, 20348, true), false, L"SERVERTHIRTEEN"},
        {Nt(11, 0, 30000), false, L"UNKNOWN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsLevelOf(c.record, c.r2Update1), c.level)
            << c.record.major << "." << c.record.minor << " build " << c.record.build;
}

TEST(Platform, BuildTestsAreIndependent) {
    EXPECT_FALSE(IsOsLevel(TOsBuildLevel::TenFourteen, Nt(10, 0, 22000)));
    EXPECT_TRUE(IsOsLevel(TOsBuildLevel::TenThirteen, Nt(10, 0, 22000)));
    EXPECT_FALSE(IsOsLevel(TOsBuildLevel::TenFourteen, Nt(10, 0, 22620)));
    EXPECT_TRUE(IsOsLevel(TOsBuildLevel::TenFourteen, Nt(10, 0, 22621)));
    EXPECT_TRUE(IsOsLevel(TOsBuildLevel::ServerThirteen, Nt(10, 0, 20348)));
    EXPECT_FALSE(IsOsLevel(TOsBuildLevel::TenTwo, TVersionRecord{})) << "a failed version query";
    EXPECT_TRUE(IsWindows11(Nt(10, 0, 22000)));
    EXPECT_FALSE(IsWindows11(Nt(10, 0, 21999)));
}

TEST(Platform, WindowsVersionRecord) {
    EXPECT_EQ(WindowsVersionOf(Win9x(10, 0x040A08AE)).minor, 11u);
    EXPECT_EQ(WindowsVersionOf(Win9x(10, 0x040A07CE)).minor, 10u);
    EXPECT_EQ(WindowsVersionOf(Nt(5, 1, 2600, false, L"Service Pack 10")).servicePack, 10);
    EXPECT_EQ(WindowsVersionOf(Nt(5, 1, 2600, false, L"Service Pack 1")).servicePack, 1);
    EXPECT_EQ(WindowsVersionOf(Nt(5, 1, 2600)).servicePack, 0);
    EXPECT_TRUE(ReadVersionRecord().valid);
}

TEST(Platform, BuildLabUpdateRevision) {
    EXPECT_TRUE(IsBuildLabR2Update1(L"9600.17031.amd64fre.winblue_gdr.140221-1952"));
    EXPECT_FALSE(IsBuildLabR2Update1(L"9600.16384.amd64fre.winblue_rtm.130821-1623"));
    EXPECT_FALSE(IsBuildLabR2Update1(L"9600.x17031.amd64fre"));
    EXPECT_FALSE(IsBuildLabR2Update1(L"9600"));
}

TEST(Platform, ArchitectureOfArm64Hosts) {
    TMachineFacts arm;  // a 32-bit process on an ARM64 host: no WOW64 answer
    arm.hasWow64Process2 = true;
    arm.nativeMachine = IMAGE_FILE_MACHINE_ARM64;
    arm.hasNativeSystemInfo = true;
    arm.processorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    arm.build = 19045;
    EXPECT_EQ(NativeArchitectureOf(arm), L"ARM64");
    EXPECT_TRUE(Is64BitWindows(arm, false));
    EXPECT_FALSE(Is64BitWindows(arm, true));

    arm.processorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    EXPECT_EQ(NativeArchitectureOf(arm), L"AMD64") << "emulated x64 before Windows 11";
    arm.build = 22000;
    EXPECT_EQ(NativeArchitectureOf(arm), L"ARM64");

    TMachineFacts plain;
    EXPECT_EQ(NativeArchitectureOf(plain), L"X86") << "without GetNativeSystemInfo";
    plain.hasNativeSystemInfo = true;
    plain.processorArchitecture = 5;
    EXPECT_EQ(NativeArchitectureOf(plain), L"UNKNOWN");
    EXPECT_FALSE(Is64BitWindows(plain, false));
    plain.is64BitProcess = true;
    EXPECT_TRUE(Is64BitWindows(plain, false));
}

TEST(Platform, RunningSystemIsSeenAs64Bit) {
    // The tests run as a 64-bit process, which only a 64-bit system runs.
    EXPECT_TRUE(Is64BitWindows(false));
    EXPECT_EQ(GetNativeArchitecture(), L"AMD64");
}
