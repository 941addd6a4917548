#include "controls/ShellItemIds.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <climits>
#include <cstring>

#include "engine/core/Text.h"
#include "engine/platform/ShellFolders.h"

namespace kf {

namespace {

uint16_t ItemSize(const uint8_t* item) {
    uint16_t size;
    std::memcpy(&size, item, 2);
    return size;
}

TIdList AllocateIdList(size_t bytes) {
    auto* list = static_cast<ITEMIDLIST*>(CoTaskMemAlloc(bytes));
    if (!list) throw std::bad_alloc();
    std::memset(list, 0, bytes);
    return TIdList(list);
}

TIdList FromBytes(std::span<const uint8_t> itemBytes) {
    TIdList list = AllocateIdList(itemBytes.size() + 2);
    std::memcpy(list.get(), itemBytes.data(), itemBytes.size());
    return list;
}

bool IsEmptyIdList(LPCITEMIDLIST list) { return IdListSize(list) == 2; }

// The bytes of the first Count items, without the terminator.
std::span<const uint8_t> LeadingItems(LPCITEMIDLIST list, int count) {
    auto bytes = IdListBytes(list);
    size_t pos = 0;
    for (int i = 0; i < count; ++i) pos += ItemSize(bytes.data() + pos);
    return bytes.subspan(0, pos);
}

// Index to CSIDL: none, then 0-14, 16-40, 43, 45-49, 53-59, 61, 62.
constexpr int SpecialFolders[SpecialFolderCount] = {
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
    28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 45, 46, 47, 48, 49, 53, 54, 55, 56, 57, 58, 59, 61, 62,
};

}  // namespace

size_t IdListSize(LPCITEMIDLIST list) {
    if (!list) return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(list);
    size_t pos = 0;
    for (uint16_t size; (size = ItemSize(bytes + pos)) != 0;) pos += size;
    return pos + 2;
}

std::span<const uint8_t> IdListBytes(LPCITEMIDLIST list) {
    return {reinterpret_cast<const uint8_t*>(list), IdListSize(list)};
}

TIdList CopyIdList(LPCITEMIDLIST list) {
    auto bytes = IdListBytes(list);
    return FromBytes(bytes.empty() ? bytes : bytes.first(bytes.size() - 2));
}

TIdList AppendIdList(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    auto first = IdListBytes(a), second = IdListBytes(b);
    size_t firstItems = first.empty() ? 0 : first.size() - 2, secondItems = second.empty() ? 0 : second.size() - 2;
    TIdList list = AllocateIdList(firstItems + secondItems + 2);
    auto* out = reinterpret_cast<uint8_t*>(list.get());
    std::memcpy(out, first.data(), firstItems);
    std::memcpy(out + firstItems, second.data(), secondItems);
    return list;
}

TIdList IdListFromBytes(std::span<const uint8_t> bytes) {
    for (size_t pos = 0;;) {
        if (bytes.size() - pos < 2) return nullptr;
        uint16_t size = ItemSize(bytes.data() + pos);
        if (size == 0) return FromBytes(bytes.first(pos));
        if (size < 2 || size > bytes.size() - pos) return nullptr;
        pos += size;
    }
}

int CompareIdLists(LPCITEMIDLIST a, LPCITEMIDLIST b) {
    if (!a && !b) return 0;
    if (!a || !b) return -1;
    if (IsEmptyIdList(a) && IsEmptyIdList(b)) return 0;
    if (IsEmptyIdList(a) || IsEmptyIdList(b)) return -1;
    ComPtr<IShellFolder> desktop = GetDesktopFolder();
    if (!desktop) return INT_MAX;
    HRESULT result = desktop->CompareIDs(0, a, b);
    if (FAILED(result)) return INT_MAX;
    return static_cast<int16_t>(HRESULT_CODE(result));
}

int TPTIdListArray::Count() const {
    if (!list_) return 0;
    int count = 0;
    for (auto bytes = IdListBytes(list_); ItemSize(bytes.data()) != 0; bytes = bytes.subspan(ItemSize(bytes.data())))
        ++count;
    return count;
}

TIdList TPTIdListArray::Item(int index) const {
    int count = Count();
    if (index < 0 || !list_ || (index >= count && !(count == 0 && index == 0))) return nullptr;
    if (count == 0) return CopyIdList(nullptr);
    auto leading = LeadingItems(list_, index);
    auto bytes = IdListBytes(list_).subspan(leading.size());
    return FromBytes(bytes.first(ItemSize(bytes.data())));
}

TIdList TPTIdListArray::GetAncestor(int n) const {
    int count = Count();
    if (!list_ || n < 0 || n > count) return nullptr;
    return FromBytes(LeadingItems(list_, count - n));
}

ComPtr<IShellFolder> GetDesktopFolder() {
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(&desktop))) return nullptr;
    return desktop;
}

HRESULT BindToFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder) {
    folder = GetDesktopFolder();
    if (!folder) return E_FAIL;
    if (IdListSize(absolute) <= 2) return S_OK;
    ComPtr<IShellFolder> desktop = std::move(folder);
    return desktop->BindToObject(absolute, nullptr, IID_PPV_ARGS(&folder));
}

HRESULT PathToIdList(const std::wstring& text, TIdList& absolute) {
    absolute.reset();
    ComPtr<IShellFolder> desktop = GetDesktopFolder();
    if (!desktop) return E_FAIL;
    std::wstring buffer = text;  // ParseDisplayName takes a writable text
    LPITEMIDLIST list = nullptr;
    HRESULT result = desktop->ParseDisplayName(nullptr, nullptr, buffer.data(), nullptr, &list, nullptr);
    if (SUCCEEDED(result)) absolute.reset(list);
    return result;
}

std::wstring IdListToPath(LPCITEMIDLIST absolute) {
    TIdList desktop;
    if (!absolute) absolute = (desktop = CopyIdList(nullptr)).get();
    std::wstring path = GetPathFromIdList(absolute).value_or(L"");
    // An item that the shell enumerated can carry the short form of a
    // folder name; the user is shown the long one.
    wchar_t longPath[MAX_PATH];
    DWORD length = path.empty() ? 0 : GetLongPathNameW(path.c_str(), longPath, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(longPath, length) : path;
}

HRESULT GetParentFolder(LPCITEMIDLIST absolute, ComPtr<IShellFolder>& folder, TIdList& parent, TIdList& last) {
    TPTIdListArray items(absolute);
    int count = items.Count();
    parent.reset();
    if (count <= 1) {
        last = CopyIdList(absolute);
        folder = GetDesktopFolder();
        return folder ? S_OK : E_FAIL;
    }
    parent = items.GetAncestor(1);
    last = items.Item(count - 1);
    return BindToFolder(parent.get(), folder);
}

HRESULT GetItemUIObject(HWND owner, LPCITEMIDLIST absolute, REFIID iid, void** object) {
    *object = nullptr;
    if (TPTIdListArray(absolute).Count() == 0) {
        ComPtr<IShellFolder> desktop = GetDesktopFolder();
        return desktop ? desktop->CreateViewObject(owner, iid, object) : E_FAIL;
    }
    ComPtr<IShellFolder> folder;
    TIdList parent, last;
    HRESULT result = GetParentFolder(absolute, folder, parent, last);
    if (FAILED(result)) return result;
    LPCITEMIDLIST item = last.get();
    return folder->GetUIObjectOf(owner, 1, &item, iid, nullptr, object);
}

std::wstring GetDisplayName(IShellFolder* folder, LPCITEMIDLIST relative, TDisplayNameKind kind) {
    static constexpr SHGDNF Flags[] = {SHGDN_NORMAL, SHGDN_INFOLDER, SHGDN_FORPARSING,
                                       SHGDN_INFOLDER | SHGDN_FOREDITING};
    return DisplayNameWithFlags(folder, relative, Flags[static_cast<int>(kind)]);
}

std::wstring DisplayNameWithFlags(IShellFolder* folder, LPCITEMIDLIST relative, SHGDNF flags) {
    ComPtr<IShellFolder> desktop;
    if (!folder) folder = (desktop = GetDesktopFolder()).Get();
    STRRET name{};
    if (!folder || FAILED(folder->GetDisplayNameOf(relative, flags, &name))) return {};
    return StrRetText(name, relative);
}

std::wstring StrRetText(STRRET& value, LPCITEMIDLIST item) {
    LPWSTR text = nullptr;
    if (FAILED(StrRetToStrW(&value, item, &text)) || !text) return {};
    std::wstring result = text;
    CoTaskMemFree(text);
    return result;
}

std::wstring GetIdListDisplayName(LPCITEMIDLIST absolute) {
    ComPtr<IShellFolder> folder;
    TIdList parent, last;
    if (FAILED(GetParentFolder(absolute, folder, parent, last))) return {};
    return GetDisplayName(folder.Get(), last.get(), TDisplayNameKind::InFolder);
}

int SpecialFolderCsidl(int index) { return index > 0 && index < SpecialFolderCount ? SpecialFolders[index] : -1; }

TIdList GetSpecialFolderIdList(HWND owner, int index) {
    int csidl = SpecialFolderCsidl(index);
    LPITEMIDLIST list = nullptr;
    if (csidl < 0 || FAILED(SHGetSpecialFolderLocation(owner, csidl, &list))) return nullptr;
    return TIdList(list);
}

std::wstring GetSpecialFolderPath(HWND owner, int index) {
    TIdList list = GetSpecialFolderIdList(owner, index);
    return list ? IdListToPath(list.get()) : std::wstring();
}

int FindSpecialFolder(LPCITEMIDLIST absolute) {
    for (int index = 1; index < SpecialFolderCount; ++index) {
        TIdList folder = GetSpecialFolderIdList(nullptr, index);
        if (folder && CompareIdLists(folder.get(), absolute) == 0) return index;
    }
    return 0;
}

int GetSysIconIndex(LPCITEMIDLIST absolute, UINT flags) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info,
                        flags | SHGFI_SYSICONINDEX | SHGFI_PIDL))
        return 0;
    return info.iIcon;
}

HIMAGELIST GetSysImageList(bool large) {
    const UINT flags = SHGFI_SYSICONINDEX | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
    SHFILEINFOW info{};
    auto list = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(L"C:\\", 0, &info, sizeof info, flags));
    if (list) return list;
    TIdList desktop = CopyIdList(nullptr);
    return reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(reinterpret_cast<LPCWSTR>(desktop.get()), 0, &info, sizeof info, flags | SHGFI_PIDL));
}

int GetOverlayIndex(IShellFolder* folder, LPCITEMIDLIST relative) {
    ComPtr<IShellFolder> parentFolder;
    TIdList parent, last;
    if (!folder) {
        if (FAILED(GetParentFolder(relative, parentFolder, parent, last))) return 0;
        folder = parentFolder.Get();
        relative = last.get();
    }
    ComPtr<IShellIconOverlay> overlay;
    if (SUCCEEDED(folder->QueryInterface(IID_IShellIconOverlay, reinterpret_cast<void**>(overlay.GetAddressOf())))) {
        int index = 0;
        return SUCCEEDED(overlay->GetOverlayIndex(relative, &index)) ? index : 0;
    }
    SFGAOF attributes = SFGAO_SHARE | SFGAO_LINK;
    if (FAILED(folder->GetAttributesOf(1, &relative, &attributes))) return 0;
    return (attributes & SFGAO_SHARE) ? 1 : (attributes & SFGAO_LINK) ? 2 : 0;
}

}  // namespace kf
