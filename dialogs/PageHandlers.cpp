#include "dialogs/PageHandlers.h"

#include "controls/CheckAndRadioButtons.h"
#include "controls/GlowLabel.h"
#include "dialogs/PageForm.h"
#include "dialogs/PathControls.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/ComponentTable.h"
#include "ui/Buttons.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/ListControls.h"

namespace kf {

namespace {

std::wstring targetFolderAtShow;
std::wstring targetFolderTail;

HWND OwnerWindow(TPoolTemplate& page) { return page.HandleAllocated() ? page.Handle() : nullptr; }

// A browse for a folder with the taskbar progress paused meanwhile; empty
// when the user chose nothing.
bool AskFolder(TPoolTemplate& page, std::wstring& folder) {
    SetProgressMode(true, false, false);
    bool chosen = BrowseForFolder(L"", L"", folder, OwnerWindow(page));
    SetProgressMode(false, false, false);
    return chosen;
}

std::wstring InfoText(int tag, const std::wstring& feature) {
    switch (tag) {
    case 2: return NewlineTokensToCrlf(Components().GetComponentDescription(feature));
    case 3: return GetComponentSizeText(feature);
    case 4: return GetRequiredSpaceText();
    case 5: return GetAvailableSpaceText();
    case 6: return GetRemainingSpaceText();
    }
    return {};
}

}  // namespace

bool AskCancelQuestion(TPoolTemplate& page) {
    SetProgressMode(true, false, false);
    bool yes = ShowMessageBox(OwnerWindow(page), MessageText(kMsgConfirmCancel), GetWizardTitle(),
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    if (yes) OverrideScriptVariable(L"VRYN_IsCancelled", L"TRUE", L"ShowDesign");
    SetProgressMode(false, false, false);
    return yes;
}

void ClickByTag(TPoolTemplate& page, TControl& control, bool applyEmptyBrowse) {
    page.PageResult = kPageWaiting;
    if (PageHandlersSuspended) return;
    std::wstring folder;
    switch (control.Tag()) {
    case 1: page.PageResult = kPageResultNext; break;
    case 2: page.PageResult = kPageResultBack; break;
    case 3:
        if (AskCancelQuestion(page)) {
            control.SetEnabled(false);
            page.PageResult = kPageResultCancel;
        }
        break;
    case 4:
        if (AskFolder(page, folder) && (applyEmptyBrowse || !folder.empty())) ApplyBrowsedFolder(page, folder);
        break;
    case 5:
        page.PageResult = kPageResultNamed;
        page.ResultControlName = control.Name();
        break;
    case 6:
        if (AskFolder(page, folder) && !folder.empty()) SetCustomFolderVariable(page, folder, control.Name());
        break;
    }
    page.ApplyPageRules();
}

void RememberTargetFolder() {
    targetFolderAtShow = ScriptVariableExists(L"TARGETDIR") ? ExpandScriptPath(GetScriptVariable(L"TARGETDIR")) : L"";
    targetFolderTail.clear();
    std::wstring existing = NearestExistingFolder(targetFolderAtShow);
    if (existing.empty()) return;
    size_t cut = IncludeTrailingBackslash(existing).size();
    if (cut < targetFolderAtShow.size()) targetFolderTail = targetFolderAtShow.substr(cut);
}

std::wstring NearestExistingFolder(std::wstring path) {
    while (!path.empty() && !IsExistingFolder(path)) {
        std::wstring parent = IncludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(path)));
        if (parent == path) break;
        path = parent;
    }
    return path;
}

namespace {

// Path is Folder itself or lies below it, by whole path components: "C:\Prog"
// is no parent of "C:\Program Files\App".
bool IsFolderOrBelow(const std::wstring& path, const std::wstring& folder) {
    return StartsWithText(IncludeTrailingBackslash(path), IncludeTrailingBackslash(folder));
}

}  // namespace

void ApplyBrowsedFolder(TPoolTemplate& page, const std::wstring& folder) {
    std::wstring target = targetFolderAtShow.empty() ? folder : targetFolderAtShow;
    if (folder.empty()) target.clear();
    else if (!IsFolderOrBelow(target, folder)) target = IncludeTrailingBackslash(folder) + targetFolderTail;
    for (int i = 0; i < page.ComponentCount(); ++i) {
        auto* edit = dynamic_cast<TEdit*>(page.Components(i));
        if (!edit || edit->Tag() != 2) continue;
        edit->SetText(target);
        page.Edit1Change(edit);
    }
    page.RefreshInfoTexts();
    page.ApplyPageRules();
}

void SetCustomFolderVariable(TPoolTemplate& page, const std::wstring& folder, const std::wstring& controlName) {
    SetScriptVariable(UpperCase(controlName), IncludeTrailingBackslash(folder), L"SetCustomDirectoryEditText");
    page.RefreshInfoTexts();
    RefreshPathControls(page);
    page.ApplyPageRules();
}

void RefreshInfoTexts(TPoolTemplate& page, const std::wstring& selectedFeature) {
    for (int i = 0; i < page.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(page.Components(i));
        if (!control || (!dynamic_cast<TStaticText*>(control) && !dynamic_cast<TGlowLabel*>(control))) continue;
        int tag = control->Tag();
        if (tag < 2 || tag > 6) continue;
        std::wstring text;
        try {
            text = InfoText(tag, selectedFeature);
        } catch (const std::exception&) {
            text.clear();
        }
        control->SetText(text);
    }
}

void RefreshPathControls(TPoolTemplate& page) {
    bool suspended = PageHandlersSuspended;
    PageHandlersSuspended = true;
    for (int i = 0; i < page.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(page.Components(i));
        if (!control || control->Tag() != 100) continue;
        try {
            ShowPathInControl(*control, ExpandScriptPath(GetScriptVariable(control->Hint())));
        } catch (const std::exception&) {
        }
    }
    PageHandlersSuspended = suspended;
}

void FocusNextTabOrder(TPoolTemplate& page, TWinControl& control) {
    for (int i = 0; i < page.ControlCount(); ++i) {
        auto* next = dynamic_cast<TWinControl*>(page.Controls(i));
        if (!next || next->TabOrder() != control.TabOrder() + 1) continue;
        if (next->HandleAllocated() && IsWindowVisible(next->Handle()) && IsWindowEnabled(next->Handle()))
            SetFocus(next->Handle());
    }
}

std::wstring ListItemsText(TListBox& list, bool checked) {
    auto* checkList = dynamic_cast<TCheckListBox*>(&list);
    std::wstring text;
    for (int i = 0; i < list.Items().Count(); ++i) {
        bool taken = checked && checkList ? checkList->Checked(i) : list.Selected(i);
        if (taken) text += list.Items().Get(i) + L"$NEWLINE$";
    }
    return text;
}

bool IsCheckBox(const TControl& control) {
    return dynamic_cast<const TCheckBox*>(&control) || dynamic_cast<const TQzCustomCheckBox*>(&control);
}

bool IsRadioButton(const TControl& control) {
    return dynamic_cast<const TRadioButton*>(&control) || dynamic_cast<const TQzRadioButton*>(&control);
}

bool BoxChecked(const TControl& control) {
    if (auto* check = dynamic_cast<const TCheckBox*>(&control)) return check->Checked();
    if (auto* radio = dynamic_cast<const TRadioButton*>(&control)) return radio->Checked();
    if (auto* qz = dynamic_cast<const TQzCustomGlyphButton*>(&control)) return qz->Checked();
    return false;
}

void SetBoxChecked(TControl& control, bool checked) {
    if (auto* check = dynamic_cast<TCheckBox*>(&control)) check->SetChecked(checked);
    else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) radio->SetChecked(checked);
    else if (auto* qz = dynamic_cast<TQzCustomGlyphButton*>(&control)) qz->SetChecked(checked);
}

}  // namespace kf
