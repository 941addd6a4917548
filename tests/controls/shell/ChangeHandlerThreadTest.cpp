#include <gtest/gtest.h>


#include "controls/ChangeHandlerThread.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr UINT ChangeMessage = WM_USER + 101;

// A message-only window that receives the watch thread's posts.
struct Owner {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ~Owner() { DestroyWindow(window); }

    // The slots of the change messages that arrive within Limit ms, waiting
    // only until the first one when First is set.
    std::vector<WPARAM> Changes(DWORD limit, bool first) {
        std::vector<WPARAM> slots;
        for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < limit;) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
            MSG message;
            while (PeekMessageW(&message, window, ChangeMessage, ChangeMessage, PM_REMOVE)) slots.push_back(message.wParam);
            if (first && !slots.empty()) break;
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
    EXPECT_EQ(owner.Changes(5000, true), std::vector<WPARAM>{0});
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

TEST(ChangeHandlerThread, AWatchedFolderThatGoesAwayStopsPosting) {
    TempDir folder;
    const std::wstring gone = folder / L"gone";
    ASSERT_TRUE(CreateDirectoryW(gone.c_str(), nullptr));
    Owner owner;
    {
        TChangeHandlerThread watch(owner.window, ChangeMessage);
        ASSERT_EQ(watch.AddHandler(gone, FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_FILE_NAME, true), 0);
        ASSERT_TRUE(RemoveDirectoryW(gone.c_str()));
        EXPECT_LE(owner.Changes(500, false).size(), 2u);
    }
}
