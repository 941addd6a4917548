#include "engine/platform/ShellLaunch.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace kf;

TEST(ShellLaunch, WaitGivesTheExitCode) {
    EXPECT_EQ(ShellExecuteAndWait(L"cmd.exe", L"/c exit 7", false, true), 7);
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const wchar_t* probe = L"/c if exist kernel32.dll exit 3";
    EXPECT_EQ(ShellExecuteInFolderAndWait(L"cmd.exe", probe, system, false, true), 3) << "runs in the folder";
}

TEST(ShellLaunch, AFileThatCannotBeOpenedGivesMinusOne) {
    EXPECT_EQ(ShellExecuteAndWait(L"C:\\no such folder\\nothing.exe", L"", false, true), -1);
    EXPECT_EQ(ShellExecuteInFolderAndWait(L"C:\\no such folder\\nothing.exe", L"", L"C:\\", false, false), -1);
}
