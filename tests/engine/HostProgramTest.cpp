// The tests' commands of the host (ln and rm, under Wine) leave the handles
// of the test program that starts them alone.
#include <gtest/gtest.h>

#include "engine/core/UniqueHandle.h"
#include "tests/engine/TestLinks.h"

namespace kf::test {
namespace {

// Fills the stack below the caller with Value: where Wine leaves the handles
// it reports for a host program unset, they take what the stack held.
__attribute__((noinline)) void FillStackWith(HANDLE value) {
    volatile HANDLE slots[8192];
    for (volatile HANDLE& slot : slots) slot = value;
}

TEST(HostProgram, StartingOneClosesNoHandleOfTheCaller) {
    if (!RunningUnderWine()) GTEST_SKIP() << "a host program runs only under Wine";
    UniqueHandle mine(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    TempDir folder;
    const std::string command = "/bin/touch \"" + UnixPath(folder / L"touched") + "\"";
    FillStackWith(mine.Get());
    ASSERT_TRUE(StartHostProgram(command));
    EXPECT_TRUE(WaitForFolderChange(folder.Path(), [&] { return FileExists(folder / L"touched"); }));
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(mine.Get(), &flags)) << "the test's own handle was closed";
}

}  // namespace
}  // namespace kf::test
