#include <gtest/gtest.h>

#include "engine/platform/OsVersion.h"

namespace kf {
namespace {

TSystemVersion System(DWORD platform, DWORD major, DWORD minor, DWORD build, bool workstation = true,
                      const wchar_t* servicePack = L"", bool extended = true, WORD servicePackMajor = 0) {
    TSystemVersion version;
    version.Valid = true;
    version.PlatformId = platform;
    version.Major = major;
    version.Minor = minor;
    version.Build = build;
    version.Extended = extended;
    version.ProductType = extended ? (workstation ? VER_NT_WORKSTATION : VER_NT_SERVER) : 0;
    version.ServicePackMajor = servicePackMajor;
    version.ServicePackText = servicePack;
    return version;
}

constexpr DWORD kNt = VER_PLATFORM_WIN32_NT, k9x = VER_PLATFORM_WIN32_WINDOWS;

TEST(OsVersionRecord, VersionsAndDescriptions) {
    TOsMetrics none;
    TOsMetrics mediaCenter;
    mediaCenter.MediaCenter = true;
    TOsMetrics x64;
    x64.X64 = true;
    const struct {
        TSystemVersion Version;
        TOsMetrics Metrics;
        int Number;
        const wchar_t* Description;
    } cases[] = {
        {System(kNt, 10, 0, 19045), none, 20, L"Windows 10"},
        {System(kNt, 10, 0, 22631), x64, 20, L"Windows 10 x64"},
        {System(kNt, 10, 0, 17763, false), none, 22, L"Windows 2019"},
        {System(kNt, 10, 0, 14393, false), none, 21, L"Windows 2016"},
        {System(kNt, 6, 3, 9600), none, 18, L"Windows 8.1"},
        {System(kNt, 6, 3, 9600, false), none, 19, L"Windows 2012 R2"},
        {System(kNt, 6, 4, 9841), none, 23, L"Windows NT New"},
        {System(kNt, 6, 0, 6002, true, L"Service Pack 2"), mediaCenter, 12, L"Windows Vista Service Pack 2"},
        {System(kNt, 5, 1, 2600, true, L"Service Pack 3"), mediaCenter, 10,
         L"Windows XP Media Center Service Pack 3"},
        {System(kNt, 5, 2, 3790, false), none, 11, L"Windows 2003"},
        {System(kNt, 4, 0, 1381), none, 8, L"Windows NT 4"},
        {System(k9x, 4, 10, 0x040A08AE), none, 4, L"Windows 98 SE"},  // build 2222
        {System(k9x, 4, 10, 0x040A07CE), none, 3, L"Windows 98"},     // build 1998
        {System(k9x, 4, 0, 1111), none, 2, L"Windows 95 OSR-2"},
        {System(k9x, 4, 90, 3000), none, 5, L"Windows ME"},
        {System(k9x, 5, 0, 0), none, 6, L"Windows 9x New"},
    };
    for (const auto& c : cases) {
        TOS os = OsRecordOf(c.Version, c.Metrics);
        EXPECT_EQ(os.Version, c.Number) << c.Description;
        EXPECT_EQ(os.Description, c.Description);
        EXPECT_EQ(os.WinNt, c.Version.PlatformId == kNt) << c.Description;
        EXPECT_EQ(os.Win9x ? os.Win9xVersion : os.WinNtVersion, c.Number) << c.Description;
    }
}

TEST(OsVersionRecord, ServicePackFromTheExtendedRecordElseFromTheTextsFourteenthCharacter) {
    TOsMetrics none;
    EXPECT_EQ(OsRecordOf(System(kNt, 5, 1, 2600, true, L"Service Pack 3", true, 3), none).ServicePack, 3u);
    EXPECT_EQ(OsRecordOf(System(kNt, 5, 0, 2195, true, L"Service Pack 4", false), none).ServicePack, 4u);
    EXPECT_EQ(OsRecordOf(System(kNt, 5, 0, 2195, true, L"Service Pk 4", false), none).ServicePack, 0u);
    // Without the extended record there is no product type: a server.
    EXPECT_EQ(OsRecordOf(System(kNt, 6, 1, 7601, true, L"", false), none).Version, 15);
}

TEST(OsVersionRecord, TheRunningSystemIsOfTheNtFamily) {
    TOS os;
    GetOsVersionRecord(os);
    EXPECT_TRUE(os.WinNt);
    EXPECT_FALSE(os.Description.empty());
    EXPECT_STREQ(OsVersionName(24), L"None");
}

}  // namespace
}  // namespace kf
