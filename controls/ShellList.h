#pragma once
// The shell list: a list view of the items of one shell folder with their
// system icons, names and detail columns, sorted by the folder's own order
// for the chosen column. Double-click or Enter opens a folder (or runs a
// file's default command), Backspace goes up, F2 renames in place; the
// shell's context menu, its clipboard and delete verbs, and OLE drags of the
// selection come from the shell. The folder is watched, and a change on disk
// refreshes the list once a burst of changes has settled.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/ChangeHandlerThread.h"
#include "controls/ShellDataObjects.h"
#include "controls/ShellLocator.h"
#include "controls/ShellServices.h"
#include "controls/ShellThumbnails.h"
#include "ui/ListView.h"
#include "ui/Timer.h"

namespace kf {

class TPTShellCombo;
class TPTShellList;
class TPTShellTree;

// The shell item behind a list item: its ID list in the list's folder, with
// its absolute list, name and detail texts kept once asked for.
class TPTShListData {
public:
    TPTShListData(TPTShellList& list, TIdList relative) : list_(list), relative_(std::move(relative)) {}
    LPCITEMIDLIST RelativeIdList() const { return relative_.get(); }
    LPCITEMIDLIST AbsoluteIdList();
    SFGAOF Attributes();
    bool IsFolder();
    // A shortcut file: its name ends in ".lnk" in any case.
    bool IsLink() { return EndsWithLnk(GetPath()); }
    bool IsFileSystem() { return (Attributes() & SFGAO_FILESYSTEM) != 0; }
    bool CanRename() { return (Attributes() & SFGAO_CANRENAME) != 0; }
    // The in-folder name.
    const std::wstring& DisplayName();
    std::wstring GetPath() { return IdListToPath(AbsoluteIdList()); }
    // Column 0 is the name, which the list shows itself: empty here.
    std::wstring ColText(int column);
    // After a rename: the item's new list, taken over.
    void SetRelativeIdList(TIdList list);
    void Invalidate();

private:
    static bool EndsWithLnk(const std::wstring& path);

    TPTShellList& list_;
    TIdList relative_, absolute_;
    std::wstring name_;
    std::optional<TItemDetails> details_;
};

enum TPTShellListOption : uint16_t {
    ptsloAutoFill = 1 << 0,
    ptsloNonFilesystemAncestors = 1 << 1,
    ptsloDesignInteractive = 1 << 2,
    ptsloDefaultKeyHandling = 1 << 3,
    ptsloContextMenus = 1 << 4,
    ptsloDontChangeFolder = 1 << 5,
    ptsloDontGoBelowBase = 1 << 6,
    ptsloDynamicRefresh = 1 << 7,
    ptsloHideFoldersWhenLinkedToTree = 1 << 8,
    ptsloOleDrag = 1 << 9,
    ptsloOleDrop = 1 << 10,
    ptsloFolderContextMenu = 1 << 11,
    ptsloShowHidden = 1 << 12,
    ptsloFilesCanBeFolders = 1 << 13,
    ptsloIconOverlays = 1 << 14,
};
inline constexpr uint16_t DefaultShellListOptions = 32411;

enum class TPTShellViewStyle : uint8_t { svsIcon, svsSmallIcon, svsList, svsReport, svsThumbnails };

// Where the header shows the sort column's arrow, drawn by the list; the
// header's own arrows stand for ptlvRightOfText on comctl32 6.0 and later.
enum class TPTLvHeaderSortDisplayMode : uint8_t { ptlvNone, ptlvLeftAlign, ptlvRightOfText, ptlvRightAlign };

enum class TItemChange { ctText, ctImage, ctState };
inline constexpr TTypeInfo TypeLVChangeEvent = MethodType(L"TLVChangeEvent");
// Sender, the changed item's index, what changed.
using TLVChangeEvent = TEvent<TypeLVChangeEvent, TObject*, int, TItemChange>;
inline constexpr TTypeInfo TypeShDblClickOpenEvent = MethodType(L"TPTShDblClickOpenEvent");
// Sender, Handled (enters false; true keeps the default command from running).
using TPTShDblClickOpenEvent = TEvent<TypeShDblClickOpenEvent, TObject*, bool&>;
inline constexpr TTypeInfo TypeShBeforeMenuEvent = MethodType(L"TPTShBeforeShellMenuPopupEvent");
// Sender, the menu (a handler may put its own), the item's index, the first
// identifier free for the handler's entries, Show (enters true).
using TPTShBeforeShellMenuPopupEvent = TEvent<TypeShBeforeMenuEvent, TObject*, HMENU&, int, int, bool&>;
inline constexpr TTypeInfo TypeShAfterMenuEvent = MethodType(L"TPTShAfterShellMenuSelectionEvent");
// Sender, the item's index, the chosen identifier, AllowDefault (enters true).
using TPTShAfterShellMenuSelectionEvent = TEvent<TypeShAfterMenuEvent, TObject*, int, int, bool&>;

inline constexpr TTypeInfo TypeShAddItemEvent = MethodType(L"TPTShAddItemEvent");
// Sender, the folder, its absolute ID list, the item's relative ID list,
// its attributes, AllowAdd (enters true; false keeps the item out).
using TPTShAddItemEvent =
    TEvent<TypeShAddItemEvent, TObject*, IShellFolder*, LPCITEMIDLIST, LPCITEMIDLIST, int, bool&>;
inline constexpr TTypeInfo TypeShListDeleteItemEvent = MethodType(L"TPTShListDeleteItemEvent");
// Sender, the index of the item being removed, its data.
using TPTShListDeleteItemEvent = TEvent<TypeShListDeleteItemEvent, TObject*, int, TPTShListData*>;

inline constexpr TTypeInfo TypeItemContextMenuEvent = MethodType(L"TPTItemContextMenuEvent");
// Sender, the focused item's index, the client point of the menu, the popup
// menu to show (a handler may choose another, or none).
using TPTItemContextMenuEvent = TEvent<TypeItemContextMenuEvent, TObject*, int, POINT&, TPopupMenu*&>;

inline constexpr TTypeInfo TypeShOleDragEvent = MethodType(L"TPTShOleDragEvent");
// Sender, the dragged data (null when the drag left), the key state, the
// point, Effect and Result (a failing Result keeps a drop from happening).
using TPTShOleDragEvent = TEvent<TypeShOleDragEvent, TObject*, IDataObject*, DWORD, POINT, DWORD&, HRESULT&>;
inline constexpr TTypeInfo TypeShOleDragStartEvent = MethodType(L"TPTShOleDragStartEvent");
// Sender, the button of a drag out of the control, the dragged data,
// AllowedEffects (what the items allow; a handler may change them).
using TPTShOleDragStartEvent = TEvent<TypeShOleDragStartEvent, TObject*, TMouseButton, IDataObject*, DWORD&>;
inline constexpr TTypeInfo TypeShOleDragCompleteEvent = MethodType(L"TPTShOleDragCompleteEvent");
// Sender, what DoDragDrop answered, the effect of the drop.
using TPTShOleDragCompleteEvent = TEvent<TypeShOleDragCompleteEvent, TObject*, HRESULT, DWORD>;
// The button of a drag begun with MK_LBUTTON or MK_RBUTTON.
inline TMouseButton DragButton(DWORD button) { return button == MK_RBUTTON ? TMouseButton::mbRight : TMouseButton::mbLeft; }

inline constexpr TTypeInfo TypeShPopupHintEvent = MethodType(L"TPTShPopupHintEvent");
// Sender, the help text of the entry highlighted in a menu (empty for none).
using TPTShPopupHintEvent = TEvent<TypeShPopupHintEvent, TObject*, const std::wstring&>;
// Tells Event, when assigned, the shell's help text of the entry that a
// WM_MENUSELECT with Selection (its WParam) names in Menu's popup.
void ReportMenuHelp(const TPTShPopupHintEvent& event, TObject* sender, IContextMenu* menu, WPARAM selection);

inline constexpr TTypeInfo TypeLVEditedWEvent = MethodType(L"TPTLVEditedWEvent");
// Sender, the renamed item's index, the new name (a handler may change it).
using TPTLVEditedWEvent = TEvent<TypeLVEditedWEvent, TObject*, int, std::wstring&>;

// Tells Event of a drag step; a handler's exception is shown and the step
// fails with E_FAIL.
void FireOleDragEvent(const TPTShOleDragEvent& event, TObject* sender, IDataObject* data, DWORD keys, POINT point,
                      DWORD& effect, HRESULT& result);
// Tells Event that the drag left Window: no data, no keys, the pointer's
// client point.
HRESULT FireOleDragLeave(const TPTShOleDragEvent& event, TObject* sender, HWND window);
// The drop on the shell's Target: entered and dragged over with Keys, the
// effect cut to what every dragged item allows, then OnDrop asked; unless
// it fails the step Target takes the drop, else it is left and the effect
// is none. Answers whether Target took the drop.
bool DropOnTarget(IDropTarget& target, IDataObject* data, DWORD keys, POINTL screen, DWORD& effect,
                  const TPTShOleDragEvent& onDrop, TObject* sender, POINT eventPoint, HRESULT& result);

// The delays after a change on disk, with and without the focus, and the
// pause before the list is read again after a rename.
struct TShellListDelays {
    unsigned Focused = 400, Unfocused = 2000, AfterRename = 1000;
};

class TPTShellList : public TListView {
    KF_CLASS_INFO
public:
    explicit TPTShellList(TComponent* owner);
    ~TPTShellList() override;
    TPTShellLocator& Folder() { return folder_; }
    uint16_t Options() const { return options_; }
    void SetOptions(uint16_t options);
    const std::wstring& FileFilter() const { return fileFilter_; }
    void SetFileFilter(const std::wstring& filter);
    TPTShellViewStyle ShellViewStyle() const { return viewStyle_; }
    void SetShellViewStyle(TPTShellViewStyle style);
    // The options and pictures of the thumbnail view.
    TPTShellThumbnails& Thumbnails() { return thumbnails_; }
    // The image list of the thumbnail view; null in the other views.
    HIMAGELIST ThumbnailImages() const { return thumbnailImages_.get(); }
    TShellListDelays Delays;

    int ItemCount() const;
    // The selected item (the first of several), or -1; setting it selects
    // that item alone and gives it the focus.
    int ItemIndex() const;
    void SetItemIndex(int index);
    TPTShListData* ShListData(int index) const;
    // The file-system path of the item at Index; empty for none.
    std::wstring ItemPath(int index) const;
    // The shown folder and its ID list; null before the first fill.
    IShellFolder* ShellFolder() const { return shellFolder_.Get(); }
    LPCITEMIDLIST FolderIdList() const { return folderIdList_.get(); }

    // A full fill of Folder; a folder that cannot be read raises with the
    // system's text and leaves the list empty.
    void Populate();
    // Compares the shown items with the folder's, keeping those still there
    // with their selection: vanished ones go, new ones are appended.
    void RefreshItems();
    // 0 none; k > 0 column k-1 ascending; -k descending.
    int SortColumn() const { return sortColumn_; }
    void SortByColumn(int value);
    TPTLvHeaderSortDisplayMode HeaderSortDisplayMode() const { return headerSortMode_; }
    // Comctl32 before 4.70 draws no owner-drawn header: ptlvNone there.
    void SetHeaderSortDisplayMode(TPTLvHeaderSortDisplayMode mode);
    // The list view's header window; null without a window.
    HWND HeaderHandle();
    void GoUp(int levels);
    void OpenItem(int index);
    void OpenSelection();
    // Runs a change refresh that is waiting for its timer now.
    void FlushPendingRefresh();
    void ShowShellContextMenu(POINT client);
    // The menu of the selection at a client point: OnItemContextMenu, then
    // the shell's menu or the popup menu chosen.
    void ShowItemContextMenu(POINT client);
    HRESULT InvokeVerbOnSelection(std::string_view verb);
    HRESULT InvokeVerbOnFolder(std::string_view verb);
    void EditItem(int index);
    // Drops the selected items on entry Index of the Send To submenu last
    // shown; raises EOleSysError when the entry takes no drop.
    void SendSelectionTo(int index);
    // True while an OLE drag from this list runs.
    bool OleDragging() const { return oleDragging_; }
    // A drag of the selection with MK_LBUTTON or MK_RBUTTON.
    void BeginOleDrag(DWORD button);

    // Drops onto the list, as OLE calls them through the window's drop
    // target (registered with ptsloOleDrop). Each step asks the shell's drop
    // target of the item under the screen point, else of the shown folder,
    // and answers what it answers; the item is highlighted while its target
    // takes the data. A drag from this list over its own empty space drops
    // only with the right button, and never moves.
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect);
    HRESULT DragOver(DWORD keys, POINTL screen, DWORD& effect);
    HRESULT DragLeave();
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL screen, DWORD& effect);
    // The item shown as the drop target, or -1.
    int DropHighlight() const { return dropHighlight_; }

    void SetLinkedTree(TPTShellTree* tree);
    // Set by the combo that drives this list.
    void SetLinkedCombo(TPTShellCombo* combo);

    TLVChangeEvent OnItemChange;
    TNotifyEvent OnFolderChanged, OnFillStart, OnFillComplete;
    TPTShDblClickOpenEvent OnDblClickOpen;
    // Asked for each item that passed the filter; told before a shown item
    // goes (not when the whole list is cleared).
    TPTShAddItemEvent OnAddItem;
    TPTShListDeleteItemEvent OnDeleteItem;
    // The menu of the selection (right click or menu key) may be chosen
    // here; with ptsloContextMenus the shell's menu shows instead of it.
    TPTItemContextMenuEvent OnItemContextMenu;
    TPTShBeforeShellMenuPopupEvent OnBeforeShellMenuPopup;
    TPTShAfterShellMenuSelectionEvent OnAfterShellMenuSelection;
    // Told of every step of a drag over the list, and asked before a drop.
    TPTShOleDragEvent OnOleDrag, OnOleDrop;
    // Told of a drag of the selection before it starts and when it ended.
    TPTShOleDragStartEvent OnOleDragStart;
    TPTShOleDragCompleteEvent OnOleDragComplete;
    // Told of each entry highlighted in a menu of the list.
    TPTShPopupHintEvent OnPopupHint;
    // Asked before a rename is handed to the shell.
    TPTLVEditedWEvent OnEditedW;

protected:
    void CreateWnd() override;
    void Loaded() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notification(TComponent* component, TOperation operation) override;
    // The shell's drop target of an item of the shown folder, or of the
    // folder itself for null.
    virtual HRESULT ItemDropTarget(LPCITEMIDLIST relative, ComPtr<IDropTarget>& target);
    virtual ComPtr<IDropSource> CreateOleDropSource(DWORD button);
    // The folder's UI object Iid (IContextMenu, IDataObject) of the selected
    // items that carry shell data; E_FAIL when there are none.
    virtual HRESULT GetSelectionUIObject(REFIID iid, void** object);
    // The loaded comctl32's version, major in the high word.
    virtual DWORD ComCtlVersion();
    // Paints header item Index (its rectangle inset by 2) with the caption
    // and, for the sort column, the arrow where the display mode puts it.
    virtual void DrawHeaderItem(HDC dc, int index, RECT rect);
    // The sort column's arrow in Square, when the column is more than
    // twice as wide.
    virtual void DrawSortArrow(HDC dc, int index, RECT square);

private:
    friend struct ShellListProps;
    friend class TPTShListData;
    TPTShellLocator* FolderObject() const { return const_cast<TPTShellLocator*>(&folder_); }
    TPTShellThumbnails* ThumbnailsObject() const { return const_cast<TPTShellThumbnails*>(&thumbnails_); }
    void ThumbnailsChanged(TObject*);
    // A new image list of the thumbnails' size in place of the large icons,
    // or the system's large icons again outside the thumbnail view.
    void SetupLargeImages();
    int ItemImage(TPTShListData& data);
    HWND OwnerWindow();
    void FolderLocatorChanged();
    void Clear();
    void PopulateFromFolder(ComPtr<IShellFolder> folder, LPCITEMIDLIST absolute);
    std::vector<TIdList> Enumerate(IShellFolder* folder);
    bool AcceptItem(LPCITEMIDLIST relative, SFGAOF& attributes);
    void InsertShellItem(TIdList relative, SFGAOF attributes);
    void DeleteItem(int index);
    std::vector<int> SelectedIndexes() const;
    std::vector<LPCITEMIDLIST> SelectedIdLists() const;
    // The selected items' data for a drag or a Send To; null for none.
    ComPtr<IDataObject> SelectionDataObject();
    void NavigateTo(LPCITEMIDLIST absolute);
    void RunDefaultCommand(std::vector<LPCITEMIDLIST> items);

    // The folder's detail columns (those it shows by default) or, when it
    // has none, Name, Size, Type and Modified.
    void SetupColumns();
    void FindDetailsProvider();
    HRESULT DetailsOf(LPCITEMIDLIST relative, int column, SHELLDETAILS& details);
    bool SetupDetailColumns();
    void SetupDefaultColumns();
    void SaveColumnWidths();
    void RestoreColumnWidths();
    void SortItems();
    static int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM list);
    void UpdateHeaderSortArrows();
    bool HeaderOwnerDrawn();
    // Handles the header's notices and its owner-drawn items.
    bool HeaderMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void ColumnClicked(int column);

    LRESULT Notify(NMHDR& header);
    void GetDisplayInfo(NMLVDISPINFOW& info);
    bool KeyDown(WORD key);
    bool CharTyped(wchar_t key);
    bool BeginLabelEdit(int index);
    void EndLabelEdit(const LVITEMW& item);
    void RenameRefreshFired(TObject*);

    struct TDropSpot;
    TDropSpot DropSpotAt(POINTL screen, DWORD buttons);
    void SetDropHighlight(int index);
    void SetDropRegistration(bool registered);

    // A drive arrived or went: My Computer is read again.
    void DeviceChanged(WPARAM event);
    void StartChangeNotification();
    void ChangeSeen();
    void ChangeTimerFired(TObject*);

    TPTShellLocator folder_;
    uint16_t options_ = DefaultShellListOptions;
    std::wstring fileFilter_;
    TPTShellViewStyle viewStyle_ = TPTShellViewStyle::svsReport;
    TPTShellThumbnails thumbnails_;
    struct TImageListFree {
        void operator()(HIMAGELIST list) const { ImageList_Destroy(list); }
    };
    std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, TImageListFree> thumbnailImages_;
    ComPtr<IShellFolder> shellFolder_;
    ComPtr<IShellFolder2> folder2_;
    ComPtr<IShellDetails> shellDetails_;
    bool detailColumns_ = false, keepColumnWidths_ = false;
    TIdList folderIdList_;
    std::vector<std::unique_ptr<TPTShListData>> data_;
    TTimer *changeTimer_, *renameTimer_;
    std::unique_ptr<TChangeHandlerThread> changes_;
    TPTShellTree* linkedTree_ = nullptr;
    TPTShellCombo* linkedCombo_ = nullptr;
    ComPtr<IContextMenu> activeContextMenu_;
    int sortColumn_ = 1;
    TPTLvHeaderSortDisplayMode headerSortMode_ = TPTLvHeaderSortDisplayMode::ptlvRightOfText;
    // Writing the header's items raises its change notices.
    int headerUpdating_ = 0;
    int folderChangeLock_ = 0;
    int deviceSubscription_;
    bool oleDragging_ = false, refreshPending_ = false;
    TForwardingDropTarget<TPTShellList> dropTarget_{*this};
    ComPtr<IDataObject> dropData_;
    DWORD dropKeyState_ = 0;
    ULONGLONG lastDragScrollTick_ = 0;
    int dropHighlight_ = -1;
};

}  // namespace kf
