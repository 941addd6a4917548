#pragma once
// Shell item identifier lists (ID lists) and the shell calls over them:
// memory and arithmetic, paths and display names, the special-folder table,
// system image lists and overlays. An ID list is a chain of items, each a
// 16-bit byte count (counting itself) and its bytes, ended by a 16-bit zero;
// the empty list names the desktop. Every list made here comes from the
// shell allocator and is owned by exactly one TIdList; callers that keep a
// list they were shown take a copy.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace kf {

struct TShellFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
using TIdList = std::unique_ptr<ITEMIDLIST, TShellFree>;
using Microsoft::WRL::ComPtr;

// Bytes including the terminator; 0 for null.
size_t IdListSize(LPCITEMIDLIST list);
std::span<const uint8_t> IdListBytes(LPCITEMIDLIST list);
// A new copy; null gives a new empty list.
TIdList CopyIdList(LPCITEMIDLIST list);
// The items of A, then those of B (null counts as empty).
TIdList AppendIdList(LPCITEMIDLIST a, LPCITEMIDLIST b);
// An ID list read from stored bytes; null when the bytes are no whole list
// (an item past the end or shorter than its size field, no terminator).
TIdList IdListFromBytes(std::span<const uint8_t> bytes);
// 0 when both are null or both empty; -1 when only one is; otherwise the
// desktop's CompareIDs code as a signed 16-bit number; INT_MAX when the
// comparison fails.
int CompareIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b);

// The items of a list it does not own, one at a time.
class TPTIdListArray {
public:
    explicit TPTIdListArray(LPCITEMIDLIST list) : list_(list) {}
    int Count() const;
    // Item I alone; null outside the list, except that an empty list gives
    // an empty one for index 0.
    TIdList Item(int index) const;
    // The first Count-N items; empty for N = Count, null beyond.
    TIdList GetAncestor(int n) const;

private:
    LPCITEMIDLIST list_;
};

ComPtr<IShellFolder> GetDesktopFolder();
// The desktop itself for a null or empty list.
HRESULT BindToFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder);
HRESULT PathToIdList(const std::wstring& text, TIdList& absolute);
// The file-system path; empty for an item without one. Null is the desktop.
std::wstring IdListToPath(LPCITEMIDLIST absolute);
// The folder holding the last item, with copies of the parent's list (null
// for a one-item list, whose folder is the desktop) and of the last item.
HRESULT GetParentFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder, TIdList& parent, TIdList& last);

// A UI object (IID_IDropTarget, IID_IContextMenu) of the item, asked of its
// parent folder; the desktop's own view object for the desktop.
HRESULT GetItemUIObject(HWND owner, LPCITEMIDLIST absolute, REFIID iid, void** object);

enum class TDisplayNameKind { Normal, InFolder, ForParsing, InFolderForEditing };
// The name of Relative in Folder (the desktop when null); empty when the
// folder gives none.
std::wstring GetDisplayName(IShellFolder* folder, LPCITEMIDLIST relative, TDisplayNameKind kind);
// The same with the shell's SHGDN_* flags.
std::wstring DisplayNameWithFlags(IShellFolder* folder, LPCITEMIDLIST relative, SHGDNF flags);
// The text of a shell string record, whose memory it frees.
std::wstring StrRetText(STRRET& value, LPCITEMIDLIST item);
// The in-folder name of the last item, asked of its parent folder.
std::wstring GetIdListDisplayName(LPCITEMIDLIST absolute);

// Places stored by index: 0 is none, 1 the desktop, 17 My Computer.
inline constexpr int SpecialFolderCount = 56;
int SpecialFolderCsidl(int index);  // -1 for none or an index out of range
TIdList GetSpecialFolderIdList(HWND owner, int index);
std::wstring GetSpecialFolderPath(HWND owner, int index);
// The first index whose folder is Absolute; 0 when it is none of them.
int FindSpecialFolder(LPCITEMIDLIST absolute);

// SHGFI_* flags: SHGFI_SMALLICON for the normal image, with SHGFI_OPENICON
// for the selected one. 0 when the shell has no icon.
int GetSysIconIndex(LPCITEMIDLIST absolute, UINT flags);
HIMAGELIST GetSysImageList(bool large);
// 1-based overlay (0: none) of Relative in Folder; with no folder Relative
// is absolute.
int GetOverlayIndex(IShellFolder* folder, LPCITEMIDLIST relative);

}  // namespace kf
