#include "controls/ShellServices.h"

#include <shlwapi.h>
#include <ole2.h>
#include <shobjidl.h>

#include <array>
#include <vector>

#include "controls/ShellSendTo.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/OleError.h"

namespace kf {

namespace {

constexpr std::array<std::wstring_view, 7> DefaultKeyTexts = {L"Ctrl+A", L"Del", L"Ctrl+C", L"Ctrl+X",
                                                              L"Ctrl+V", L"F5",  L"F2"};

const std::array<TShortCut, 7>& DefaultKeyCodes() {
    static const std::array<TShortCut, 7> codes = [] {
        std::array<TShortCut, 7> result{};
        for (size_t i = 0; i < result.size(); ++i) result[i] = TextToShortCut(DefaultKeyTexts[i]);
        return result;
    }();
    return codes;
}

std::wstring LocaleText(int(WINAPI* format)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int), DWORD flags,
                        const SYSTEMTIME& time) {
    wchar_t buffer[128] = {};
    int length = format(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer, 128);
    return std::wstring(buffer, length > 0 ? static_cast<size_t>(length - 1) : 0);
}

bool IsZero(const FILETIME& time) { return time.dwLowDateTime == 0 && time.dwHighDateTime == 0; }

}  // namespace

bool ScrollControl(HWND window, int bar, WORD code) {
    SCROLLINFO info{};
    info.cbSize = sizeof info, info.fMask = SIF_ALL;
    if (!GetScrollInfo(window, bar, &info) || info.nMax - info.nMin + 1 <= static_cast<int>(info.nPage)) return false;
    const int before = info.nPos;
    SendMessageW(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    return GetScrollInfo(window, bar, &info) && info.nPos != before;
}

void WheelScroll(HWND window, int bar, WORD lineCode, WORD pageCode) {
    UINT lines = 3;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    if (lines == WHEEL_PAGESCROLL) {
        ScrollControl(window, bar, pageCode);
        return;
    }
    for (UINT i = 0; i < (bar == SB_VERT ? lines : 1); ++i) ScrollControl(window, bar, lineCode);
}

bool DragEdgeScroll(HWND window, POINT client, ULONGLONG& lastTick, unsigned interval) {
    const ULONGLONG now = GetTickCount64();
    if (now - lastTick <= interval) return false;
    lastTick = now;
    RECT area{};
    GetClientRect(window, &area);
    bool moved = false;
    if (client.x < area.left + 26) moved |= ScrollControl(window, SB_HORZ, SB_LINELEFT);
    else if (client.x >= area.right - 26) moved |= ScrollControl(window, SB_HORZ, SB_LINERIGHT);
    if (client.y < area.top + 20) moved |= ScrollControl(window, SB_VERT, SB_LINEUP);
    else if (client.y >= area.bottom - 20) moved |= ScrollControl(window, SB_VERT, SB_LINEDOWN);
    return moved;
}

const TMouseHover& SystemMouseHover() {
    static const TMouseHover hover = [] {
        TMouseHover read;
        UINT value = 0;
        if (SystemParametersInfoW(SPI_GETMOUSEHOVERWIDTH, 0, &value, 0) && value) read.Width = static_cast<int>(value);
        if (SystemParametersInfoW(SPI_GETMOUSEHOVERHEIGHT, 0, &value, 0) && value) read.Height = static_cast<int>(value);
        if (SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &value, 0) && value) read.Time = value;
        return read;
    }();
    return hover;
}

HWND TopFormHandle(HWND window) {
    for (HWND parent; (parent = GetParent(window)) != nullptr;) window = parent;
    return window;
}

void EnsureOleInitialized() {
    thread_local const HRESULT result = OleInitialize(nullptr);
    (void)result;
}

std::optional<TDefaultKey> FindDefaultKey(TShortCut shortCut) {
    const auto& codes = DefaultKeyCodes();
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == shortCut) return static_cast<TDefaultKey>(i);
    if ((shortCut & ~scShift) == codes[static_cast<size_t>(TDefaultKey::Delete)]) return TDefaultKey::Delete;
    return std::nullopt;
}

TShortCut ShortCutOfKey(WORD key) {
    TShortCut shortCut = key & 0xFF;
    if (GetKeyState(VK_SHIFT) < 0) shortCut |= scShift;
    if (GetKeyState(VK_CONTROL) < 0) shortCut |= scCtrl;
    if (GetKeyState(VK_MENU) < 0) shortCut |= scAlt;
    return shortCut;
}

std::wstring FormatFileSizeKB(uint64_t size) {
    const std::wstring number = std::to_wstring(size / 1024 + (size % 1024 ? 1 : 0));
    wchar_t decimal[8] = L".", thousand[8] = L",";
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8);
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, thousand, 8);
    NUMBERFMTW format{0, 0, 3, decimal, thousand, 1};
    wchar_t buffer[64] = {};
    int length = GetNumberFormatW(LOCALE_USER_DEFAULT, 0, number.c_str(), &format, buffer, 64);
    return (length > 0 ? std::wstring(buffer, static_cast<size_t>(length - 1)) : number) + L" KB";
}

std::wstring FormatFileTime(const FILETIME& lastWrite, const FILETIME& creation) {
    FILETIME local;
    SYSTEMTIME time;
    if (!FileTimeToLocalFileTime(IsZero(lastWrite) ? &creation : &lastWrite, &local) ||
        !FileTimeToSystemTime(&local, &time))
        return {};
    return LocaleText(&GetDateFormatW, DATE_SHORTDATE, time) + L" " +
           LocaleText(&GetTimeFormatW, TIME_NOSECONDS, time);
}

TItemDetails GetItemDetails(LPCITEMIDLIST absolute, SFGAOF attributes) {
    TItemDetails details;
    const std::wstring path = IdListToPath(absolute);
    if (path.size() > 3) {
        TNoCriticalErrors quiet;
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                details.Size = FormatFileSizeKB((uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow);
            details.Date = FormatFileTime(found.ftLastWriteTime, found.ftCreationTime);
        }
    }
    if (!(attributes & SFGAO_FILESYSTEM)) {
        details.Type = L"System Folder";
    } else {
        SHFILEINFOW info{};
        if (SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info, SHGFI_TYPENAME | SHGFI_PIDL))
            details.Type = info.szTypeName;
    }
    return details;
}

int CompareInFolder(IShellFolder* folder, int column, LPCITEMIDLIST a, LPCITEMIDLIST b) {
    HRESULT result = folder ? folder->CompareIDs(static_cast<LPARAM>(column), a, b) : E_FAIL;
    return FAILED(result) ? 0 : static_cast<int16_t>(HRESULT_CODE(result));
}

bool FolderListable(const std::wstring& path) {
    if (path.empty()) return true;
    TNoCriticalErrors quiet;
    WIN32_FIND_DATAW found;
    TFindHandle search(FindFirstFileW((IncludeTrailingBackslash(path) + L"*").c_str(), &found));
    if (search) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
}

bool EmptyReadOfUnlistedFolder(size_t read, size_t shown, LPCITEMIDLIST absolute) {
    return read == 0 && shown > 0 && !FolderListable(IdListToPath(absolute));
}

bool IsFolderItem(SFGAOF attributes, bool filesCanBeFolders) {
    if (!(attributes & SFGAO_FOLDER)) return false;
    return filesCanBeFolders || !(attributes & SFGAO_STREAM);
}

HRESULT BuildContextMenu(HWND owner, IShellFolder* folder, std::span<LPCITEMIDLIST> items, UINT flags, UINT firstId,
                         ComPtr<IContextMenu>& menu, HMENU& popup) {
    popup = nullptr;
    if (!folder || items.empty()) return E_INVALIDARG;
    HRESULT result = folder->GetUIObjectOf(owner, static_cast<UINT>(items.size()), items.data(), IID_IContextMenu,
                                           nullptr, reinterpret_cast<void**>(menu.ReleaseAndGetAddressOf()));
    if (FAILED(result)) return result;
    try {
        popup = QueryShellMenu(menu.Get(), flags, firstId);
    } catch (...) {
        menu.Reset();
        throw;
    }
    return result;
}

HMENU QueryShellMenu(IContextMenu* menu, UINT flags, UINT firstId) {
    HMENU popup = CreatePopupMenu();
    const HRESULT result = menu->QueryContextMenu(popup, 0, firstId, 0x7FFF, flags);
    if (FAILED(result)) {
        DestroyMenu(popup);
        OleCheck(result);
    }
    return popup;
}

HRESULT InvokeContextCommand(HWND owner, IContextMenu* menu, UINT offset) {
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    if (GetKeyState(VK_CONTROL) < 0) info.fMask |= CMIC_MASK_CONTROL_DOWN;
    if (GetKeyState(VK_SHIFT) < 0) info.fMask |= CMIC_MASK_SHIFT_DOWN;
    info.hwnd = owner;
    info.lpVerb = MAKEINTRESOURCEA(offset);
    info.nShow = SW_SHOWNORMAL;
    return menu->InvokeCommand(&info);
}

std::optional<UINT> FindVerbCommand(IContextMenu* menu, std::string_view verb) {
    HMENU scratch = CreatePopupMenu();
    std::optional<UINT> found;
    if (SUCCEEDED(menu->QueryContextMenu(scratch, 0, 1000, 0x7FFF, CMF_EXPLORE | CMF_EXTENDEDVERBS))) {
        for (int i = 0, count = GetMenuItemCount(scratch); i < count && !found; ++i) {
            UINT id = GetMenuItemID(scratch, i);
            char name[260] = {};
            if (id == static_cast<UINT>(-1) || id < 1000 ||
                FAILED(menu->GetCommandString(id - 1000, GCS_VERBA, nullptr, name, sizeof name)))
                continue;
            if (lstrcmpiA(name, std::string(verb).c_str()) == 0) found = id - 1000;
        }
    }
    DestroyMenu(scratch);
    return found;
}

HRESULT InvokeContextMenuVerb(HWND owner, IContextMenu* menu, std::string_view verb) {
    std::optional<UINT> offset = FindVerbCommand(menu, verb);
    return offset ? InvokeContextCommand(owner, menu, *offset) : E_INVALIDARG;
}

std::optional<UINT> DefaultMenuCommand(HMENU popup, UINT firstId) {
    UINT id = GetMenuDefaultItem(popup, FALSE, 0);
    if (id == static_cast<UINT>(-1) || id < firstId) return std::nullopt;
    return id - firstId;
}

namespace {

// Destroys a popup menu and lets go of the menu object that fills it.
class TShownMenu {
public:
    TShownMenu(ComPtr<IContextMenu>& active, HMENU menu) : active_(active), menu_(menu) {}
    ~TShownMenu() {
        if (menu_) DestroyMenu(menu_);
        active_.Reset();
    }
    TShownMenu(const TShownMenu&) = delete;
    TShownMenu& operator=(const TShownMenu&) = delete;
    HMENU& Menu() { return menu_; }

private:
    ComPtr<IContextMenu>& active_;
    HMENU menu_;
};

}  // namespace

std::optional<UINT> TrackShellContextMenu(const TShellMenuRequest& request, ComPtr<IContextMenu>& active,
                                          const std::function<bool(HMENU&)>& beforePopup) {
    const UINT flags = request.Flags | (GetKeyState(VK_SHIFT) < 0 ? CMF_EXTENDEDVERBS : 0);
    HMENU popup = QueryShellMenu(request.Menu, flags, FirstShellCommand);
    active = request.Menu;
    TShownMenu shown(active, popup);
    HMENU chosen = popup;
    bool show = !beforePopup || beforePopup(chosen);
    if (chosen != popup) {
        DestroyMenu(popup);
        shown.Menu() = chosen;
    }
    if (!show) return std::nullopt;
    return static_cast<UINT>(TrackPopupMenu(shown.Menu(), TPM_RETURNCMD | TPM_RIGHTBUTTON, request.Screen.x,
                                            request.Screen.y, 0, request.Window, nullptr));
}

std::wstring ShellMenuHelpText(IContextMenu* menu, WPARAM selection) {
    const UINT id = LOWORD(selection), flags = HIWORD(selection);
    if (!menu || id < FirstShellCommand || (flags & (MF_POPUP | MF_SYSMENU | MF_SEPARATOR))) return {};
    wchar_t text[260] = {};
    if (FAILED(menu->GetCommandString(id - FirstShellCommand, GCS_HELPTEXTW, nullptr, reinterpret_cast<LPSTR>(text),
                                      static_cast<UINT>(std::size(text)))))
        return {};
    text[std::size(text) - 1] = 0;
    return text;
}

bool ForwardMenuMessage(IContextMenu* menu, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (!menu || (message != WM_DRAWITEM && message != WM_MEASUREITEM && message != WM_INITMENUPOPUP &&
                  message != WM_MENUSELECT && message != WM_MENUCHAR))
        return false;
    ComPtr<IContextMenu3> menu3;
    ComPtr<IContextMenu2> menu2;
    result = 0;
    if (SUCCEEDED(menu->QueryInterface(IID_PPV_ARGS(&menu3))))
        return SUCCEEDED(menu3->HandleMenuMsg2(message, wParam, lParam, &result));
    if (SUCCEEDED(menu->QueryInterface(IID_PPV_ARGS(&menu2))))
        return SUCCEEDED(menu2->HandleMenuMsg(message, wParam, lParam));
    return HandleSendToMenuMessage(message, wParam, lParam, result);
}

std::wstring ShortcutFolderTarget(const std::wstring& linkPath) {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link))) ||
        FAILED(link.As(&file)) || FAILED(file->Load(linkPath.c_str(), STGM_READ)))
        return {};
    link->Resolve(nullptr, SLR_NO_UI | SLR_NOSEARCH);
    wchar_t target[MAX_PATH] = {};
    WIN32_FIND_DATAW found{};
    if (link->GetPath(target, MAX_PATH, &found, 0) != S_OK) return {};
    DWORD attributes = GetFileAttributesW(target);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? target : std::wstring();
}

}  // namespace kf
