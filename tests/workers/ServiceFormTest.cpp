#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

#include "workers/uImageListPool.h"

namespace kf {
namespace {

void PumpFor(DWORD milliseconds) {
    for (ULONGLONG start = GetTickCount64(); GetTickCount64() - start < milliseconds; Sleep(5)) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
}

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
    PumpFor(400);
    EXPECT_EQ(marks_[present], 1);
    EXPECT_EQ(marks_[later], 0);
    EXPECT_EQ(NoPinShortcutList, std::vector<std::wstring>{later}) << "waits until it exists";
    EXPECT_TRUE(ImageListPool().Brannock.Enabled());

    MakeShortcutFile(L"kf_later.lnk");
    PumpFor(400);
    EXPECT_EQ(marks_[later], 1);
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
    PumpFor(300);
    EXPECT_TRUE(marks_.empty());
    EXPECT_FALSE(ImageListPool().Brannock.Enabled());
    EXPECT_EQ(NoPinShortcutList.size(), 1u);
    DeleteFileW(present.c_str());
}

}  // namespace
}  // namespace kf
