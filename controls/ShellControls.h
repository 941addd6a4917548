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

#include "controls/UPTShellUtils.h"
#include "ui/ListControls.h"
#include "ui/TreeView.h"

namespace kf {

// A place in the shell namespace: an absolute ID list (null is the
// desktop) or an index of the special-folder table, resolved when first
// asked for. Form files store it as the binary property "Pidl": a mode byte;
// for mode 0 a 32-bit length and that many bytes of ID list (length 0 is the
// desktop), for any other mode one byte of special-folder index.
class TPTShellLocator : public TPersistent {
    KF_CLASS_INFO
public:
    enum class TMode : uint8_t { IdList, SpecialFolder };
    TMode Mode() const { return mode_; }
    int SpecialFolder() const { return specialFolder_; }
    // Still owned by the locator; null is the desktop.
    LPCITEMIDLIST GetIdList() const;
    // Copies List; OnChange runs when the place differs from the held one.
    void SetIdList(LPCITEMIDLIST list);
    void Clear() { SetIdList(nullptr); }
    // The file-system path with a trailing backslash; empty for a place
    // without one.
    std::wstring GetPath() const;
    // The shell parses Path; one it cannot parse selects the desktop.
    void SetPath(const std::wstring& path);
    bool IsSame(const TPTShellLocator& other) const;
    void Assign(const TPersistent& source) override;

    // The "Pidl" data; HasPidl is false for the desktop held as an ID list,
    // which is stored as no "Pidl" at all.
    bool HasPidl() const;
    std::string WritePidl() const;
    // Raises EReadError for data shorter than it says or no whole ID list.
    void ReadPidl(std::span<const uint8_t> data);

    // Raised after every change of the place.
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }

    TMode mode_ = TMode::IdList;
    mutable TIdList idList_;  // a special folder's list once resolved
    uint8_t specialFolder_ = 0;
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

protected:
    void Loaded() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ReadPlaces();

    TPTShellLocator folder_;
    std::vector<std::wstring> paths_;
};

void RegisterShellControlClasses();

}  // namespace kf
