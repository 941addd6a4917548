// A stack overflow ends the process with its exception code: under Wine it
// ended with 0 however the program had asked to hear of unhandled
// exceptions, and a setup that overflowed its stack reported success.
#include "engine/platform/StackOverflowExit.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "engine/core/UniqueHandle.h"
#include "tests/MessagePumping.h"

using namespace kf;

namespace {

// Always true; the compiler cannot know it.
volatile bool deeper = true;

[[gnu::noinline]] int Overflow(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return deeper ? Overflow(depth + 1) + frame[0] : frame[0];
}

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

TEST(StackOverflowExitChild, DISABLED_Overflows) {
    EndProcessOnStackOverflow();
    Overflow(0);
}

TEST(StackOverflowExitChild, DISABLED_OverflowsOnAnotherThread) {
    EndProcessOnStackOverflow();
    const UniqueHandle thread(CreateThread(nullptr, 0, [](void*) -> DWORD { return Overflow(0); }, nullptr, 0, nullptr));
    WaitForSingleObject(thread.Get(), INFINITE);
}

TEST(StackOverflowExit, AnOverflowEndsTheProcessWithItsCode) {
    for (const wchar_t* test : {L"StackOverflowExitChild.DISABLED_Overflows",
                                L"StackOverflowExitChild.DISABLED_OverflowsOnAnotherThread"}) {
        SCOPED_TRACE(test);
        EXPECT_EQ(ChildExitCode(test), static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW));
    }
}
