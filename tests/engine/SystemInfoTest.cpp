#include "engine/core/CommandLine.h"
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
