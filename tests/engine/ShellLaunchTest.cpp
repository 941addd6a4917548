#include "engine/ShellLaunch.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace kf;

TEST(ShellLaunch, WaitGivesTheExitCode) {
    EXPECT_EQ(ShellExecuteAndWait(L"cmd.exe", L"/c exit 7", false, true), 7);
    kf::test::TTestFolder folder;
    EXPECT_EQ(ShellExecuteInFolderAndWait(L"cmd.exe", L"/c if exist marker.txt exit 3", folder.Path(), false, true), 0);
    kf::test::WriteTestFile(folder / L"marker.txt");
    EXPECT_EQ(ShellExecuteInFolderAndWait(L"cmd.exe", L"/c if exist marker.txt exit 3", folder.Path(), false, true), 3);
}

TEST(ShellLaunch, AFileThatCannotBeOpenedGivesMinusOne) {
    EXPECT_EQ(ShellExecuteAndWait(L"C:\\no such folder\\nothing.exe", L"", false, true), -1);
    EXPECT_EQ(ShellExecuteInFolderAndWait(L"C:\\no such folder\\nothing.exe", L"", L"C:\\", false, false), -1);
}
