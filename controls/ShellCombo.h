#pragma once
// The shell combo: a drop-down of places drawn with shell icons and
// indentation like a file browser's address box. It lists the desktop, the
// folders on the desktop, the items of My Computer below it and the chain of
// folders down to the current folder, which is the selected entry; choosing
// an entry makes it the current folder. It drives a shell list or a shell
// tree (never both) and follows the tree's selection.
#include <windows.h>

#include <vector>

#include "controls/ImageCombo.h"
#include "controls/ShellLocator.h"

namespace kf {

class TPTShellList;
class TPTShellTree;

// The shell item of a combo entry: the folder that holds it, that folder's
// absolute ID list, the item's list in it and the item's absolute list.
class TPTShComboData : public TObject {
public:
    // Null lists are empty ones: the desktop has no parent and no item.
    TPTShComboData(IShellFolder* parentFolder, LPCITEMIDLIST parent, LPCITEMIDLIST relative);
    IShellFolder* ParentFolder() const { return parentFolder_.Get(); }
    LPCITEMIDLIST ParentIdList() const { return parent_.get(); }
    LPCITEMIDLIST RelativeIdList() const { return relative_.get(); }
    LPCITEMIDLIST AbsoluteIdList() const { return absolute_.get(); }

private:
    ComPtr<IShellFolder> parentFolder_;
    TIdList parent_, relative_, absolute_;
};

enum TPTShellComboOption : uint8_t {
    // Fills when the window is made and when the combo is loaded.
    ptscoAutofill = 1 << 0,
    // Lists items outside the file system that hold no file-system item too.
    ptscoNonFilesystemAncestors = 1 << 1,
    // Shows only the current folder until the list is first dropped down.
    ptscoDeferredFill = 1 << 2,
};
inline constexpr uint8_t DefaultShellComboOptions = 7;

// The folder's order of its items by column 0 (a failed comparison counts
// as equal).
void SortPidls(IShellFolder* folder, std::vector<TIdList>& list);

class TPTShellCombo : public TPTCustomImageCombo {
    KF_CLASS_INFO
public:
    explicit TPTShellCombo(TComponent* owner);
    ~TPTShellCombo() override;
    // The current folder; setting it moves the linked control and refills.
    TPTShellLocator& GetFolder() { return folder_; }
    uint8_t Options() const { return options_; }
    void SetOptions(uint8_t options) { options_ = options; }
    bool AutoDropDownCount() const { return autoDropDownCount_; }
    void SetAutoDropDownCount(bool autoCount) { autoDropDownCount_ = autoCount; }
    // With deferred filling: whether a drop-down has made the full list.
    bool FullyFilled() const { return fullyFilled_; }
    // The entry's shell data; null for the single entry of a deferred fill.
    TPTShComboData* ShComboData(int index) const;

    TPTShellList* ShellList() const { return linkedList_; }
    // Refused (ignored) while a tree is linked.
    void SetShellList(TPTShellList* list);
    TPTShellTree* ShellTree() const { return linkedTree_; }
    // Refused (ignored) while a list is linked.
    void SetShellTree(TPTShellTree* tree);

    void FillItems();
    // Makes the entry Levels levels of indentation above the selected one
    // current; the desktop is the farthest.
    void GoUp(int levels);
    // Told by the linked tree: Node's place becomes the current folder.
    void TreeNodeSelected(LPCITEMIDLIST absolute);

protected:
    // Whether a child is listed; every one unless a descendant says no.
    virtual bool IncludeFolder(IShellFolder* folder, LPCITEMIDLIST parent, int level, SFGAOF attributes,
                               LPCITEMIDLIST item) {
        return true;
    }
    void Loaded() override;
    void CreateWnd() override;
    void DoSelEndOk() override;
    void PrepareItem(TPTImageComboItem& item) override;
    void DropDown() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend struct ShellComboProps;
    struct TFillState;
    template <typename Control>
    void Link(Control*& field, Control* control, void (Control::*tell)(TPTShellCombo*));
    void FolderChanged();
    void HandFolderToLinks();
    void FillLevel(TFillState& fill, IShellFolder* folder, LPCITEMIDLIST parent, int level, bool parentOnPath);
    void AddPathBelow(TFillState& fill, IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item, int level);
    void FillDeferred(LPCITEMIDLIST idList);
    TPTImageComboItem* AddShellItem(IShellFolder* folder, LPCITEMIDLIST parent, LPCITEMIDLIST item, int indent,
                                    SFGAOF attributes, bool current);

    TPTShellLocator folder_;
    TImageList smallImages_{nullptr};
    TPTShellTree* linkedTree_ = nullptr;
    TPTShellList* linkedList_ = nullptr;
    int folderChangeLock_ = 0;
    uint8_t options_ = DefaultShellComboOptions;
    bool autoDropDownCount_ = true, fullyFilled_ = false;
};

}  // namespace kf
