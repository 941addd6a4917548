// The Games Explorer commands through a stand-in helper that records its
// calls and through the helper the setup carries, and the Media Center
// commands on the registry.
#include "engine/core/UniqueHandle.h"
#include "engine/platform/RegistryAccess.h"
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
    // "SUPPORTDIR" moved (as a command line may move it) does not move
    // where the helper is written and loaded from.
    runner.RunLines({
        {L"Set Variable", {L"SUPPORTDIR", L"C:\\kf-elsewhere"}},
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
    EXPECT_FALSE(runner.TraceHas(L"still runs at the end of the run"));
    // The stand-in answers S_FALSE, which the trace keeps.
    EXPECT_TRUE(runner.TraceHas(L"Create Games Explorer: the Game Explorer helper answered 1"));
    EXPECT_TRUE(runner.TraceHas(L"Delete Games Explorer: the Game Explorer helper answered 1"));
    ResetGameExplorerHelper();
}

// A helper that does not answer holds the run neither past the time-out
// nor past the user's cancel, which then takes the abort step: the call is
// left to run on and the trace says so, and at the run's end that the
// helper, still loaded, and the support folder stay behind.
TEST(GamesExplorer, AHelperThatDoesNotAnswerIsLeftToRunOn) {
    TScriptRunner runner;
    std::filesystem::copy_file(BuiltFixture(L"kfgamehelper.dll"),
                               std::filesystem::path(runner.SupportDir) / L"kfgamehelper.dll");
    UniqueHandle release(CreateEventW(nullptr, TRUE, FALSE, L"KfGameHelperRelease"));
    SetEnvironmentVariableW(L"KF_GAMEHELPER_BLOCK", L"KfGameHelperRelease");
    ResetGameExplorerHelper();
    const DWORD timeout = SetGameExplorerTimeout(0);
    runner.RunLines({{L"Create Games Explorer", {L"kf.dll", L""}}, {L"Set Variable", {L"AFTER", L"timed out"}}});
    SetGameExplorerTimeout(timeout);
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"timed out");
    EXPECT_TRUE(runner.TraceHas(L"Create Games Explorer: the Game Explorer helper did not answer"));
    EXPECT_TRUE(runner.TraceHas(L"The Game Explorer helper \"" + runner.SupportDir +
                                L"kfgamehelper.dll\" still runs at the end of the run; it and the support folder "
                                L"stay in the temporary folder"));

    runner.RunLines({{L"Set Variable", {L"ABORTONERROR", L"FALSE"}},
                     {L"Set Variable", {L"VRYN_IsCancelled", L"TRUE"}},
                     {L"Delete Games Explorer", {L"kf.dll"}},
                     {L"Set Variable", {L"AFTER", L"cancelled"}}});
    EXPECT_EQ(TScriptRunner::Var(L"AFTER"), L"cancelled");
    EXPECT_EQ(TScriptRunner::Var(L"ABORTEDONERROR"), L"TRUE");
    EXPECT_TRUE(runner.TraceHas(L"Delete Games Explorer: the Game Explorer helper did not answer"));
    SetEvent(release.Get());
    SetEnvironmentVariableW(L"KF_GAMEHELPER_BLOCK", nullptr);
    ResetGameExplorerHelper();
}

TEST(GamesExplorer, WithoutTheHelperNothingIsCalled) {
    ResetGameExplorerHelper();
    EXPECT_FALSE(ExtractGameExplorerHelper(L"C:\\nowhere"));
    EXPECT_EQ(InstallGameExplorerEntry(L"a", L"b", 3), kGameExplorerNotCalled);
    EXPECT_EQ(UninstallGameExplorerEntry(L"a"), kGameExplorerNotCalled);
    ResetGameExplorerHelper();
    // The test program carries no helper to write out.
    TScriptRunner runner;
    runner.RunLines({{L"Create Games Explorer", {L"kf.dll", L""}}});
    EXPECT_TRUE(runner.TraceHas(L"Create Games Explorer: the Game Explorer helper could not be called"));
    ResetGameExplorerHelper();
}

// The helper the setup carries asks the Game Explorer itself: bad
// arguments are refused before it is asked; a definition file that is not
// there fails, and a game that is not registered is answered S_FALSE.
// (Wine reads a game's definition through the res: protocol of its HTML
// engine, which the tests run without, so no game is registered here.)
TEST(GamesExplorer, TheSetupCarriesAHelperThatAnswersWithTheGameExplorersResult) {
    HMODULE setup = LoadLibraryExW(KF_SETUP_STUB, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(setup, nullptr) << GetLastError();
    TScriptRunner runner;
    ResetGameExplorerHelper();
    EXPECT_TRUE(ExtractGameExplorerHelper(runner.SupportDir, setup));
    EXPECT_FALSE(ExtractGameExplorerHelper(runner.SupportDir, setup)) << "written once per run";
    FreeLibrary(setup);
    const std::wstring missing = runner.SupportDir + L"kf-no-game.exe";
    constexpr HRESULT kAnyFailure = E_UNEXPECTED;
    const struct {
        const std::wstring& Gdf;
        int32_t Scope;  // 0: uninstall
        HRESULT Expected;
    } cases[] = {
        {L"", 2, E_INVALIDARG},    {missing, 4, E_INVALIDARG}, {missing, 2, kAnyFailure},
        {missing, 3, kAnyFailure}, {L"", 0, E_INVALIDARG},     {missing, 0, S_FALSE},
    };
    for (const auto& c : cases) {
        int32_t result = c.Scope ? InstallGameExplorerEntry(c.Gdf, L"", c.Scope) : UninstallGameExplorerEntry(c.Gdf);
        if (c.Expected == kAnyFailure)
            EXPECT_TRUE(FAILED(result) && result != kGameExplorerNotCalled) << std::hex << result;
        else
            EXPECT_EQ(result, c.Expected) << c.Gdf << " " << c.Scope;
    }
    ResetGameExplorerHelper();
}

TEST(MediaCenter, CreateWritesTheTwoKeysThatDeleteRemoves) {
    const std::wstring base = L"Software\\Microsoft\\Windows\\CurrentVersion\\Media Center\\Extensibility\\";
    const std::wstring start = base + L"Categories\\Start Menu\\", apps = base + L"Applications\\";
    DWORD error = 0;
    ASSERT_TRUE(RegistryCreateKey(HKEY_LOCAL_MACHINE, apps + L"KfOther", error)) << error;
    TScriptRunner runner;
    runner.RunLines({
        {L"Set Variable", {L"APP", L"C:\\Kf"}},
        {L"Create Media Center", {L"KfApp", L"Kf Player", L"$APP$\\\\player.exe", L"$APP$\\logo.png", L"Plays"}},
        {L"Create Media Center", {L"KfOther\\..\\KfEvil", L"Evil", L"", L"", L""}},
    });
    const struct {
        const std::wstring& Key;
        const wchar_t* Name;
        const wchar_t* Value;
    } written[] = {
        {apps, L"Title", L"Kf Player"},  {apps, L"Description", L"Plays"},
        {start, L"Title", L"Kf Player"}, {start, L"Description", L"Plays"},
        {start, L"Run", L"C:\\Kf\\player.exe"}, {start, L"ImageUrl", L"C:\\Kf\\logo.png"},
    };
    for (const auto& w : written)
        EXPECT_EQ(ReadRegistryText(HKEY_LOCAL_MACHINE, w.Key + L"KfApp", w.Name).value_or(L"(none)"), w.Value)
            << w.Key << w.Name;
    EXPECT_FALSE(RegistryKeyExists(HKEY_LOCAL_MACHINE, apps + L"KfEvil"));
    EXPECT_TRUE(runner.TraceHas(L"one key")) << "a name that is not one key is refused with a trace line";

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
