#include "engine/platform/ForceDirectories.h"

#include "engine/core/EngineError.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(ForceDirectoriesRecorded, RecordsTheNewFoldersOutermostFirst) {
    test::TempDir temp;
    std::vector<std::wstring> created;
    EXPECT_TRUE(ForceDirectoriesRecorded(temp / L"A\\B\\", created));
    EXPECT_EQ(created, (std::vector<std::wstring>{temp / L"A", temp / L"A\\B"}));
    created.clear();
    EXPECT_TRUE(ForceDirectoriesRecorded(temp / L"A\\B", created));
    EXPECT_TRUE(created.empty());
    EXPECT_THROW(ForceDirectoriesRecorded(L"", created), EEngineError);
}

TEST(ForceDirectoriesRecorded, AFolderThatCannotBeMadeFails) {
    test::TempDir temp;
    test::WriteBytes(temp / L"file", "x");
    std::vector<std::wstring> created;
    EXPECT_FALSE(ForceDirectoriesRecorded(temp / L"file\\sub", created));
    EXPECT_TRUE(created.empty());
}

}  // namespace
}  // namespace kf
