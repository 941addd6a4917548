#include <gtest/gtest.h>

#include <algorithm>

#include "controls/ShellControls.h"
#include "controls/ShellDataObjects.h"
#include "controls/ShellSendTo.h"
#include "engine/platform/OleError.h"
#include "tests/engine/TestFiles.h"

using namespace kf;
using namespace kf::test;

namespace {

constexpr wchar_t UserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// The user's SendTo folder moved to a folder of the test's own for the
// test's life, through the registry value the shell reads it from.
class ShellSendTo : public testing::Test {
protected:
    void SetUp() override {
        RegCreateKeyExW(HKEY_CURRENT_USER, UserShellFolders, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        wchar_t old[MAX_PATH] = {};
        DWORD size = sizeof old, type = 0;
        hadValue = RegQueryValueExW(key, L"SendTo", nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == 0;
        oldValue.assign(old, size / sizeof(wchar_t) - (size ? 1 : 0));
        oldType = type;
        SetValue(sendTo.Path(), REG_SZ);
        WriteBytes(sendTo / L"Mail Recipient.MAPIMail", "");
        WriteBytes(sendTo / L"Notes.txt", "");
        WriteBytes(sendTo / L"archive.zip", "");
        WriteBytes(sendTo / L"hidden.lnk", "");
        SetFileAttributesW((sendTo / L"hidden.lnk").c_str(), FILE_ATTRIBUTE_HIDDEN);
        CreateDirectoryW((sendTo / L"Folder").c_str(), nullptr);
    }
    void TearDown() override {
        if (hadValue) SetValue(oldValue, oldType);
        else RegDeleteValueW(key, L"SendTo");
        RegCloseKey(key);
    }
    void SetValue(const std::wstring& value, DWORD type) {
        RegSetValueExW(key, L"SendTo", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    // A popup as the shell gives it: one grayed placeholder.
    static HMENU Placeholder() {
        HMENU popup = CreatePopupMenu();
        AppendMenuW(popup, MF_STRING | MF_GRAYED, 0x7000, L"(empty)");
        return popup;
    }
    static std::vector<std::wstring> Captions() {
        std::vector<std::wstring> names;
        for (const TSendToEntry& entry : SendToList()) names.push_back(SendToCaption(entry.FileName));
        return names;
    }
    TempDir sendTo;
    HKEY key = nullptr;
    bool hadValue = false;
    std::wstring oldValue;
    DWORD oldType = REG_SZ;
};

class TSendToRecorder : public IDropTarget {
public:
    std::vector<std::string> calls;
    STDMETHODIMP QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP DragEnter(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
        return Record("enter", keys, pt, effect);
    }
    STDMETHODIMP DragOver(DWORD keys, POINTL pt, DWORD* effect) override { return Record("over", keys, pt, effect); }
    STDMETHODIMP DragLeave() override { return S_OK; }
    STDMETHODIMP Drop(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
        return Record("drop", keys, pt, effect);
    }

private:
    HRESULT Record(const char* what, DWORD keys, POINTL pt, DWORD* effect) {
        calls.push_back(std::string(what) + " " + std::to_string(keys) + " " + std::to_string(pt.x) + "," +
                        std::to_string(pt.y) + " " + std::to_string(*effect));
        return S_OK;
    }
};

}  // namespace

// The folder's files but not its folders or hidden files, by name without
// extension, once each however often the submenu opens.
TEST_F(ShellSendTo, ThePlaceholderSubmenuIsFilledFromTheSendToFolder) {
    for (int round = 0; round < 2; ++round) {
        HMENU popup = Placeholder();
        LRESULT result;
        EXPECT_TRUE(HandleSendToMenuMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0, result));
        std::vector<std::wstring> names = Captions();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Mail Recipient", L"Notes", L"archive"}));
        ASSERT_EQ(GetMenuItemCount(popup), 3);
        for (UINT i = 0; i < 3; ++i) {
            MENUITEMINFOW item{};
            item.cbSize = sizeof item, item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
            GetMenuItemInfoW(popup, i, TRUE, &item);
            EXPECT_TRUE(item.fType & MFT_OWNERDRAW);
            EXPECT_EQ(item.wID, i + 1);
            EXPECT_EQ(item.dwItemData, i);
        }
        DestroyMenu(popup);
    }
    // Any other popup is the shell's own.
    HMENU other = CreatePopupMenu();
    AppendMenuW(other, MF_STRING, 0x7000, L"Open");
    InitSendToMenu(other);
    EXPECT_EQ(GetMenuItemCount(other), 1);
    DestroyMenu(other);
}

TEST_F(ShellSendTo, EntriesAreMeasuredAndDrawnAsMenuItems) {
    HMENU popup = Placeholder();
    InitSendToMenu(popup);
    DestroyMenu(popup);
    MEASUREITEMSTRUCT measure{ODT_MENU, 0, 1, 0, 0, 0};
    LRESULT result = 0;
    ASSERT_TRUE(HandleSendToMenuMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure), result));
    EXPECT_GT(measure.itemWidth, 32u);
    EXPECT_EQ(measure.itemHeight, static_cast<UINT>(GetSystemMetrics(SM_CYMENU) + 2));
    // The shell's own owner-drawn items (item data from 1000) are not ours.
    MEASUREITEMSTRUCT shells{ODT_MENU, 0, 1001, 0, 0, 1000};
    EXPECT_FALSE(HandleSendToMenuMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&shells), result));

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 24);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (const bool selected : {true, false}) {
        DRAWITEMSTRUCT draw{ODT_MENU, 0, 1, ODA_DRAWENTIRE, selected ? UINT{ODS_SELECTED} : 0u, nullptr, dc,
                            {0, 0, 200, 24}, 0};
        ASSERT_TRUE(HandleSendToMenuMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw), result));
        EXPECT_EQ(GetPixel(dc, 199, 23), GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU)) << selected;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// A letter goes to the next entry after the highlighted one that starts
// with it (in any case); several such entries are selected in turn, a single
// one is chosen, none closes the menu.
TEST_F(ShellSendTo, MenuCharactersFindEntriesByFirstLetter) {
    WriteBytes(sendTo / L"another.txt", "");
    HMENU popup = Placeholder();
    InitSendToMenu(popup);
    const auto position = [](const wchar_t* name) {
        std::vector<std::wstring> names = Captions();
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    const struct {
        wchar_t typed;
        int highlighted;
        const wchar_t* entry;  // null: none
        WORD answer;
    } cases[] = {
        {L'n', -1, L"Notes", MNC_EXECUTE},
        {L'N', -1, L"Notes", MNC_EXECUTE},
        {L'm', -1, L"Mail Recipient", MNC_EXECUTE},
        {L'z', -1, nullptr, MNC_CLOSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.typed));
        const LRESULT answer = SendToMenuChar(c.typed, popup);
        EXPECT_EQ(HIWORD(answer), c.answer);
        if (c.entry) {
            EXPECT_EQ(LOWORD(answer), position(c.entry));
        }
    }
    // Two entries start with "a": after one, the other.
    const int first = LOWORD(SendToMenuChar(L'a', popup));
    EXPECT_EQ(HIWORD(SendToMenuChar(L'a', popup)), MNC_SELECT);
    MENUITEMINFOW hilite{};
    hilite.cbSize = sizeof hilite, hilite.fMask = MIIM_STATE;
    hilite.fState = MFS_HILITE;
    SetMenuItemInfoW(popup, static_cast<UINT>(first), TRUE, &hilite);
    const int second = LOWORD(SendToMenuChar(L'A', popup));
    EXPECT_NE(second, first);
    EXPECT_EQ(Captions()[static_cast<size_t>(second)][0] | 0x20, L'a');
    DestroyMenu(popup);
}

TEST(SendToDrop, IsACopyWithTheLeftButtonAtTheOrigin) {
    TSendToRecorder target;
    EXPECT_EQ(DropAsCopy(&target, nullptr), S_OK);
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 1 0,0 1", "over 1 0,0 1", "drop 1 0,0 1"}));
}

// An entry that cannot be had raises rather than passing for a sent item;
// a folder entry takes the drop (Wine's copies nothing).
TEST_F(ShellSendTo, SendingToAnEntryThatTakesNoDropRaises) {
    TempDir items;
    WriteBytes(items / L"a.txt", "a");
    TIdList absolute;
    ASSERT_TRUE(SUCCEEDED(PathToIdList(items / L"a.txt", absolute)));
    TPTIdListArray parts(absolute.get());
    TIdList parent = parts.GetAncestor(1), last = parts.Item(parts.Count() - 1);
    ComPtr<IDataObject> data;
    data.Attach(new TShellItemsDataObject(parent.get(), {last.get()}, {items / L"a.txt"}));
    EXPECT_THROW(SendToTarget(L"missing.lnk", data.Get()), EOleSysError);
    EXPECT_NO_THROW(SendToTarget(L"Folder", data.Get()));
}
