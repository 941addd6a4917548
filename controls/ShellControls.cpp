#include "controls/ShellControls.h"

#include <shlobj.h>

#include <climits>

#include "engine/LongPath.h"
#include "engine/PathText.h"
#include "engine/Text.h"
#include "ui/Application.h"
#include "ui/ClassRegistry.h"
#include "ui/DataCursor.h"
#include "ui/FileControls.h"
#include "ui/PropList.h"
#include "ui/StreamValue.h"

namespace kf {

const TClassInfo& TPTShellCombo::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellCombo", &TComboBox::StaticClassInfo(), &Construct<TPTShellCombo>};
    return info;
}

TPTShellCombo::TPTShellCombo(TComponent* owner) : TComboBox(owner) {
    SetStyle(TComboBoxStyle::csDropDownList);
    folder_.OnChange = [this] { ReadPlaces(); };
    ReadPlaces();
}

void TPTShellCombo::SetShellTree(TPTShellTree* tree) {
    if (shellTree_) {
        shellTree_->LinkShellCombo(nullptr);
        RemoveFreeNotification(shellTree_);
    }
    shellTree_ = tree;
    if (!tree) return;
    FreeNotification(tree);
    tree->LinkShellCombo(this);
    folder_.SetIdList(tree->CurrentFolder().GetIdList());
}

void TPTShellCombo::Notification(TComponent* component, TOperation operation) {
    TComboBox::Notification(component, operation);
    if (operation == TOperation::Remove && component == shellTree_) shellTree_ = nullptr;
}

void TPTShellCombo::Loaded() {
    TComboBox::Loaded();
    ReadPlaces();
}

void TPTShellCombo::ReadPlaces() {
    const std::wstring current = folder_.GetPath();
    const std::vector<std::wstring> levels = PathLevels(current);
    Items().BeginUpdate();
    Items().Clear();
    paths_.clear();
    int selected = -1;
    for (const std::wstring& root : DriveRoots()) {
        Items().Add(root);
        paths_.push_back(root);
        if (levels.empty() || !SameText(ExcludeTrailingBackslash(root), levels[0])) continue;
        selected = static_cast<int>(paths_.size()) - 1;
        std::wstring path = root;
        for (size_t i = 1; i < levels.size(); ++i) {
            path += levels[i] + L"\\";
            Items().Add(std::wstring(i * 2, L' ') + levels[i]);
            paths_.push_back(path);
            selected = static_cast<int>(paths_.size()) - 1;
        }
    }
    Items().EndUpdate();
    SetItemIndex(selected);
}

LRESULT TPTShellCombo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        int index = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
        if (index >= 0 && static_cast<size_t>(index) < paths_.size()) {
            folder_.SetPath(paths_[static_cast<size_t>(index)]);
            if (shellTree_) shellTree_->SetFolder(folder_);
        }
    }
    return TComboBox::WndProc(message, wParam, lParam);
}

void RegisterShellControlClasses() {
    RegisterClasses({&TPTShellTree::StaticClassInfo(), &TPTShellList::StaticClassInfo(),
                     &TPTShellCombo::StaticClassInfo()});
}

}  // namespace kf
