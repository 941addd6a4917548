#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "controls/ChangeHandlerThread.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr UINT ChangeMessage = WM_USER + 101;
constexpr DWORD Names = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

// A message-only window that receives the watch thread's posts.
struct Owner {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~Owner() { DestroyWindow(window); }

    // The watches of the change messages that arrive until one for Watch
    // has come, or the bound only a fault reaches has passed.
    std::set<WPARAM> ChangesUntil(WPARAM watch) {
        std::set<WPARAM> watches;
        for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kFaultBoundMs;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
            MSG message;
            while (PeekMessageW(&message, window, ChangeMessage, ChangeMessage, PM_REMOVE)) watches.insert(message.wParam);
            if (watches.contains(watch)) break;
        }
        return watches;
    }
};

}  // namespace

// A watch reports the names of its own folder, not those of other folders
// or (without its subtree) those below it.
TEST(ChangeHandlerThread, AChangeInAWatchedFolderPostsItsWatch) {
    TempDir folder, elsewhere;
    const std::wstring below = folder / L"below";
    ASSERT_TRUE(CreateDirectoryW(below.c_str(), nullptr));
    Owner owner;
    TChangeHandlerThread watch(owner.window, ChangeMessage);
    EXPECT_EQ(watch.AddHandler(L"", Names, false), std::nullopt);
    EXPECT_EQ(watch.AddHandler(folder / L"missing", Names, false), std::nullopt);
    WriteBytes(folder / L"file.txt", "x");
    EXPECT_EQ(watch.AddHandler(folder / L"file.txt", Names, false), std::nullopt);
    ASSERT_EQ(watch.AddHandler(folder.Path(), Names, false), 0);
    ASSERT_EQ(watch.AddHandler(elsewhere.Path(), Names, false), 1);
    // One volume reports in order: a wrong post for the first change would
    // come before the other folder's.
    WriteBytes(below + L"\\deeper.txt", "x");
    WriteBytes(elsewhere / L"new.txt", "x");
    EXPECT_EQ(owner.ChangesUntil(1), std::set<WPARAM>{1});
    WriteBytes(folder / L"new.txt", "x");
    EXPECT_EQ(owner.ChangesUntil(0), std::set<WPARAM>{0});
}

// However many folders are watched, each reports; removing all starts the
// numbers again.
TEST(ChangeHandlerThread, EveryWatchedFolderPostsAndNumbersStartAgainAfterRemovingAll) {
    TempDir folder;
    Owner owner;
    TChangeHandlerThread watch(owner.window, ChangeMessage);
    constexpr int Count = 70;
    for (int i = 0; i < Count; ++i) {
        const std::wstring sub = folder / std::to_wstring(i);
        ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
        ASSERT_EQ(watch.AddHandler(sub, FILE_NOTIFY_CHANGE_DIR_NAME, false), i);
    }
    ASSERT_TRUE(CreateDirectoryW((folder / L"69\\new").c_str(), nullptr));
    EXPECT_EQ(owner.ChangesUntil(Count - 1), std::set<WPARAM>{Count - 1});
    watch.RemoveAllHandlers();
    EXPECT_EQ(watch.AddHandler(folder.Path(), FILE_NOTIFY_CHANGE_DIR_NAME, false), 0);
}

// Watching holds no watched folder open: a watched folder and its parent
// can be renamed and deleted, and a watch with its subtree still reports
// the names below it.
TEST(ChangeHandlerThread, WatchedFoldersCanBeRenamedAndDeleted) {
    TempDir folder;
    const std::wstring parent = folder / L"parent", child = parent + L"\\child", later = folder / L"later";
    ASSERT_TRUE(CreateDirectoryW(parent.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(child.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(later.c_str(), nullptr));
    Owner owner;
    TChangeHandlerThread watch(owner.window, ChangeMessage);
    ASSERT_EQ(watch.AddHandler(parent, Names, false), 0);
    ASSERT_EQ(watch.AddHandler(child, Names, false), 1);
    ASSERT_EQ(watch.AddHandler(later, Names, true), 2);
    EXPECT_TRUE(OpenByNobody(child));
    EXPECT_TRUE(OpenByNobody(parent));
    const std::wstring renamed = folder / L"renamed";
    ASSERT_TRUE(MoveFileW(parent.c_str(), renamed.c_str())) << GetLastError();
    ASSERT_TRUE(RemoveDirectoryW((renamed + L"\\child").c_str())) << GetLastError();
    ASSERT_TRUE(RemoveDirectoryW(renamed.c_str())) << GetLastError();
    ASSERT_TRUE(CreateDirectoryW((later + L"\\sub").c_str(), nullptr));
    WriteBytes(later + L"\\sub\\new.txt", "x");
    EXPECT_TRUE(owner.ChangesUntil(2).contains(2));
}
