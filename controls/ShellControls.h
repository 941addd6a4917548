#pragma once
// Shell browsing controls that dialog files may name: a folder tree
// (TPTShellTree), the items of one folder (TPTShellList) and a drop-down
// of places (TPTShellCombo). They browse the file-system part of the shell
// namespace: the drives at the top, their folders below. A place is a
// TPTShellLocator, which form files store as an item ID list ("Pidl").
#include <windows.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/ListControls.h"
#include "ui/TreeView.h"

namespace kf {

// The file-system path of an absolute item ID list given as bytes; empty
// when the list is damaged or names no file-system place.
std::wstring IdListBytesToPath(std::span<const uint8_t> bytes);

class TPTShellLocator : public TPersistent {
    KF_CLASS_INFO
public:
    // Empty for a place without a file-system path.
    const std::wstring& GetPath() const { return path_; }
    // The shell parses Path; one it cannot parse leaves no place.
    void SetPath(const std::wstring& path);
    // Raised after every change of the place.
    std::function<void()> OnChange;

private:
    std::wstring path_;
};

class TPTShellTree : public TTreeView {
    KF_CLASS_INFO
public:
    explicit TPTShellTree(TComponent* owner);
    // The selected folder's path (with a trailing backslash); empty when
    // nothing is selected.
    std::wstring GetSelectedPath() const;
    // Opens the tree down to Path's folder, or its deepest existing parent,
    // and selects it.
    void SetSelectedPath(const std::wstring& path);

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A folder's subfolders are read when it is first opened.
    void LoadChildren(TTreeNode& node);
    void AddFolder(TTreeNode* parent, const std::wstring& text);
};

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

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadPlaces();

    TPTShellLocator folder_;
    std::vector<std::wstring> paths_;
};

void RegisterShellControlClasses();

}  // namespace kf
