#include "TestFiles.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Text.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/VirtualMachine.h"

#include <gtest/gtest.h>

#include <winternl.h>

using namespace kf;

TEST(SystemInfo, CommandLineSplitting) {
    using Args = std::vector<std::wstring>;
    struct Case {
        const wchar_t* line;
        Args expected;
    };
    const Case cases[] = {
        {L"setup.exe \"C:\\My Files\\x\" /s", {L"setup.exe", L"C:\\My Files\\x", L"/s"}},
        {L"  a\tb\x01\x1F" L"c  ", {L"a", L"b", L"c"}},
        {L"a \"\" \"\"b c\"d e\"f", {L"a", L"b", L"cd ef"}},
        {L"\"unclosed quote", {L"unclosed quote"}},
        {L"a\\\"b\" c", {L"a\\b", L"c"}},  // no escape character
        {L"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
    EXPECT_FALSE(CommandLineParam(0).empty());
    EXPECT_EQ(CommandLineParam(1000), L"");
}

TEST(SystemInfo, EnvironmentBlockJoinsWithNewlineTokens) {
    EXPECT_EQ(EnvironmentBlockText(L"A=1\0B=2\0"), L"A=1$NEWLINE$B=2");
    EXPECT_EQ(EnvironmentBlockText(L"=C:=C:\\\0"), L"=C:=C:\\");
    EXPECT_EQ(EnvironmentBlockText(L"\0"), L"");
    SetEnvironmentVariableW(L"KF_PROBE", L"value");
    EXPECT_NE(GetEnvironmentBlockText().find(L"KF_PROBE=value"), std::wstring::npos);
    EXPECT_EQ(ExpandEnvironmentText(L"<%KF_PROBE%>"), L"<value>");
    EXPECT_EQ(ExpandEnvironmentText(L"%KF_NOT_SET%"), L"%KF_NOT_SET%");
}

TEST(SystemInfo, MemoryFigures) {
    long long load = GetMemoryStatusValue(0);
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    EXPECT_GT(GetMemoryStatusValue(1), 0);
    EXPECT_EQ(GetMemoryStatusValue(7), -1);
    EXPECT_EQ(GetMemoryStatusValue(-1), -1);
    EXPECT_GE(GetMemoryTotals(true).physical, GetMemoryTotals(false).physical);
}

TEST(SystemInfo, MachineAndSessionFacts) {
    std::wstring temp = GetTempDirectory();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), L'\\');
    EXPECT_FALSE(GetLocalComputerName().empty());
    EXPECT_GT(GetScreenDpi(), 0);
    EXPECT_GT(GetScreenSize().cx, 0);
    EXPECT_GT(GetDisplayBitsPerPixel(), 0);
    EXPECT_FALSE(GetSystemWow64Folder().empty()) << "a 64-bit system has one";
    TSystemLanguage language = GetSystemLanguage();
    EXPECT_EQ(language.name.empty(), language.langId == 0);
}

// The folder the system names now, in its long form, however often it is
// asked and whichever folder it named before.
TEST(SystemInfo, TemporaryFolderFollowsTheFolderNamedInItsLongForm) {
    test::TempDir dir;
    const std::wstring first = dir / L"a long folder name";
    const std::wstring second = dir / L"another long folder";
    ASSERT_TRUE(CreateDirectoryW(first.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(second.c_str(), nullptr));
    wchar_t shortForm[MAX_PATH];
    ASSERT_GT(GetShortPathNameW(first.c_str(), shortForm, MAX_PATH), 0u);
    wchar_t saved[MAX_PATH + 1] = {};
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", saved, MAX_PATH + 1) > 0;

    const struct {
        std::wstring Named;
        std::wstring Expected;
    } cases[] = {{shortForm, first + L"\\"}, {shortForm, first + L"\\"}, {second, second + L"\\"}, {shortForm, first + L"\\"}};
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"TMP", c.Named.c_str());
        EXPECT_TRUE(SameText(GetTempDirectory(), c.Expected)) << WideToUtf8(GetTempDirectory());
    }
    SetEnvironmentVariableW(L"TMP", hadTmp ? saved : nullptr);
}

namespace {

// The head of the calling thread's exception handler chain (the 32-bit
// frame-based one; a 64-bit thread keeps it empty).
void* HandlerChain() {
    struct TBasicInformation {
        LONG exitStatus;
        NT_TIB* teb;
        void* ids[2];
        ULONG_PTR affinity;
        LONG priority, basePriority;
    } information{};
    using TQuery = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<TQuery>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread"));
    query(GetCurrentThread(), 0, &information, sizeof information, nullptr);
    return information.teb ? information.teb->ExceptionList : nullptr;
}

}  // namespace

TEST(VirtualMachine, ProbesAreFalseAndLeaveNoTrace) {
    void* chainBefore = HandlerChain();
    EXPECT_FALSE(IsRunningInVirtualPC());
    EXPECT_EQ(IsRunningInVMware(), 0);
    EXPECT_FALSE(IsRunningInVirtualPC()) << "a second run gives the same answer";
    EXPECT_EQ(HandlerChain(), chainBefore);
}
