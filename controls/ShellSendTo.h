#pragma once
// The Send To submenu of the shell's context menus. The shell gives it as
// one grayed placeholder item and leaves filling it to the host: one
// owner-drawn entry per file of the user's SendTo folder, shown by name
// without extension and with its small icon. Choosing entry n (command n+1)
// drops the control's items on that file's drop target.
#include <windows.h>

#include <commctrl.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace kf {

struct TSendToEntry {
    std::wstring FileName;
    int Icon = -1;  // small system image index
};

// The entries of the last submenu filled, shared by all shell controls.
const std::vector<TSendToEntry>& SendToList();
// The SendTo folder's files that are neither folders nor hidden.
std::vector<TSendToEntry> CollectSendToFiles();
// The shown name: the file name without its extension.
std::wstring SendToCaption(const std::wstring& fileName);

// WM_INITMENUPOPUP: fills a popup that holds nothing but a grayed
// placeholder with the entries (identifiers 1, 2, …, item data the entry's
// index); any other popup is left alone.
void InitSendToMenu(HMENU popup);
void MeasureSendToItem(MEASUREITEMSTRUCT& item);
void DrawSendToItem(const DRAWITEMSTRUCT& item, HIMAGELIST images);
// WM_MENUCHAR: the next entry after the highlighted one whose name starts
// with the letter; selected when several do, chosen when it is the only one.
LRESULT SendToMenuChar(wchar_t typed, HMENU popup);
// The menu messages of a shell menu object that does not take them itself.
bool HandleSendToMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Drops Data on the drop target of the SendTo folder's entry EntryName;
// raises EOleSysError when the folder, the entry or its target cannot be
// had.
void SendToTarget(const std::wstring& entryName, IDataObject* data);
// A Send To drop: entered, dragged over and dropped as a copy with the left
// button at (0, 0); answers the drop's result.
HRESULT DropAsCopy(IDropTarget* target, IDataObject* data);

}  // namespace kf
