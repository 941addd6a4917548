#pragma once
// Shell browsing controls that dialog files may name: the folder tree
// (TPTShellTree), the items of one folder (TPTShellList) and a drop-down of
// places (TPTShellCombo), linked through their TPTShellLocator places.
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "controls/ShellLocator.h"
#include "controls/ShellTree.h"
#include "ui/ListControls.h"

namespace kf {

enum class TItemChange { ctText, ctImage, ctState };
inline constexpr TTypeInfo TypeLVChangeEvent = MethodType(L"TLVChangeEvent");
// Sender, the changed item's index, what changed.
using TLVChangeEvent = TEvent<TypeLVChangeEvent, TObject*, int, TItemChange>;

// A folder's subfolders, then its files. A double click opens a subfolder.
class TPTShellList : public TListBox {
    KF_CLASS_INFO
public:
    explicit TPTShellList(TComponent* owner);
    TPTShellLocator& Folder() { return folder_; }
    // The path of the item at Index; empty for no item.
    std::wstring ItemPath(int index) const;
    // Published as OnChange: a selection change is a state change of the
    // selected item.
    TLVChangeEvent OnItemChange;
    TNotifyEvent OnFolderChanged;

protected:
    void Loaded() override;
    void SelectionChanged() override;
    void LineDoubleClicked(int index) override;

private:
    friend struct ShellListProps;
    TPTShellLocator* FolderObject() const { return const_cast<TPTShellLocator*>(&folder_); }
    void FolderChanged();

    TPTShellLocator folder_;
    std::vector<std::wstring> paths_;
};

// The drives, with the folders that lead to the current folder indented
// below its drive; choosing an entry makes it the current folder.
class TPTShellCombo : public TComboBox {
    KF_CLASS_INFO
public:
    explicit TPTShellCombo(TComponent* owner);
    TPTShellLocator& GetFolder() { return folder_; }
    // The tree that a chosen place is handed to, and that tells this combo
    // its selected folder.
    void SetShellTree(TPTShellTree* tree);

protected:
    void Loaded() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadPlaces();
    void Notification(TComponent* component, TOperation operation) override;

    TPTShellLocator folder_;
    TPTShellTree* shellTree_ = nullptr;
    std::vector<std::wstring> paths_;
};

void RegisterShellControlClasses();

}  // namespace kf
