#include <gtest/gtest.h>

#include "tests/MessagePumping.h"
#include "ui/Form.h"

namespace kf {
namespace {

struct TTopWindowOf {
    DWORD Process;
    HWND Found = nullptr;
    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        auto& search = *reinterpret_cast<TTopWindowOf*>(self);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != search.Process || !IsWindowVisible(window)) return TRUE;
        search.Found = window;
        return FALSE;
    }
};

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
    TTopWindowOf search{process.dwProcessId};
    ASSERT_TRUE(test::PumpMessagesUntil([&] {
        EnumWindows(&TTopWindowOf::Visit, reinterpret_cast<LPARAM>(&search));
        return search.Found != nullptr;
    }));
    TForm form(nullptr);
    ASSERT_TRUE(SetPropW(search.Found, L"KestrelforgeControl", GetPropW(form.Handle(), L"KestrelforgeControl")));

    EXPECT_EQ(TWinControl::FindControl(search.Found), nullptr);
    EXPECT_EQ(TWinControl::FindControl(form.Handle()), &form);
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace kf
