#pragma once
// The page of the property editors' fixture in a designer with its
// inspector, the system's colour and font dialogs replaced by fakes, and
// the editor forms reached through their windows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>

#include "GridPage.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/HeldKeys.h"
#include "ui/Dialogs.h"
#include "ui/StdClasses.h"

namespace kf::test {

// What the editors gave the common dialogs, and what the fakes answer.
struct DialogFake {
    bool confirm = true;
    CHOOSECOLORW colorAsked{};
    COLORREF colorChosen = RGB(0, 128, 255);
    std::wstring faceAsked;
    LONG heightAsked = 0;
    DWORD fontFlags = 0;
};
inline DialogFake fake;

inline BOOL WINAPI FakeChooseColor(CHOOSECOLORW* dialog) {
    fake.colorAsked = *dialog;
    if (fake.confirm) dialog->rgbResult = fake.colorChosen;
    return fake.confirm;
}

inline BOOL WINAPI FakeChooseFont(CHOOSEFONTW* dialog) {
    fake.faceAsked = dialog->lpLogFont->lfFaceName;
    fake.heightAsked = dialog->lpLogFont->lfHeight;
    fake.fontFlags = dialog->Flags;
    if (!fake.confirm) return FALSE;
    wcscpy(dialog->lpLogFont->lfFaceName, L"Courier New");
    dialog->lpLogFont->lfHeight = -16;
    dialog->lpLogFont->lfWeight = FW_BOLD;
    dialog->rgbColors = RGB(128, 0, 0);
    return TRUE;
}

inline HWND Child(HWND form, const wchar_t* name) {
    return dynamic_cast<TWinControl&>(*TWinControl::FindControl(form)->FindComponent(name)).Handle();
}
inline void Press(HWND form, const wchar_t* button) { SendMessageW(Child(form, button), BM_CLICK, 0, 0); }
inline std::wstring LabelText(HWND form, const wchar_t* name) {
    return dynamic_cast<TControl&>(*TWinControl::FindControl(form)->FindComponent(name)).Text();
}

class EditedPage : public GridPageFixture {
protected:
    void SetUp() override {
        fake = DialogFake{};
        SetChooseColorCall(&FakeChooseColor);
        SetChooseFontCall(&FakeChooseFont);
        RegisterStandardClasses();
        Open(L"editors.dfm");
    }
    void TearDown() override {
        SetChooseColorCall(nullptr);
        SetChooseFontCall(nullptr);
        GridPageFixture::TearDown();
    }
    // The dialog action of the selected row, as Ctrl+Enter in its editor
    // (for editors that show no form: Ctrl stays down meanwhile).
    void OpenEditor(const std::wstring& row) {
        SelectRow(row);
        HeldKeys ctrl{VK_CONTROL};
        SendMessageW(inspector->Editor().Handle(), WM_KEYDOWN, VK_RETURN, 0);
        Pump();
    }
    // A double click in the row's editor: its dialog, or the next value.
    void DoubleClick(const std::wstring& row) {
        SelectRow(row);
        SendMessageW(inspector->Editor().Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
        Pump();
    }
    // The page saved by its designer and read again into a new page.
    std::unique_ptr<probe::TProbePage> SavedAndRead() {
        TempDir dir;
        page.designer->SaveFormToFile(dir / L"edited.dfm", false);
        auto copy = std::make_unique<probe::TProbePage>(nullptr);
        copy->designer->LoadFormFromFile(dir / L"edited.dfm", false);
        return copy;
    }
    template <typename T>
    static T& Part(TComponent& page, const wchar_t* name) {
        return dynamic_cast<T&>(*page.FindComponent(name));
    }
};

inline void SelectItem(HWND list, int index) {
    LVITEMW item{};
    item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}


}  // namespace kf::test
