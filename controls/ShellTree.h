#pragma once
// The shell folder tree: a root node for BaseFolder (the desktop unless set)
// and the folders the shell enumerates below it, read when a node is first
// opened. The selected node's place is CurrentFolder; setting a place opens
// the tree down to it. Folders changed on disk refresh the tree once a burst
// of changes has settled, keeping what is open and selected.
#include <windows.h>

#include <memory>
#include <string_view>
#include <unordered_map>

#include "controls/ChangeHandlerThread.h"
#include "controls/ShellList.h"
#include "controls/ShellLocator.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"

namespace kf {

class TImageList;
class TPTShellCombo;

// The shell item behind a tree node: its ID list below the parent node's
// folder, with the absolute list and the bound folder kept once asked for.
class TPTShTreeData {
public:
    // With a parent Id is relative to it; without one (a root) absolute.
    TPTShTreeData(TPTShTreeData* parent, LPCITEMIDLIST id);
    LPCITEMIDLIST RelativeIdList() const { return relative_.get(); }
    LPCITEMIDLIST AbsoluteIdList();
    // The folder that holds the item (the desktop for the desktop itself).
    IShellFolder* ParentFolder();
    // The item bound as a folder; null when it is none.
    IShellFolder* Folder();
    // The file-system path; empty for a virtual item.
    std::wstring Path() { return IdListToPath(AbsoluteIdList()); }
    std::wstring DisplayName() { return GetDisplayName(ParentFolder(), relative_.get(), TDisplayNameKind::Normal); }
    // Whether the shell lets the item be renamed; never for a root.
    bool CanRename();
    // After a rename: a copy of the item's new list.
    void SetRelativeIdList(LPCITEMIDLIST list);
    // Drops the absolute list and the folder, which a rename above changed.
    void Invalidate();

private:
    TPTShTreeData* parent_;
    TIdList relative_, absolute_;
    ComPtr<IShellFolder> folder_, parentFolder_;
};

enum TPTShellTreeOption : uint16_t {
    ptstoAutoFill = 1 << 0,
    ptstoVirtualFolders = 1 << 1,
    ptstoDesignInteractive = 1 << 2,
    ptstoDefaultKeyHandling = 1 << 3,
    ptstoContextMenus = 1 << 4,
    ptstoDynamicRefresh = 1 << 5,
    ptstoIncludeNonFolders = 1 << 6,
    ptstoOleDrag = 1 << 7,
    ptstoOleDrop = 1 << 8,
    ptstoShowHidden = 1 << 9,
    ptstoIconOverlays = 1 << 10,
};
inline constexpr uint16_t DefaultShellTreeOptions = 1979;

inline constexpr TTypeInfo TypeShTreeBeforeMenuEvent = MethodType(L"TPTShTreeBeforeShellMenuPopupEvent");
// Sender, the menu (a handler may put its own), the node, the first
// identifier free for the handler's entries, Show (enters true).
using TPTShTreeBeforeShellMenuPopupEvent =
    TEvent<TypeShTreeBeforeMenuEvent, TObject*, HMENU&, TTreeNode*, int, bool&>;
inline constexpr TTypeInfo TypeShTreeAfterMenuEvent = MethodType(L"TPTShTreeAfterShellMenuSelectionEvent");
// Sender, the node, the chosen identifier, AllowDefault (enters true).
using TPTShTreeAfterShellMenuSelectionEvent = TEvent<TypeShTreeAfterMenuEvent, TObject*, TTreeNode*, int, bool&>;

class TPTShTreeData;
inline constexpr TTypeInfo TypeShTreeDeleteItemEvent = MethodType(L"TPTShTreeDeleteItemEvent");
// Sender, the node being removed, its data.
using TPTShTreeDeleteItemEvent = TEvent<TypeShTreeDeleteItemEvent, TObject*, TTreeNode*, TPTShTreeData*>;

inline constexpr TTypeInfo TypeShTreeInsertItemEvent = MethodType(L"TPTShTreeInsertItemEvent");
// Sender, the node just added for a shell item (its data attached).
using TPTShTreeInsertItemEvent = TEvent<TypeShTreeInsertItemEvent, TObject*, TTreeNode*>;
inline constexpr TTypeInfo TypeTVEditedWEvent = MethodType(L"TPTTVEditedWEvent");
// Sender, the renamed node, the new name (a handler may change it).
using TPTTVEditedWEvent = TEvent<TypeTVEditedWEvent, TObject*, TTreeNode*, std::wstring&>;

inline constexpr TTypeInfo TypeNodeContextMenuEvent = MethodType(L"TPTNodeContextMenuEvent");
// Sender, the node, the client point of the menu, the popup menu to show
// (a handler may choose another, or none).
using TPTNodeContextMenuEvent = TEvent<TypeNodeContextMenuEvent, TObject*, TTreeNode*, POINT&, TPopupMenu*&>;

// The refresh delays after a change on disk, with and without the focus.
struct TRefreshDelays {
    unsigned Focused = 400, Unfocused = 2000;
};

class TPTShellTree : public TTreeView {
    KF_CLASS_INFO
public:
    explicit TPTShellTree(TComponent* owner);
    ~TPTShellTree() override;
    TPTShellLocator& BaseFolder() { return baseFolder_; }
    TPTShellLocator& CurrentFolder() { return currentFolder_; }
    uint16_t Options() const { return options_; }
    void SetOptions(uint16_t options);
    // Each node shows a check box (the window is made again on a change).
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool value);
    TRefreshDelays RefreshDelays;

    // The selected folder's path with a trailing backslash; empty when
    // nothing is selected or the item has no file-system path.
    std::wstring GetSelectedPath();
    // Selects Path's folder, opening the tree down to it; a path the shell
    // does not know selects the desktop.
    void SetSelectedPath(const std::wstring& path);
    void FillTree();
    // Brings the read folders up to date with the disk, keeping what is
    // open and selected.
    void RefreshTree();
    TPTShTreeData* ShTreeData(const TTreeNode& node) const;

    // The list that shows the selected folder, or null.
    TPTShellList* ShellList() const { return shellList_; }
    void SetShellList(TPTShellList* list);
    // The combo that is told the selected folder (the combo links itself).
    void LinkShellCombo(TPTShellCombo* combo);
    // A place chosen elsewhere (the combo's) becomes the selected folder.
    void SetFolder(const TPTShellLocator& place);

    // The shell's menu of Node at a screen point; none for the root.
    void ShowShellContextMenu(TTreeNode& node, POINT screen);
    // The menu of a right click on Node or of the menu key: OnNodeContextMenu
    // may choose the popup menu; with ptstoContextMenus the shell's menu of
    // the node shows instead of it.
    void ShowNodeContextMenu(TTreeNode& node, POINT client);
    // Runs the shell's Verb ("copy", "delete") on Node's item and refreshes.
    HRESULT InvokeVerb(TTreeNode& node, std::string_view verb);
    // Drops Node's item on entry Index of the Send To submenu last shown;
    // raises EOleSysError when the entry takes no drop.
    void SendToItem(TTreeNode& node, int index);
    // An OLE drag of Node's item with MK_LBUTTON or MK_RBUTTON.
    void StartOleDrag(TTreeNode& node, DWORD button);

    // Drops onto the tree, as OLE calls them through the window's drop
    // target (registered with ptstoOleDrop). Each step asks the shell's drop
    // target of the folder node under the pointer afresh; the node is shown
    // as the drop target while it takes the data. Resting on a closed folder
    // for DragHoverTime milliseconds opens it.
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect);
    HRESULT DragOver(DWORD keys, POINTL screen, DWORD& effect);
    HRESULT DragLeave();
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect);
    // The node shown as the drop target, or null.
    TTreeNode* DropHighlight() const { return dropHighlight_; }
    unsigned DragHoverTime = SystemMouseHover().Time;
    // The clock a drag's hover reads (milliseconds); a test turns it by
    // hand.
    ULONGLONG (*DragClock)() = [] { return GetTickCount64(); };
    // The least time between two scroll steps of a drag near an edge.
    unsigned DragScrollInterval = 100;

    TNotifyEvent OnFillStart, OnFillComplete;
    // Asked for each folder item that may be shown; told before a node goes
    // (not while the tree itself is destroyed).
    TPTShAddItemEvent OnAddItem;
    TPTShTreeDeleteItemEvent OnDeleteItem;
    // Told of each node added for a shell item; a handler may change how it
    // shows (its text, images, expand button).
    TPTShTreeInsertItemEvent OnInsertItem;
    // Told of every step of a drag over the tree, and asked before a drop.
    TPTShOleDragEvent OnOleDrag, OnOleDrop;
    TPTNodeContextMenuEvent OnNodeContextMenu;
    TPTShTreeBeforeShellMenuPopupEvent OnBeforeShellMenuPopup;
    TPTShTreeAfterShellMenuSelectionEvent OnAfterShellMenuSelection;
    // Told of each entry highlighted in the shell's menu of a node.
    TPTShPopupHintEvent OnPopupHint;
    // Asked before a rename is handed to the shell.
    TPTTVEditedWEvent OnEditedW;
    // Told of a drag of a node before it starts and when it ended.
    TPTShOleDragStartEvent OnOleDragStart;
    TPTShOleDragCompleteEvent OnOleDragComplete;

protected:
    void Loaded() override;
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void NodeDeleting(TTreeNode& node) override;
    // The shell's drop target of Node's item.
    virtual HRESULT NodeDropTarget(TTreeNode& node, ComPtr<IDropTarget>& target);
    // The shell's context menu object of Node's item, from its parent folder.
    virtual HRESULT NodeContextMenu(TTreeNode& node, ComPtr<IContextMenu>& menu);
    virtual ComPtr<IDropSource> CreateDropSource(DWORD button);
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend struct ShellTreeProps;
    TPTShellLocator* BaseFolderObject() const { return const_cast<TPTShellLocator*>(&baseFolder_); }
    void BaseFolderChanged();
    void CurrentFolderChanged();
    void SelectIdList(LPCITEMIDLIST absolute);
    // Reads a node's folders when it has none yet.
    void PopulateNode(TTreeNode& node);
    void EnumerateFolder(IShellFolder* folder, TTreeNode& node);
    TTreeNode* InsertShellItem(TTreeNode& parent, LPCITEMIDLIST relative);
    TTreeNode* FindChildNode(TTreeNode& parent, LPCITEMIDLIST relative);
    void SortChildNodes(TTreeNode& parent);
    // True when a folder in the subtree could not be listed.
    bool RefreshNode(TTreeNode& node, TTreeNode*& selection);
    void WatchFolder(TTreeNode& node);
    void WatchReadFolders();
    void SelectionChanged(TTreeNode* node);
    // Shows the current folder in the linked list and combo.
    void TellLinks();
    void ChangeSeen();
    void StartRefreshTimer();
    void RefreshTimerFired(TObject*);
    // A drive arrived or went.
    void DeviceChanged(WPARAM event);
    SHCONTF EnumFlags() const;
    void ShowCheckBoxes();
    // Context menus, keys, renaming and dragging; true when Message was
    // handled, with its Result.
    bool Interaction(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    TTreeNode* NodeAt(POINT client);
    // The compressed and encrypted marks of the item of the node behind a
    // custom-draw notice's item parameter.
    SFGAOF NodeAttributes(LPARAM itemParam);
    bool KeyDown(WORD key);
    bool BeginLabelEdit(TTreeNode* node);
    void EndLabelEdit(TTreeNode* node, const wchar_t* text);
    void InvalidateSubtree(TTreeNode& node);
    // The data of Node's item for a drag or a Send To; null for the root.
    ComPtr<IDataObject> NodeDataObject(TTreeNode& node);
    // Runs a refresh that was asked for while a menu or a drag was up.
    void EndBusy();
    void EndOleDrag();
    // Node's drop target, for a node with an item (and a parent unless
    // Root may be one); null otherwise.
    ComPtr<IDropTarget> DropTargetAt(TTreeNode* node, bool root);
    void SetDropHighlight(TTreeNode* node);
    void DragAutoScroll(POINT client);
    void HoverExpand(POINT client);
    void SetDropRegistration(bool registered);

    TPTShellLocator baseFolder_, currentFolder_;
    uint16_t options_ = DefaultShellTreeOptions;
    bool checkboxes_ = false;
    std::unordered_map<const TTreeNode*, std::unique_ptr<TPTShTreeData>> data_;
    std::unique_ptr<TImageList> images_;
    TTimer* refreshTimer_;
    std::unique_ptr<TChangeHandlerThread> changes_;
    int updating_ = 0;
    ComPtr<IContextMenu> activeContextMenu_;
    // While a menu or a drag runs its own message loop refreshes wait.
    bool busy_ = false, refreshPending_ = false;
    // A refresh met a folder it could not list: the next one reads it again,
    // once.
    bool readAgain_ = false;
    TPTShellList* shellList_ = nullptr;
    TPTShellCombo* shellCombo_ = nullptr;
    int deviceSubscription_;
    TForwardingDropTarget<TPTShellTree> dropTarget_{*this};
    ComPtr<IDataObject> dropData_;
    DWORD dropKeyState_ = 0;
    ULONGLONG lastDragScrollTick_ = 0, hoverTick_ = 0;
    POINT hoverPoint_{};
    // The node a drag from this tree started at, and the one lit.
    TTreeNode *dragSource_ = nullptr, *dropHighlight_ = nullptr;
};

}  // namespace kf
