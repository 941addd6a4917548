#include <gtest/gtest.h>

#include <algorithm>

#include "controls/ChangeHandlerThread.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr UINT ChangeMessage = WM_USER + 101;

// A message-only window that receives the watch thread's posts.
struct Owner {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~Owner() { DestroyWindow(window); }

    // The slots of the change messages that arrive until one for Slot has
    // come, or the bound only a fault reaches has passed.
    std::vector<WPARAM> ChangesUntil(WPARAM slot) {
        std::vector<WPARAM> slots;
        for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < kFaultBoundMs;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
            MSG message;
            while (PeekMessageW(&message, window, ChangeMessage, ChangeMessage, PM_REMOVE)) slots.push_back(message.wParam);
            if (std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        }
        return slots;
    }
};

}  // namespace

TEST(ChangeHandlerThread, AChangeInAWatchedFolderPostsItsSlot) {
    TempDir folder;
    Owner owner;
    TChangeHandlerThread watch(owner.window, ChangeMessage);
    EXPECT_EQ(watch.AddHandler(L"", FILE_NOTIFY_CHANGE_FILE_NAME, false), std::nullopt);
    EXPECT_EQ(watch.AddHandler(folder / L"missing", FILE_NOTIFY_CHANGE_FILE_NAME, false), std::nullopt);
    ASSERT_EQ(watch.AddHandler(folder.Path(), FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, false), 0);
    WriteBytes(folder / L"new.txt", "x");
    EXPECT_EQ(owner.ChangesUntil(0), std::vector<WPARAM>{0});
}

TEST(ChangeHandlerThread, SlotsRunOutAtSixtyThreeAndComeBackAfterRemovingAll) {
    TempDir folder;
    TChangeHandlerThread watch(nullptr, ChangeMessage);
    for (int slot = 0; slot < TChangeHandlerThread::SlotCount; ++slot)
        ASSERT_EQ(watch.AddHandler(folder.Path(), FILE_NOTIFY_CHANGE_DIR_NAME, false), slot);
    EXPECT_EQ(watch.AddHandler(folder.Path(), FILE_NOTIFY_CHANGE_DIR_NAME, false), std::nullopt);
    watch.RemoveAllHandlers();
    EXPECT_EQ(watch.AddHandler(folder.Path(), FILE_NOTIFY_CHANGE_DIR_NAME, false), 0);
}

// The watch posts for its folder until the folder goes; then it falls
// silent rather than post for ever, and the thread goes on serving other
// watches: while a later watch's change comes, the gone one posts at most
// for its own removal.
TEST(ChangeHandlerThread, AWatchedFolderThatGoesAwayStopsPosting) {
    TempDir folder;
    const std::wstring gone = folder / L"gone", later = folder / L"later";
    ASSERT_TRUE(CreateDirectoryW(gone.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(later.c_str(), nullptr));
    Owner owner;
    TChangeHandlerThread watch(owner.window, ChangeMessage);
    ASSERT_EQ(watch.AddHandler(gone, FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_FILE_NAME, true), 0);
    WriteBytes(gone + L"\\file.txt", "x");
    ASSERT_EQ(owner.ChangesUntil(0), std::vector<WPARAM>{0}) << "the watch works before its folder goes";
    ASSERT_EQ(watch.AddHandler(later, FILE_NOTIFY_CHANGE_FILE_NAME, false), 1);
    ASSERT_TRUE(DeleteFileW((gone + L"\\file.txt").c_str()));
    ASSERT_TRUE(RemoveDirectoryW(gone.c_str()));
    WriteBytes(later + L"\\new.txt", "x");
    const std::vector<WPARAM> seen = owner.ChangesUntil(1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 1u) << "the later watch's change came";
    EXPECT_LE(std::count(seen.begin(), seen.end(), 0u), 3) << "the gone folder's watch kept posting";
}
