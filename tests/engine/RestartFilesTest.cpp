#include "engine/records/RestartFiles.h"

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/LongPath.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

namespace kf {
namespace {

// A name that is one of several of a file (a hard link another user may
// have made to a file of theirs) goes alone: the file keeps its attributes,
// which are those of every name.
TEST(RestartFiles, AFileWithAnotherNameKeepsItsAttributes) {
    test::TempDir dir;
    const std::wstring theirs = dir / L"theirs.txt", name = dir / L"lib.dll";
    test::WriteFileWithAttributes(theirs, "theirs", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    const DWORD attributes = GetFileAttributesW(theirs.c_str());
    ASSERT_TRUE(CreateHardLinkW(name.c_str(), theirs.c_str(), nullptr));
    bool moved = true;
    EXPECT_FALSE(DeleteOrRenameLockedFile(name, true, moved));
    EXPECT_FALSE(IsExistingFile(name));
    EXPECT_EQ(GetFileAttributesW(theirs.c_str()), attributes);
    EXPECT_EQ(test::ReadBytes(theirs), "theirs");
}

TEST(RestartFiles, LockedFileIsSetAsideUnderFirstFreeNumber) {
    test::TempDir dir;
    std::wstring path = dir / L"lib.dll";
    bool moved = true;
    EXPECT_FALSE(DeleteOrRenameLockedFile(path, true, moved));
    EXPECT_FALSE(moved);

    test::WriteBytes(path, "new");
    test::WriteBytes(path + L".0", "older aside");
    {
        // Held without any sharing: neither deleted nor moved.
        UniqueHandle held(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(DeleteOrRenameLockedFile(path, true, moved));
        EXPECT_FALSE(moved);
    }
    {
        // Held as a running program is: in use, but it may be renamed.
        UniqueHandle held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        EXPECT_TRUE(DeleteOrRenameLockedFile(path, false, moved));
        EXPECT_FALSE(DeleteOrRenameLockedFile(path, true, moved));
        EXPECT_TRUE(moved);
    }
    EXPECT_FALSE(IsExistingFile(path));
    EXPECT_EQ(test::ReadBytes(path + L".1"), "new");

    test::WriteBytes(path, "free");
    EXPECT_FALSE(DeleteOrRenameLockedFile(path, true, moved));
    EXPECT_FALSE(moved);
    EXPECT_FALSE(IsExistingFile(path));
}

TEST(RestartFiles, MoveLogFileTakesFirstFreeNumber) {
    test::TempDir dir;
    Engine().Script.RevisionCode = L"REV";
    SetScriptVariable(L"OVERRIDECACHE", dir.Path() + L"\\", L"test");
    CreateDirectoryW((dir / L"REV").c_str(), nullptr);
    test::WriteBytes(dir / L"REV\\move.0", "");
    test::WriteBytes(dir / L"REV\\move.1", "");
    EXPECT_EQ(CreateMoveLogFile(), dir / L"REV\\move.2");
    EXPECT_TRUE(IsExistingFile(dir / L"REV\\move.2"));
    SetScriptVariable(L"OVERRIDECACHE", L"", L"test");
}

TEST(RestartFiles, RunOnceCommands) {
    EXPECT_EQ(RunOnceRegistrationCommand(L"C:\\Windows\\system32\\regsvr32.exe", L"C:\\App\\server.EXE"),
              L"\"C:\\App\\server.EXE\" /regserver");
    EXPECT_EQ(RunOnceRegistrationCommand(L"C:\\Windows\\system32\\regsvr32.exe", L"C:\\App\\a.dll"),
              L"C:\\Windows\\system32\\regsvr32.exe \"C:\\App\\a.dll\" /s");
}

}  // namespace
}  // namespace kf
