// "Get OS or SP Level", "Get System Settings", "Check Process", "Is Native
// Setup Installed", "Is MSI Setup Installed" and "Generate System ID" in
// short scripts, answered by the system the tests run on.
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/Wow64.h"
#include "tests/interpreter/ScriptRunner.h"

#include <gtest/gtest.h>

namespace kf::test {
namespace {

std::wstring OwnProgramName() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, n);
    return full.substr(full.find_last_of(L'\\') + 1);
}

RTL_OSVERSIONINFOEXW KernelVersion() {
    RTL_OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    using TRtlGetVersion = LONG(WINAPI*)(RTL_OSVERSIONINFOEXW*);
    auto rtlGetVersion = reinterpret_cast<TRtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    if (rtlGetVersion) rtlGetVersion(&version);
    return version;
}

std::wstring EnvironmentValue(const wchar_t* name) {
    wchar_t value[256] = {};
    return std::wstring(value, GetEnvironmentVariableW(name, value, 256));
}

TEST(SystemQueryCommands, AnswersOfTheRunningSystem) {
    TScriptRunner runner;
    const std::wstring unknownProduct = L"{4B465343-0000-4000-8000-00000000DEAD}";
    runner.RunLines({
        {L"Get OS or SP Level", {L"$LEVEL$", L"TRUE"}},
        {L"Get OS or SP Level", {L"SP", L"false"}},
        {L"Get System Settings", {L"NT", L"18"}},
        {L"Get System Settings", {L"COMPUTER", L"61"}},
        {L"Get System Settings", {L"BEYOND", L"127"}},
        {L"Check Process", {L"C:\\anywhere\\" + OwnProgramName(), L"$SELF$"}},
        {L"Check Process", {L"kf-no-such-program.exe", L"OTHER"}},
        {L"Is Native Setup Installed", {unknownProduct, L"NATIVE"}},
        {L"Is MSI Setup Installed", {unknownProduct, L"MSI"}},
    });
    // Told apart from the system's own answers, not from the engine's
    // helpers: the version as the kernel reports it (no manifest caps it)
    // and the computer name as the environment carries it.
    const RTL_OSVERSIONINFOEXW kernel = KernelVersion();
    const std::wstring level = TScriptRunner::Var(L"LEVEL");
    if (kernel.dwMajorVersion == 10 && kernel.wProductType == VER_NT_WORKSTATION) {
        EXPECT_TRUE(level.starts_with(L"TEN") || level.starts_with(L"ELEVEN")) << level;
    }
    EXPECT_EQ(TScriptRunner::Var(L"SP"), std::to_wstring(kernel.wServicePackMajor));
    EXPECT_EQ(TScriptRunner::Var(L"NT"), L"TRUE");
    EXPECT_TRUE(SameText(TScriptRunner::Var(L"COMPUTER"), EnvironmentValue(L"COMPUTERNAME")))
        << TScriptRunner::Var(L"COMPUTER");
    EXPECT_EQ(TScriptRunner::Var(L"BEYOND"), L"ERROR");
    EXPECT_EQ(TScriptRunner::Var(L"SELF"), L"TRUE");
    EXPECT_EQ(TScriptRunner::Var(L"OTHER"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"NATIVE"), L"FALSE");
    EXPECT_EQ(TScriptRunner::Var(L"MSI"), L"FALSE");
}

TEST(SystemQueryCommands, ASettingThatIsNoNumberEndsTheRun) {
    TScriptRunner runner;
    EXPECT_EQ(runner.RunLines({{L"Get System Settings", {L"X", L"memory"}}}).ExitCode, 11);
}

// A 64-bit setup's commands read its own view while they run; the view is
// switched back when each ends, so the registry commands after them keep to
// the 32-bit view (where a "Create Media Center" wrote, for instance).
TEST(SystemQueryCommands, TheSetupsViewEndsWithTheCommand) {
    const std::wstring server = std::wstring(KF_ENGINE_FIXTURES) + L"\\registration\\kfregserver.dll";
    const TLine cases[] = {
        {L"Get OS or SP Level", {L"LEVEL", L"TRUE"}},
        {L"Get System Settings", {L"NT", L"18"}},
        {L"Register Library", {server, L"TRUE", L"R"}},
    };
    for (const TLine& line : cases) {
        TScriptRunner runner;
        runner.RunLines({{L"Set 64 Bit Mode", {L"FALSE", L"FALSE", L"TRUE"}}, line});
        EXPECT_EQ(RegistryViewFlag(), uint32_t(KEY_WOW64_32KEY)) << line.Command;
        SetSetupPlatform(L"Win32");
        UseRegistryView32();
    }
}

// The same choice gives the same identifier; another choice another one;
// none at all the digest of the empty text.
TEST(SystemQueryCommands, GenerateSystemId) {
    TScriptRunner runner;
    runner.RunLines({
        {L"Generate System ID", {L"$FIRST$", L"TRUE", L"TRUE", L"FALSE", L"FALSE"}},
        {L"Generate System ID", {L"SECOND", L"TRUE", L"TRUE", L"FALSE", L"FALSE"}},
        {L"Generate System ID", {L"OTHER", L"TRUE", L"FALSE", L"FALSE", L"TRUE"}},
        {L"Generate System ID", {L"NONE", L"FALSE", L"FALSE", L"FALSE", L"FALSE"}},
    });
    EXPECT_EQ(TScriptRunner::Var(L"FIRST").size(), 32u);
    EXPECT_EQ(TScriptRunner::Var(L"SECOND"), TScriptRunner::Var(L"FIRST"));
    EXPECT_NE(TScriptRunner::Var(L"OTHER"), TScriptRunner::Var(L"FIRST"));
    EXPECT_EQ(TScriptRunner::Var(L"NONE"), L"d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace kf::test
