// A stack overflow ends the process with its exception code: under Wine it
// ended with 0 however the program had asked to hear of unhandled
// exceptions, and a setup that overflowed its stack reported success. Every
// test program installs the ending as the setup does, before its main.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/core/UniqueHandle.h"
#include "tests/MessagePumping.h"
#include "tests/StackOverflow.h"

using namespace kf;
using kf::test::OverflowTheStack;

namespace {

// The exit code of this program run with only the disabled test Test.
DWORD ChildExitCode(const wchar_t* test) {
    wchar_t self[MAX_PATH]{};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" + test;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    const UniqueHandle child(process.hProcess), thread(process.hThread);
    if (WaitForSingleObject(child.Get(), test::kFaultBoundMs) != WAIT_OBJECT_0) {
        TerminateProcess(child.Get(), WAIT_TIMEOUT);
        return WAIT_TIMEOUT;
    }
    DWORD code = 0;
    GetExitCodeProcess(child.Get(), &code);
    return code;
}

}  // namespace

TEST(StackOverflowExitChild, DISABLED_Overflows) { OverflowTheStack(0); }

TEST(StackOverflowExitChild, DISABLED_OverflowsOnAnotherThread) {
    const UniqueHandle thread(CreateThread(nullptr, 0, [](void*) -> DWORD { return OverflowTheStack(0); }, nullptr, 0, nullptr));
    WaitForSingleObject(thread.Get(), INFINITE);
}

TEST(StackOverflowExit, AnOverflowEndsTheProcessWithItsCode) {
    for (const wchar_t* test : {L"StackOverflowExitChild.DISABLED_Overflows",
                                L"StackOverflowExitChild.DISABLED_OverflowsOnAnotherThread"}) {
        SCOPED_TRACE(test);
        EXPECT_EQ(ChildExitCode(test), static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW));
    }
}
