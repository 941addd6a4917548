#include "engine/platform/CurrentFolder.h"

#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kf {
namespace {

std::wstring Current() { return std::filesystem::current_path().wstring(); }

TEST(CurrentFolderFrame, MovesForItsLifeAndLeavesAnEmptyFolderAlone) {
    test::TempDir start, other;
    std::filesystem::current_path(start.Path());
    {
        TCurrentFolderFrame frame(other.Path());
        EXPECT_EQ(Current(), other.Path());
    }
    EXPECT_EQ(Current(), start.Path());
    {
        // A missing folder keeps the current one and puts it back unharmed.
        TCurrentFolderFrame frame(other / L"missing");
        EXPECT_EQ(Current(), start.Path());
    }
    EXPECT_EQ(Current(), start.Path());
    {
        // Nothing moved, so nothing is put back over a change made meanwhile.
        TCurrentFolderFrame frame(L"");
        std::filesystem::current_path(other.Path());
    }
    EXPECT_EQ(Current(), other.Path());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
}

}  // namespace
}  // namespace kf
