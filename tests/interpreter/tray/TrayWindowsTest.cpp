// The notification-area icons' hidden windows, and the icons the service
// form shows over the taskbar button, are made by the first command that
// needs them, not by the dialog runtime's start, and go with it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "dialogs/PageRegistry.h"
#include "dialogs/ServiceForm.h"
#include "tests/interpreter/ScriptRunner.h"
#include "tests/ui/RecordingTrayShell.h"

namespace kf::test {
namespace {

struct TClassCount {
    const wchar_t* Class;
    int Count = 0;
};

BOOL CALLBACK CountOfClass(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TClassCount*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == search->Class) ++search->Count;
    return TRUE;
}

int WindowsOfClass(const wchar_t* windowClass) {
    TClassCount search{windowClass};
    EnumThreadWindows(GetCurrentThreadId(), &CountOfClass, reinterpret_cast<LPARAM>(&search));
    return search.Count;
}

TEST(TrayWindows, MadeByTheFirstCommandThatShowsAnIconOrBalloon) {
    const struct {
        const wchar_t* Name;
        TLine Line;
        int Icons, OwnBalloonIcons;
    } cases[] = {
        {L"icon", {L"System Tray", {L"", L"TRUE", L"", L""}}, 1, 0},
        {L"long balloon", {L"MessageBalloon", {L"Copied", std::wstring(300, L'w'), L"0", L"10"}}, 1, 1},
        {L"restore only", {L"System Tray", {L"", L"", L"TRUE", L"TRUE"}}, 0, 0},
    };
    for (const auto& c : cases) {
        TRecordingTrayShell shell;
        TScriptRunner runner;
        InitDialogRuntime(L".");
        EXPECT_EQ(WindowsOfClass(L"TTrayIconWindow"), 0) << c.Name;
        EXPECT_EQ(WindowsOfClass(L"TSxTrayIconWindow"), 0) << c.Name;
        EXPECT_TRUE(shell.Calls.empty()) << c.Name;
        EXPECT_EQ(ImageListPool().ImageList7.Count(), 0) << c.Name;
        EXPECT_EQ(ImageListPool().ImageListWin7.Count(), 0) << c.Name;

        runner.RunLines({c.Line});
        EXPECT_EQ(WindowsOfClass(L"TTrayIconWindow"), c.Icons) << c.Name;
        EXPECT_EQ(WindowsOfClass(L"TSxTrayIconWindow"), c.OwnBalloonIcons) << c.Name;
        EXPECT_EQ(ImageListPool().TrayShown(), c.Icons == 1) << c.Name;
        EXPECT_EQ(ImageListPool().ImageList7.Count(), c.Icons) << c.Name << ": the overlay comes with the icon";

        FreeDialogRuntime();
        EXPECT_EQ(WindowsOfClass(L"TTrayIconWindow"), 0) << c.Name;
        EXPECT_EQ(WindowsOfClass(L"TSxTrayIconWindow"), 0) << c.Name;
        if (c.Icons) {
            EXPECT_EQ(shell.Messages().back(), static_cast<DWORD>(NIM_DELETE)) << c.Name << ": removed at exit";
        }
    }
}

}  // namespace
}  // namespace kf::test
