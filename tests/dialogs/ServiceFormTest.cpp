#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "dialogs/ServiceForm.h"
#include "engine/platform/Taskbar.h"
#include "tests/MessagePumping.h"
#include "tests/services/RecordingShellLink.h"
#include "tests/ui/RecordingTaskDialog.h"

namespace kf {
namespace {

std::wstring MakeShortcutFile(const std::wstring& name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    return path;
}

class BrannockTest : public testing::Test {
protected:
    void SetUp() override {
        NoPinShortcutList.clear();
        ImageListPool().SetNoPinOnInstall = [this](const std::wstring& shortcut) { ++marks_[shortcut]; };
    }
    void TearDown() override {
        FreeImageListPool();
        NoPinShortcutList.clear();
    }
    std::map<std::wstring, int> marks_;
};

TEST_F(BrannockTest, ListedShortcutsAreMarkedOnceWhenTheyExist) {
    ImageListPool().PinOptionsExist = [] { return true; };
    std::wstring present = MakeShortcutFile(L"kf_present.lnk");
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring later = std::wstring(folder) + L"kf_later.lnk";
    DeleteFileW(later.c_str());
    AddNoPinShortcut(present);
    AddNoPinShortcut(later);
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return marks_[present] == 1; }));
    EXPECT_EQ(marks_[later], 0);
    EXPECT_EQ(NoPinShortcutList, std::vector<std::wstring>{later}) << "waits until it exists";
    EXPECT_TRUE(ImageListPool().Brannock.Enabled());

    MakeShortcutFile(L"kf_later.lnk");
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return marks_[later] == 1; }));
    EXPECT_EQ(marks_[present], 1);
    EXPECT_TRUE(NoPinShortcutList.empty());
    EXPECT_FALSE(ImageListPool().Brannock.Enabled());
    DeleteFileW(present.c_str());
    DeleteFileW(later.c_str());
}

TEST_F(BrannockTest, BeforeWindows8ItStopsAtItsFirstTick) {
    ImageListPool().PinOptionsExist = [] { return false; };
    std::wstring present = MakeShortcutFile(L"kf_present7.lnk");
    AddNoPinShortcut(present);
    ASSERT_TRUE(test::PumpMessagesUntil([] { return !ImageListPool().Brannock.Enabled(); }));
    EXPECT_TRUE(marks_.empty());
    EXPECT_EQ(NoPinShortcutList.size(), 1u);
    DeleteFileW(present.c_str());
}

// Without a replacement the timer marks through the shortcut's property store.
TEST(ServiceForm, BrannockSetsTheStartPinOptionOfAListedShortcut) {
    test::TRecordingShellLink link;
    NoPinShortcutList.clear();
    ImageListPool().PinOptionsExist = [] { return true; };
    std::wstring shortcut = MakeShortcutFile(L"kf_marked.lnk");
    AddNoPinShortcut(shortcut);
    ASSERT_TRUE(test::PumpMessagesUntil([] { return NoPinShortcutList.empty(); }));
    ASSERT_EQ(link.Calls.size(), 4u);
    EXPECT_EQ(link.Calls[3], L"Save " + shortcut + L" 1");
    EXPECT_TRUE(NoPinShortcutList.empty());
    FreeImageListPool();
    DeleteFileW(shortcut.c_str());
}

// A click on the notification-area icon shows the page again; after a
// minimising into the notification area it also leaves the minimised state.
TEST(ServiceForm, TheTrayIconBringsThePageBack) {
    const struct {
        bool FromTray;
        bool StaysMinimised;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        HWND page = CreateWindowExW(0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
        ShowWindow(page, SW_MINIMIZE);
        ShowWindow(page, SW_HIDE);
        SetModelessPageWindow(page);
        TImageListPool& pool = ImageListPool();
        pool.TrayRestore = c.FromTray;
        for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP}) SendMessageW(pool.Tray().Handle(), WM_TRAYICON, 0, mouse);
        EXPECT_TRUE(IsWindowVisible(page)) << c.FromTray;
        EXPECT_EQ(IsIconic(page) != FALSE, c.StaysMinimised) << c.FromTray;
        EXPECT_FALSE(pool.TrayRestore);
        SetModelessPageWindow(nullptr);
        DestroyWindow(page);
        FreeImageListPool();
    }
}

TEST(ServiceForm, ALinkInTheTaskDialogOpensItsAddress) {
    test::TRecordingTaskDialog fake;
    fake.Link = L"https://example.test/kf";
    std::wstring opened;
    ImageListPool().OpenLink = [&](HWND, const std::wstring& url) { opened = url; };
    ImageListPool().TaskDialog.Text = L"See <a href=\"https://example.test/kf\">the notes</a>";
    EXPECT_TRUE(ImageListPool().TaskDialog.Execute(nullptr));
    EXPECT_EQ(opened, L"https://example.test/kf");
    FreeImageListPool();
}

}  // namespace
}  // namespace kf
