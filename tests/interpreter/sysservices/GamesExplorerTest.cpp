// The Games Explorer commands through a stand-in helper that records its
// calls, and "Delete Media Center" on the registry.
#include "engine/RegistryAccess.h"
#include "services/GameUX.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kf::test {
namespace {

std::vector<std::wstring> HelperCalls(const std::filesystem::path& log) {
    std::wifstream in(log);
    std::vector<std::wstring> lines;
    for (std::wstring line; std::getline(in, line);) {
        // The thread is another than the caller's: the helper runs on its own.
        size_t bar = line.find_last_of(L'|');
        EXPECT_NE(line.substr(bar + 1), std::to_wstring(GetCurrentThreadId())) << line;
        lines.push_back(line.substr(0, bar));
    }
    return lines;
}

TEST(GamesExplorer, CommandsCallTheHelperWithTheirScope) {
    TScriptRunner runner;
    std::filesystem::path log = std::filesystem::path(runner.SupportDir) / L"helper.log";
    std::filesystem::copy_file(BuiltFixture(L"kfgamehelper.dll"),
                               std::filesystem::path(runner.SupportDir) / L"kfgamehelper.dll");
    SetEnvironmentVariableW(L"KF_GAMEHELPER_LOG", log.c_str());
    ResetGameExplorerHelper();
    runner.RunLines({
        {L"Set Variable", {L"GAME", L"C:\\Games\\Kf"}},
        {L"Set Variable", {L"ALLUSERS", L"true"}},
        {L"Create Games Explorer", {L"$GAME$\\\\kf.dll", L"$GAME$"}},
        {L"Set Variable", {L"ALLUSERS", L"FALSE"}},
        {L"Create Games Explorer", {L"$GAME$\\kf.dll", L"$GAME$"}},
        {L"Set Variable", {L"ALLUSERS", L""}},
        {L"Create Games Explorer", {L"other.dll", L""}},
        {L"Delete Games Explorer", {L"$GAME$\\kf.dll"}},
    });
    SetEnvironmentVariableW(L"KF_GAMEHELPER_LOG", nullptr);
    EXPECT_EQ(HelperCalls(log), (std::vector<std::wstring>{
                                    L"install|C:\\Games\\Kf\\kf.dll|C:\\Games\\Kf|2",
                                    L"install|C:\\Games\\Kf\\kf.dll|C:\\Games\\Kf|3",
                                    L"install|other.dll||3",
                                    L"uninstall|C:\\Games\\Kf\\kf.dll",
                                }));
    EXPECT_EQ(GameExplorerHelperPath(), runner.SupportDir + L"kfgamehelper.dll") << "asked for once";
    ResetGameExplorerHelper();
}

TEST(GamesExplorer, WithoutTheHelperNothingIsCalled) {
    ResetGameExplorerHelper();
    EXPECT_FALSE(ExtractGameExplorerHelper(L"C:\\nowhere"));
    EXPECT_EQ(InstallGameExplorerEntry(L"a", L"b", 3), kGameExplorerNotCalled);
    EXPECT_EQ(UninstallGameExplorerEntry(L"a"), kGameExplorerNotCalled);
    ResetGameExplorerHelper();
}

TEST(MediaCenter, DeleteRemovesTheApplicationsTwoKeys) {
    const std::wstring base = L"Software\\Microsoft\\Windows\\CurrentVersion\\Media Center\\Extensibility\\";
    const std::wstring start = base + L"Categories\\Start Menu\\", apps = base + L"Applications\\";
    DWORD error = 0;
    for (const std::wstring& key : {start + L"KfApp", apps + L"KfApp", apps + L"KfOther"})
        ASSERT_TRUE(RegistryCreateKey(HKEY_LOCAL_MACHINE, key, error)) << error;
    TScriptRunner runner;
    runner.RunLines({
        {L"Delete Media Center", {L"KfApp"}},
        {L"Delete Media Center", {L""}},
        {L"Delete Media Center", {L"KfOther\\..\\KfOther"}},
    });
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, start + L"KfApp"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, apps + L"KfApp"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, apps + L"KfOther"));
    RegistryDeleteKey(HKEY_LOCAL_MACHINE, apps + L"KfOther", error);
}

}  // namespace
}  // namespace kf::test
