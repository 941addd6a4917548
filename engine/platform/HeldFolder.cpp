#include "engine/platform/HeldFolder.h"

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/UserToken.h"

#include <windows.h>
#include <winternl.h>

#include <vector>

namespace kf {

namespace {

using TNtCreateFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                       ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
constexpr ULONG kOpenExisting = 1;                 // FILE_OPEN
constexpr ULONG kSynchronousIo = 0x00000020;       // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kForBackup = 0x00004000;           // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kOpenReparsePoint = 0x00200000;    // FILE_OPEN_REPARSE_POINT
// Without delete sharing nobody can rename or delete what is held.
constexpr DWORD kHeldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ACCESS_MASK kEntryAccess = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
// A file a process that is ending still holds may go on a later pass.
constexpr int kPasses = 3;

std::function<void(const std::wstring&)> entryHook;

struct TListedEntry {
    std::wstring Name;
    DWORD Attributes = 0;
};

DWORD AttributesOf(HANDLE entry) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof info) ? info.FileAttributes
                                                                                           : INVALID_FILE_ATTRIBUTES;
}

// Every entry of the held folder, read through its handle from the start.
std::vector<TListedEntry> ListHeld(HANDLE folder) {
    std::vector<TListedEntry> entries;
    std::vector<LONGLONG> buffer(8 * 1024);  // 64 KB, aligned for the entries
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
    for (auto kind = FileIdBothDirectoryRestartInfo;
         GetFileInformationByHandleEx(folder, kind, buffer.data(), bytes); kind = FileIdBothDirectoryInfo) {
        for (auto* at = reinterpret_cast<const BYTE*>(buffer.data());;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") entries.push_back({std::move(name), entry->FileAttributes});
            if (!entry->NextEntryOffset) break;
            at += entry->NextEntryOffset;
        }
    }
    return entries;
}

// The entry Name beneath the held Folder, itself where the system opens a
// link as the link.
UniqueHandle OpenBeneath(HANDLE folder, const std::wstring& name, ACCESS_MASK access) {
    static const auto create = LookupProc<TNtCreateFile>(L"ntdll.dll", "NtCreateFile");
    const auto bytes = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    UNICODE_STRING text{bytes, bytes, const_cast<wchar_t*>(name.c_str())};
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE entry = nullptr;
    if (!create || create(&entry, access, &object, &io, nullptr, 0, kHeldSharing, kOpenExisting,
                          kSynchronousIo | kForBackup | kOpenReparsePoint, nullptr, 0) < 0)
        return {};
    return UniqueHandle(entry);
}

// A read-only entry is deleted once its attributes are cleared, unless it is
// a file with other names: they are one file, with one set of attributes.
bool DeleteHeldEntry(HANDLE entry, DWORD attributes) {
    if (DeleteOpenFile(entry)) return true;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!(attributes & FILE_ATTRIBUTE_READONLY) || !GetFileInformationByHandle(entry, &info)) return false;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks != 1) return false;
    FILE_BASIC_INFO basic{};  // zero times leave the times as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(entry, FileBasicInfo, &basic, sizeof basic) && DeleteOpenFile(entry);
}

// The path the entry open as Given was reached at, when no link on the way
// led elsewhere; empty otherwise. Wine gives no final path longer than
// MAX_PATH: the entry's name within its volume stands in for it there.
std::wstring ReachedPath(HANDLE entry, const std::wstring& given) {
    const std::wstring final = FinalPathOf(entry);
    if (!final.empty()) return IsSameEntryPath(given, final) ? final : std::wstring();
    std::vector<LONGLONG> buffer(8 * 1024 + 1);  // 64 KB of name, aligned for the header
    auto* info = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(entry, FileNameInfo, info, DWORD(buffer.size() * sizeof(LONGLONG))))
        return {};
    const std::wstring plain = WithoutExtendedPrefix(given);
    const std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    return plain.size() > 2 && plain[1] == L':' && SameText(std::wstring_view(plain).substr(2), name) ? given
                                                                                                      : std::wstring();
}

// Whether the entry open as Path is itself: no link, reached where its
// name lies, and no file with other names, whose owner and list are those
// of every name.
bool IsPlainEntry(HANDLE entry, const std::wstring& path) {
    const DWORD attributes = AttributesOf(entry);
    BY_HANDLE_FILE_INFORMATION info{};
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           !ReachedPath(entry, path).empty() && GetFileInformationByHandle(entry, &info) &&
           ((attributes & FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks == 1);
}

// An entry this user may not open for its deletion (another owner's list)
// is taken over through a handle beneath its held folder, never by name:
// the user becomes its owner with full access.
bool TakeOverBeneath(HANDLE folder, const std::wstring& name, const std::wstring& path) {
    std::vector<BYTE> user = ProcessUserSid();
    if (user.empty()) return false;
    TScopedPrivilege takeOwnership(L"SeTakeOwnershipPrivilege"), restore(L"SeRestorePrivilege");
    UniqueHandle entry = OpenBeneath(folder, name, READ_CONTROL | WRITE_OWNER | WRITE_DAC | FILE_READ_ATTRIBUTES);
    if (!entry || !IsPlainEntry(entry.Get(), path)) return false;
    TEntrySecurity security;
    if (WriteObjectSecurity(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, user.data(), nullptr) ||
        ReadObjectSecurity(entry.Get(), SE_FILE_OBJECT, security))
        return false;
    const bool isFolder = AttributesOf(entry.Get()) & FILE_ATTRIBUTE_DIRECTORY;
    return !GrantObjectAccess(entry.Get(), SE_FILE_OBJECT, security.Dacl, user.data(), FILE_ALL_ACCESS,
                              isFolder ? SUB_CONTAINERS_ONLY_INHERIT : NO_INHERITANCE);
}

bool EmptyHeld(HANDLE folder, const std::wstring& path);

bool DeleteBeneath(HANDLE folder, const std::wstring& folderPath, const TListedEntry& listed) {
    const std::wstring path = folderPath + L"\\" + listed.Name;
    if (entryHook) entryHook(path);
    const bool listedFolder = listed.Attributes & FILE_ATTRIBUTE_DIRECTORY;
    const ACCESS_MASK access = kEntryAccess | (listedFolder ? FILE_LIST_DIRECTORY : 0);
    UniqueHandle entry = OpenBeneath(folder, listed.Name, access);
    if (!entry && TakeOverBeneath(folder, listed.Name, path)) entry = OpenBeneath(folder, listed.Name, access);
    const DWORD attributes = entry ? AttributesOf(entry.Get()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return DeleteOpenFile(entry.Get());  // the link itself
    // The system followed a link: what the handle holds lies elsewhere.
    if (ReachedPath(entry.Get(), path).empty()) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !EmptyHeld(entry.Get(), path)) return false;
    return DeleteHeldEntry(entry.Get(), attributes);
}

bool EmptyHeld(HANDLE folder, const std::wstring& path) {
    bool emptied = true;
    for (const TListedEntry& entry : ListHeld(folder))
        if (!DeleteBeneath(folder, path, entry)) emptied = false;
    return emptied;
}

}  // namespace

THeldFolder::THeldFolder(const std::wstring& folder) {
    UniqueHandle held = OpenEntryItself(ExtendedLengthPath(folder), kEntryAccess | FILE_LIST_DIRECTORY, kHeldSharing);
    const DWORD attributes = held ? AttributesOf(held.Get()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    path_ = FinalPathOf(held.Get());
    if (path_.empty()) path_ = ReachedPath(held.Get(), ExtendedLengthPath(folder));
    if (!path_.empty()) folder_ = std::move(held);
}

bool THeldFolder::Empty() {
    for (int pass = 0; folder_ && pass < kPasses; ++pass)
        if (EmptyHeld(folder_.Get(), path_)) return true;
    return false;
}

bool THeldFolder::Remove() {
    const bool removed = folder_ && DeleteHeldEntry(folder_.Get(), AttributesOf(folder_.Get()));
    folder_.Reset();
    return removed;
}

void SetHeldFolderEntryHook(std::function<void(const std::wstring&)> hook) { entryHook = std::move(hook); }

}  // namespace kf
