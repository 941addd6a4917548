#include <gtest/gtest.h>

#include "tests/MessagePumping.h"
#include "tests/ProcessWindows.h"
#include "ui/Form.h"

namespace kf {
namespace {

// Another program built on the class layer marks its windows the same way;
// the address it stores means nothing here, so its windows are no controls of
// ours, wherever the pointer rests.
TEST(FindControl, AWindowOfAnotherProgramIsNoControlOfOurs) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    wchar_t command[] = L"C:\\windows\\notepad.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    WaitForInputIdle(process.hProcess, 10000);
    HWND notepad = nullptr;
    ASSERT_TRUE(test::PumpMessagesUntil([&] {
        for (HWND window : test::TopLevelWindows(process.dwProcessId))
            if (IsWindowVisible(window)) {
                notepad = window;
                return true;
            }
        return false;
    }));
    TForm form(nullptr);
    ASSERT_TRUE(SetPropW(notepad, L"KestrelforgeControl", GetPropW(form.Handle(), L"KestrelforgeControl")));

    EXPECT_EQ(TWinControl::FindControl(notepad), nullptr);
    EXPECT_EQ(TWinControl::FindControl(form.Handle()), &form);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace kf
