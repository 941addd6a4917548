#include "controls/ShellSendTo.h"

#include <shlobj.h>

#include "controls/ShellItemIds.h"
#include "engine/platform/OleError.h"

namespace kf {

namespace {

constexpr int SendToFolder = 10;  // the special-folder index of SendTo

std::vector<TSendToEntry>& Entries() {
    static std::vector<TSendToEntry> entries;
    return entries;
}

const TSendToEntry* EntryOf(ULONG_PTR itemData) {
    return itemData < Entries().size() ? &Entries()[itemData] : nullptr;
}

// The menu font of the system's non-client metrics.
HFONT CreateMenuFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMenuFont);
}

class TSelectedFont {
public:
    TSelectedFont(HDC dc) : dc_(dc), font_(CreateMenuFont()), old_(font_ ? SelectObject(dc, font_) : nullptr) {}
    ~TSelectedFont() {
        if (!font_) return;
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    TSelectedFont(const TSelectedFont&) = delete;
    TSelectedFont& operator=(const TSelectedFont&) = delete;

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

wchar_t UpperLetter(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

int HighlightedPosition(HMENU popup) {
    for (int i = 0, count = GetMenuItemCount(popup); i < count; ++i)
        if (GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) return i;
    return -1;
}

}  // namespace

const std::vector<TSendToEntry>& SendToList() { return Entries(); }

std::wstring SendToCaption(const std::wstring& fileName) {
    const size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

std::vector<TSendToEntry> CollectSendToFiles() {
    std::vector<TSendToEntry> entries;
    const std::wstring folder = GetSpecialFolderPath(nullptr, SendToFolder);
    if (folder.empty()) return entries;
    const std::wstring base = folder.back() == L'\\' ? folder : folder + L'\\';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((base + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
        SHFILEINFOW info{};
        const bool icon = SHGetFileInfoW((base + found.cFileName).c_str(), 0, &info, sizeof info,
                                         SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0;
        entries.push_back({found.cFileName, icon ? info.iIcon : -1});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

void InitSendToMenu(HMENU popup) {
    if (GetMenuItemCount(popup) != 1 || !(GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED)) return;
    Entries() = CollectSendToFiles();
    DeleteMenu(popup, 0, MF_BYPOSITION);
    for (size_t i = 0; i < Entries().size(); ++i) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
        item.fType = MFT_OWNERDRAW;
        item.wID = static_cast<UINT>(i + 1);
        item.dwItemData = i;
        InsertMenuItemW(popup, static_cast<UINT>(i), TRUE, &item);
    }
}

void MeasureSendToItem(MEASUREITEMSTRUCT& item) {
    const TSendToEntry* entry = EntryOf(item.itemData);
    if (!entry) return;
    HDC dc = GetDC(nullptr);
    SIZE size{};
    {
        TSelectedFont font(dc);
        const std::wstring caption = SendToCaption(entry->FileName);
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    }
    ReleaseDC(nullptr, dc);
    item.itemWidth = static_cast<UINT>(size.cx + 32);
    item.itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU) + 2);
}

void DrawSendToItem(const DRAWITEMSTRUCT& item, HIMAGELIST images) {
    const bool selected = item.itemState & ODS_SELECTED;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    const TSendToEntry* entry = EntryOf(item.itemData);
    if (item.itemID == 0 || !entry) return;
    TSelectedFont font(item.hDC);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    RECT text = item.rcItem;
    text.left += 32;
    text.top += 2;
    const std::wstring caption = SendToCaption(entry->FileName);
    DrawTextW(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &text, DT_SINGLELINE | DT_NOPREFIX);
    if (images && entry->Icon >= 0)
        ImageList_Draw(images, entry->Icon, item.hDC, item.rcItem.left + 8, item.rcItem.top + 2, ILD_TRANSPARENT);
}

LRESULT SendToMenuChar(wchar_t typed, HMENU popup) {
    const wchar_t letter = UpperLetter(typed);
    const auto& entries = Entries();
    const int count = static_cast<int>(entries.size());
    const auto starts = [&](int i) {
        return !entries[static_cast<size_t>(i)].FileName.empty() &&
               UpperLetter(entries[static_cast<size_t>(i)].FileName[0]) == letter;
    };
    int matches = 0;
    for (int i = 0; i < count; ++i) matches += starts(i);
    const int from = HighlightedPosition(popup) + 1;
    for (int step = 0; step < count; ++step) {
        const int i = (from + step) % count;
        if (starts(i)) return MAKELRESULT(i, matches > 1 ? MNC_SELECT : MNC_EXECUTE);
    }
    return MAKELRESULT(0, MNC_CLOSE);
}

bool HandleSendToMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (message) {
    case WM_INITMENUPOPUP: InitSendToMenu(reinterpret_cast<HMENU>(wParam)); return true;
    case WM_MEASUREITEM: {
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (item.CtlType != ODT_MENU || item.itemData >= 1000) return false;
        MeasureSendToItem(item);
        result = TRUE;
        return true;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item.CtlType != ODT_MENU || item.itemData >= 1000) return false;
        DrawSendToItem(item, GetSysImageList(false));
        result = TRUE;
        return true;
    }
    case WM_MENUCHAR:
        if (HIWORD(wParam) != MF_POPUP) return false;
        result = SendToMenuChar(LOWORD(wParam), reinterpret_cast<HMENU>(lParam));
        return true;
    }
    return false;
}

HRESULT DropAsCopy(IDropTarget* target, IDataObject* data) {
    const POINTL origin{0, 0};
    DWORD effect = DROPEFFECT_COPY;
    HRESULT result = target->DragEnter(data, MK_LBUTTON, origin, &effect);
    if (FAILED(result)) return result;
    effect = DROPEFFECT_COPY;
    target->DragOver(MK_LBUTTON, origin, &effect);
    effect = DROPEFFECT_COPY;
    const HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    result = target->Drop(data, MK_LBUTTON, origin, &effect);
    SetCursor(old);
    return result;
}

void SendToTarget(const std::wstring& entryName, IDataObject* data) {
    ComPtr<IShellFolder> folder;
    TIdList sendTo = GetSpecialFolderIdList(nullptr, SendToFolder);
    HRESULT result = sendTo ? BindToFolder(sendTo.get(), folder) : E_FAIL;
    if (FAILED(result)) throw EOleSysError(result);
    std::wstring name = entryName;  // ParseDisplayName takes a writable text
    LPITEMIDLIST parsed = nullptr;
    result = folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &parsed, nullptr);
    TIdList entry(parsed);
    if (FAILED(result)) throw EOleSysError(result);
    LPCITEMIDLIST item = entry.get();
    ComPtr<IDropTarget> target;
    result = folder->GetUIObjectOf(nullptr, 1, &item, IID_IDropTarget, nullptr,
                                   reinterpret_cast<void**>(target.GetAddressOf()));
    if (SUCCEEDED(result) && !target) result = E_NOINTERFACE;
    if (FAILED(result)) throw EOleSysError(result);
    OleCheck(DropAsCopy(target.Get(), data));
}

}  // namespace kf
