#pragma once
// What the shell tree and the shell list share beyond ID lists: the default
// keys, the size, type and date texts of an item, the folder test, and
// building and invoking the shell's context menus.
#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controls/ShellItemIds.h"
#include "ui/ShortCuts.h"

namespace kf {

// A drive with no medium asks nothing of the user while it is read.
class TNoCriticalErrors {
public:
    TNoCriticalErrors() : old_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
    ~TNoCriticalErrors() { SetErrorMode(old_); }
    TNoCriticalErrors(const TNoCriticalErrors&) = delete;
    TNoCriticalErrors& operator=(const TNoCriticalErrors&) = delete;

private:
    UINT old_;
};

// Sends Window a WM_HSCROLL (Bar SB_HORZ) or WM_VSCROLL (SB_VERT) with Code
// when the bar's range exceeds its page; answers whether the position moved.
bool ScrollControl(HWND window, int bar, WORD code);
// One notch of the wheel: a page step when the system scrolls a screen at a
// time, else the system's wheel lines on the vertical bar, one step on the
// horizontal one.
void WheelScroll(HWND window, int bar, WORD lineCode, WORD pageCode);

// During a drag: one step towards the edge the client point is near (26
// pixels left or right, 20 above or below), at most once in Interval
// milliseconds since LastTick, which then becomes now; answers whether the
// view moved.
bool DragEdgeScroll(HWND window, POINT client, ULONGLONG& lastTick, unsigned interval = 100);

// The system's hover rectangle and time, read once; 2 by 2 pixels and 400 ms
// where the system tells none.
struct TMouseHover {
    int Width = 2, Height = 2;
    unsigned Time = 400;
};
const TMouseHover& SystemMouseHover();

// The top-level window holding Window: the owner of the shell's own windows.
HWND TopFormHandle(HWND window);

// OLE on the calling thread, once, for the rest of its life: drags, the
// shell's clipboard verbs and shortcut objects need it on the thread of the
// shell controls' windows.
void EnsureOleInitialized();

// The keys the shell controls handle themselves, in the order of their texts
// "Ctrl+A", "Del", "Ctrl+C", "Ctrl+X", "Ctrl+V", "F5", "F2".
enum class TDefaultKey { SelectAll, Delete, Copy, Cut, Paste, Refresh, Rename };
// Shift+Del counts as Del.
std::optional<TDefaultKey> FindDefaultKey(TShortCut shortCut);
// The shortcut of a key with the modifiers held now.
TShortCut ShortCutOfKey(WORD key);

// Kilobytes rounded up, with thousands separators: "0 KB", "1 KB", "2 KB".
std::wstring FormatFileSizeKB(uint64_t size);
// The last-write time (the creation time when that is zero) in the user's
// short date and time formats.
std::wstring FormatFileTime(const FILETIME& lastWrite, const FILETIME& creation);

struct TItemDetails {
    std::wstring Size, Type, Date;
};
// Size (files only) and date of an item with a file-system path longer than a
// drive root; the type name, "System Folder" for an item outside the file
// system.
TItemDetails GetItemDetails(LPCITEMIDLIST absolute, SFGAOF attributes);

// The folder's order of two of its items by Column: below 0, 0 or above 0; a
// comparison that fails counts as equal.
int CompareInFolder(IShellFolder* folder, int column, LPCITEMIDLIST a, LPCITEMIDLIST b);

// False when the file-system folder Path is there but cannot be listed now
// (held open without sharing, no handles left, listing refused): the shell
// reads such a folder as an empty one. True for a folder that lists, an
// empty or vanished one and a place outside the file system.
bool FolderListable(const std::wstring& path);
// A read of the folder at Absolute that found nothing where Shown items
// were, and the folder cannot be listed now: the shell's empty answer hides
// a failure, so the items stay until a read that lists it.
bool EmptyReadOfUnlistedFolder(size_t read, size_t shown, LPCITEMIDLIST absolute);

// Folders need SFGAO_FOLDER; a folder that is also a stream (an archive the
// shell browses) counts as a file unless files may be folders.
bool IsFolderItem(SFGAOF attributes, bool filesCanBeFolders);

// Menu's commands queried into a new popup menu with identifiers from
// FirstId. A failure of QueryContextMenu destroys the popup and raises.
HMENU QueryShellMenu(IContextMenu* menu, UINT flags, UINT firstId);
// The items' context menu from their folder, queried into a new popup menu
// with identifiers from FirstId. A failure of QueryContextMenu raises.
HRESULT BuildContextMenu(HWND owner, IShellFolder* folder, std::span<LPCITEMIDLIST> items, UINT flags, UINT firstId,
                         ComPtr<IContextMenu>& menu, HMENU& popup);
// Runs the command at Offset, with Ctrl and Shift as held now.
HRESULT InvokeContextCommand(HWND owner, IContextMenu* menu, UINT offset);
// The offset of the command whose verb is Verb (without case); none when no
// command has it.
std::optional<UINT> FindVerbCommand(IContextMenu* menu, std::string_view verb);
// A verb that no command has runs nothing and answers E_INVALIDARG.
HRESULT InvokeContextMenuVerb(HWND owner, IContextMenu* menu, std::string_view verb);
// The menu's default command as an offset; none when it has no shell default.
std::optional<UINT> DefaultMenuCommand(HMENU popup, UINT firstId);

// Identifiers of the shell's context menus: the shell's commands from 1000
// (1018 its rename, which the controls carry out themselves), those a
// handler adds from 100, the Send To entries from 1 to 99.
inline constexpr UINT FirstShellCommand = 1000, RenameCommand = 1018, FirstHandlerCommand = 100;
inline constexpr UINT FirstSendToCommand = 1, LastSendToCommand = 99;

struct TShellMenuRequest {
    HWND Window;         // shows the menu and gets its messages
    IContextMenu* Menu;  // the shell's menu object of the items
    UINT Flags;          // CMF_*; CMF_EXTENDEDVERBS is added while Shift is held
    POINT Screen;
};
// Shows the shell's menu of the items. Active holds the menu object while
// the menu is up, so that the window can forward the menu's messages to it
// (ForwardMenuMessage). BeforePopup may put a menu of its own in place of
// the shell's, and answers whether to show one. Answers the chosen
// identifier (0 when the menu closed without a choice; none when no menu was
// shown).
std::optional<UINT> TrackShellContextMenu(const TShellMenuRequest& request, ComPtr<IContextMenu>& active,
                                          const std::function<bool(HMENU&)>& beforePopup);
// The shell's help text of the entry a WM_MENUSELECT names by Selection
// (its WParam): only the shell's own commands have one, not submenus or the
// entries a handler added; empty for those and when Menu is null.
std::wstring ShellMenuHelpText(IContextMenu* menu, WPARAM selection);
// Hands a message of a shown shell menu to the menu object, or to the Send
// To submenu's own handling when the object has no menu-message interface;
// false when it is none of the menu's messages or nothing took it.
bool ForwardMenuMessage(IContextMenu* menu, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The folder a shortcut file points to; empty when it cannot be read or
// points to no folder.
std::wstring ShortcutFolderTarget(const std::wstring& linkPath);

}  // namespace kf
