// The advertised commands with the native engine, which advertises
// nothing: each makes what its plain command makes, and nothing waits for a
// Windows Installer package.
#include "engine/core/NativeSettings.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

constexpr wchar_t kProgIdKey[] = L"Software\\Classes\\KfTest.Advertised";

TEST(AdvertisedCommands, TheNativeEngineMakesThePlainShortcutAndFileType) {
    TempDir dir;
    TScriptRunner runner;
    PendingNativeLog().Clear();
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgIdKey);
    runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                     {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                     {L"Set Variable", {L"NATIVE_LOGGING", dir / L"logs\\P"}},
                     {L"Advertised Shortcut",
                      {L"Kite", L"Kite it", dir.Path(), dir / L"kite.exe", L"", L"", L"", L"0", L"0", L"KiteMenu"}},
                     {L"Advertised File Type",
                      {L"KfTest.Advertised", dir / L"kite.exe", L"Kite document", L"", L"", L".kfadv", L"", L"FALSE",
                       L"FALSE", L"", L"FALSE", L"TRUE", L"Kite.Placeholder"}},
                     {L"Accelerate Windows Installer", {L"TRUE", L"TRUE", L"TRUE"}}});
    EXPECT_TRUE(FileExists(dir / L"Kite.lnk"));
    wchar_t description[64] = {};
    DWORD size = sizeof description;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProgIdKey, nullptr, RRF_RT_REG_SZ, nullptr, description, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(description, L"Kite document");
    EXPECT_TRUE(ShortcutUpdateList().empty());
    EXPECT_TRUE(ProgIdUpdateList().empty());
    EXPECT_FALSE(PendingMsiStringPairs().has_value()) << "no package to speed up";
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgIdKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\.kfadv");
    PendingNativeLog().Clear();
}

}  // namespace
}  // namespace kf::test
