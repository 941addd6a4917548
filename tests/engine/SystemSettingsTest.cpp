#include "engine/platform/SystemSettings.h"

#include "engine/platform/Platform.h"
#include "engine/platform/SystemInfo.h"
#include "tests/engine/NtVersionRecord.h"

#include <gtest/gtest.h>

using namespace kf;
using kf::test::Nt;

TEST(SystemSettings, AnswersOfTheVersionRecord) {
    const TVersionRecord eleven22 = Nt(10, 0, 22621, false), server2019 = Nt(10, 0, 17763, true),
                         server2008 = Nt(6, 0, 6001, true), sevenSp1 = Nt(6, 1, 7601, false, L"Service Pack 1"),
                         eightOne = Nt(6, 3, 9600, false);
    const struct {
        const char* Name;
        TVersionRecord Record;
        bool R2Update1;
        int Number;
        const wchar_t* Answer;
    } cases[] = {
        {"11 22H2", eleven22, false, 126, L"TRUE"},  {"11 22H2", eleven22, false, 122, L"TRUE"},
        {"11 22H2", eleven22, false, 99, L"FALSE"},  {"11 22H2", eleven22, false, 18, L"TRUE"},
        {"11 22H2", eleven22, false, 17, L"FALSE"},  {"2019", server2019, false, 114, L"TRUE"},
        {"2019", server2019, false, 121, L"FALSE"},  {"2019", server2019, false, 99, L"TRUE"},
        {"2019", server2019, false, 122, L"FALSE"},  {"2008", server2008, false, 76, L"FALSE"},
        {"2008", server2008, false, 69, L"TRUE"},    {"2008", server2008, false, 26, L"TRUE"},
        {"7 SP1", sevenSp1, false, 27, L"TRUE"},     {"7 SP1", sevenSp1, false, 28, L"FALSE"},
        {"7 SP1", sevenSp1, false, 79, L"TRUE"},     {"7 SP1", sevenSp1, false, 87, L"FALSE"},
        {"7 SP1", sevenSp1, false, 26, L"FALSE"},    {"8.1", eightOne, false, 95, L"FALSE"},
        {"8.1 Update 1", eightOne, true, 95, L"TRUE"}, {"8.1 Update 1", eightOne, true, 97, L"FALSE"},
    };
    for (const auto& c : cases) {
        std::optional<std::wstring> answer = VersionSettingAnswer(c.Number, c.Record, c.R2Update1);
        ASSERT_TRUE(answer) << c.Name << " " << c.Number;
        EXPECT_EQ(*answer, c.Answer) << c.Name << " " << c.Number;
    }
    EXPECT_FALSE(VersionSettingAnswer(61, eleven22, false)) << "not a version question";
}

// 2 GiB reported as 2046 MiB still counts as 2 GiB; a portrait screen
// counts as its landscape twin.
TEST(SystemSettings, MemoryAndScreenThresholds) {
    EXPECT_EQ(MemorySettingAnswer(7, 2046), L"TRUE");
    EXPECT_EQ(MemorySettingAnswer(7, 2045), L"FALSE");
    EXPECT_EQ(MemorySettingAnswer(1, 30), L"TRUE");
    for (auto [w, h] : {std::pair{1366, 768}, std::pair{768, 1366}}) {
        EXPECT_EQ(ScreenSettingAnswer(9, w, h), L"TRUE") << w;
        EXPECT_EQ(ScreenSettingAnswer(10, w, h), L"FALSE") << w;
    }
}

// What the running system says, asked the same way.
TEST(SystemSettings, TheRunningSystem) {
    SIZE screen = GetScreenSize();
    EXPECT_EQ(SystemSettingAnswer(61, L""), GetLocalComputerName());
    EXPECT_EQ(SystemSettingAnswer(75, L""), GetNativeArchitecture());
    EXPECT_EQ(SystemSettingAnswer(82, L""), std::to_wstring(screen.cx));
    EXPECT_EQ(SystemSettingAnswer(83, L""), std::to_wstring(screen.cy));
    EXPECT_EQ(SystemSettingAnswer(18, L""), L"TRUE");
    EXPECT_EQ(SystemSettingAnswer(65, L""), L"FALSE") << "a 64-bit process is no WOW64 process";
    for (int outside : {-1, kSystemSettingCount}) EXPECT_EQ(SystemSettingAnswer(outside, L""), L"ERROR");
    EXPECT_EQ(SystemSettingAnswer(59, L""), L"") << "no IIS administration";
    EXPECT_EQ(SystemSettingAnswer(96, L"Q:\\no such drive\\"), L"FALSE");
}
