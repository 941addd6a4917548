#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "dialogs/ServiceForm.h"
#include "engine/platform/Taskbar.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/services/RecordingShellLink.h"
#include "tests/ui/RecordingTaskDialog.h"

namespace kf {
namespace {

std::wstring MakeShortcutFile(const std::wstring& path) {
    test::WriteBytes(path, "");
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
    const test::TempDir folder_;
};

TEST_F(BrannockTest, ListedShortcutsAreMarkedOnceWhenTheyExist) {
    ImageListPool().PinOptionsExist = [] { return true; };
    std::wstring present = MakeShortcutFile(folder_ / L"present.lnk");
    std::wstring later = folder_ / L"later.lnk";
    AddNoPinShortcut(present);
    AddNoPinShortcut(later);
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return marks_[present] == 1; }));
    EXPECT_EQ(marks_[later], 0);
    EXPECT_EQ(NoPinShortcutList, std::vector<std::wstring>{later}) << "waits until it exists";
    EXPECT_TRUE(ImageListPool().Brannock.Enabled());

    MakeShortcutFile(later);
    ASSERT_TRUE(test::PumpMessagesUntil([&] { return marks_[later] == 1; }));
    EXPECT_EQ(marks_[present], 1);
    EXPECT_TRUE(NoPinShortcutList.empty());
    EXPECT_FALSE(ImageListPool().Brannock.Enabled());
}

TEST_F(BrannockTest, BeforeWindows8ItStopsAtItsFirstTick) {
    ImageListPool().PinOptionsExist = [] { return false; };
    std::wstring present = MakeShortcutFile(folder_ / L"present.lnk");
    AddNoPinShortcut(present);
    ASSERT_TRUE(test::PumpMessagesUntil([] { return !ImageListPool().Brannock.Enabled(); }));
    EXPECT_TRUE(marks_.empty());
    EXPECT_EQ(NoPinShortcutList.size(), 1u);
}

// Without a replacement the timer marks through the shortcut's property store.
TEST(ServiceForm, BrannockSetsTheStartPinOptionOfAListedShortcut) {
    test::TRecordingShellLink link;
    NoPinShortcutList.clear();
    ImageListPool().PinOptionsExist = [] { return true; };
    const test::TempDir folder;
    std::wstring shortcut = MakeShortcutFile(folder / L"marked.lnk");
    AddNoPinShortcut(shortcut);
    ASSERT_TRUE(test::PumpMessagesUntil([] { return NoPinShortcutList.empty(); }));
    ASSERT_EQ(link.Calls.size(), 4u);
    EXPECT_EQ(link.Calls[3], L"Save " + shortcut + L" 1");
    EXPECT_TRUE(NoPinShortcutList.empty());
    FreeImageListPool();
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
