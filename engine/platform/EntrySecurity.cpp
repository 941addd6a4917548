#include "engine/platform/EntrySecurity.h"

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SecurityObject.h"
#include "engine/platform/UserToken.h"

#include <cstring>
#include <string>
#include <vector>

namespace kf {

namespace {

DWORD AttributesOf(HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info) ? info.FileAttributes
                                                                                             : INVALID_FILE_ATTRIBUTES;
}

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

// Opens the entry for writing its owner (WRITE_OWNER) or its access list
// (WRITE_DAC), with the privileges that let a user take ownership held for
// the open.
UniqueHandle OpenForSecurityWrite(const std::wstring& path, DWORD access) {
    TScopedPrivilege takeOwnership(L"SeTakeOwnershipPrivilege"), restore(L"SeRestorePrivilege");
    // Writing a list merges with what is there, which takes reading it; a
    // new owner alone may be written without.
    UniqueHandle entry = OpenEntryItself(path, access | READ_CONTROL);
    if (!entry && access == WRITE_OWNER) entry = OpenEntryItself(path, access);
    return entry;
}

DWORD TakeOwnership(const std::wstring& path, PSID user) {
    UniqueHandle entry = OpenForSecurityWrite(path, WRITE_OWNER);
    if (!entry) return GetLastError();
    return WriteObjectSecurity(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, user, nullptr);
}

DWORD GrantFullAccess(const std::wstring& path, PACL current, PSID user, bool folder) {
    UniqueHandle entry = OpenForSecurityWrite(path, WRITE_DAC);
    if (!entry) return GetLastError();
    return GrantObjectAccess(entry.Get(), SE_FILE_OBJECT, current, user, FILE_ALL_ACCESS,
                             folder ? SUB_CONTAINERS_ONLY_INHERIT : NO_INHERITANCE);
}

// Ownership is taken only of the entry the path names: not of a link's
// target, nor of anything a link on the way leads to.
DWORD CheckReachedWithoutLink(const std::wstring& path) {
    UniqueHandle entry = OpenEntryItself(path, READ_CONTROL);
    if (!entry) entry = OpenEntryItself(path, FILE_READ_ATTRIBUTES);
    if (!entry) return GetLastError();
    return IsSameEntryPath(ExpandFileName(path), FinalPathOf(entry.Get())) ? 0 : ERROR_REPARSE_ATTRIBUTE_CONFLICT;
}

}  // namespace

DWORD WriteObjectSecurity(HANDLE object, SE_OBJECT_TYPE type, SECURITY_INFORMATION what, PSID owner, PACL dacl) {
    // Handing ownership to someone else, or taking it without the right to,
    // takes these privileges: held only for this write.
    TScopedPrivilege takeOwnership(L"SeTakeOwnershipPrivilege"), restore(L"SeRestorePrivilege");
    ISecurityObject target = SecurityObjectOf(type, {}, object);
    if ((what & OWNER_SECURITY_INFORMATION) && !target->SetOwner(AccountBySid(owner))) return target->GetErrorCode();
    if ((what & DACL_SECURITY_INFORMATION) && !target->SetDacl(AclOf(dacl, nullptr))) return target->GetErrorCode();
    return ERROR_SUCCESS;
}

DWORD GrantObjectAccess(HANDLE object, SE_OBJECT_TYPE type, PACL current, PSID user, DWORD access, DWORD inheritance) {
    IAcl granted = AclOf(current, nullptr);
    if (!granted->GetValid()) return granted->GetErrorCode();
    IAccount account = AccountBySid(user);
    granted->MakePresent();
    granted->RemoveAccount(account);
    // The inheritance of an explicit-access grant is the entry's own flags.
    IAce entry = NewAce(account, access, ACCESS_ALLOWED_ACE_TYPE, static_cast<BYTE>(inheritance));
    if (granted->Insert(entry, granted->FirstInheritedIndex()) < 0) return granted->GetErrorCode();
    return WriteObjectSecurity(object, type, DACL_SECURITY_INFORMATION, nullptr,
                               const_cast<PACL>(granted->GetAclBuffer()));
}

DWORD ReadObjectSecurity(HANDLE object, SE_OBJECT_TYPE type, TEntrySecurity& security) {
    ISecurityObject source = SecurityObjectOf(type, {}, object);
    if (!source->ReadDescriptor(OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, security.Descriptor))
        return source->GetErrorCode();
    BOOL present = FALSE, defaulted = FALSE;
    GetSecurityDescriptorOwner(security.Descriptor.Get(), &security.Owner, &defaulted);
    GetSecurityDescriptorDacl(security.Descriptor.Get(), &present, &security.Dacl, &defaulted);
    if (!present) security.Dacl = nullptr;
    return ERROR_SUCCESS;
}

DWORD ReadEntrySecurity(std::wstring_view path, TEntrySecurity& security) {
    UniqueHandle entry = OpenEntryItself(path, READ_CONTROL);
    if (!entry) return GetLastError();
    return ReadObjectSecurity(entry.Get(), SE_FILE_OBJECT, security);
}

SECURITY_INFORMATION ReadSecurityParts(const TEntrySecurity& security) {
    return (security.Owner ? OWNER_SECURITY_INFORMATION : 0) | (security.Dacl ? DACL_SECURITY_INFORMATION : 0);
}

DWORD WriteEntrySecurity(std::wstring_view path, const TEntrySecurity& security) {
    SECURITY_INFORMATION what = ReadSecurityParts(security);
    if (!what) return ERROR_SUCCESS;
    TScopedPrivilege takeOwnership(L"SeTakeOwnershipPrivilege"), restore(L"SeRestorePrivilege");
    DWORD access = (security.Owner ? WRITE_OWNER : 0) | (security.Dacl ? WRITE_DAC : 0);
    UniqueHandle entry = OpenEntryItself(path, access);
    if (!entry) return GetLastError();
    // The descriptor as read: its control bits keep a protected list protected.
    ISecurityObject target = SecurityObjectOf(SE_FILE_OBJECT, {}, entry.Get());
    return target->WriteDescriptor(what, security.Descriptor.Get()) ? ERROR_SUCCESS : target->GetErrorCode();
}

std::wstring WithoutExtendedPrefix(std::wstring_view path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + std::wstring(path.substr(8));
    if (path.rfind(L"\\\\?\\", 0) == 0) return std::wstring(path.substr(4));
    return std::wstring(path);
}

bool IsSameEntryPath(std::wstring_view given, std::wstring_view reached) {
    return !reached.empty() && SameText(WithoutExtendedPrefix(given), WithoutExtendedPrefix(reached));
}

std::wstring FinalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, path.data(), DWORD(path.size()), FILE_NAME_NORMALIZED);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

UniqueHandle OpenEntryItself(std::wstring_view path, DWORD access, DWORD share) {
    std::wstring name(path);
    DWORD ownAttributes = GetFileAttributesW(name.c_str());
    UniqueHandle entry(CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!entry || ownAttributes == INVALID_FILE_ATTRIBUTES) return entry;
    // A system that follows links regardless of the flag hands out the target,
    // which carries no reparse attribute: refuse it.
    bool isLink = ownAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    bool openedLink = AttributesOf(entry.Get()) & FILE_ATTRIBUTE_REPARSE_POINT;
    if (isLink && !openedLink) {
        SetLastError(ERROR_REPARSE_ATTRIBUTE_CONFLICT);
        return {};
    }
    return entry;
}

bool TakeOwnershipAndGrantAccess(std::wstring_view path, bool grantAccess) {
    std::wstring name(path);
    std::vector<BYTE> user = ProcessUserSid();
    if (user.empty()) return false;
    if (DWORD error = CheckReachedWithoutLink(name)) return Fail(error);
    if (HasOtherNames(name)) return Fail(ERROR_CANT_ACCESS_FILE);
    TEntrySecurity security;
    DWORD error = ReadEntrySecurity(name, security);
    if (error == ERROR_ACCESS_DENIED) {
        // Unreadable to this user: take it first, then read it as its owner.
        error = TakeOwnership(name, user.data());
        if (!error) error = ReadEntrySecurity(name, security);
    } else if (!error && (!security.Owner || !EqualSid(security.Owner, user.data()))) {
        error = TakeOwnership(name, user.data());
    }
    if (error) return Fail(error);
    if (!grantAccess) return true;
    DWORD attributes = GetFileAttributesW(name.c_str());
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (DWORD error = GrantFullAccess(name, security.Dacl, user.data(), folder)) return Fail(error);
    return true;
}

bool HasOtherNames(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, FILE_READ_ATTRIBUTES);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry || !GetFileInformationByHandle(entry.Get(), &info)) return true;
    return !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks != 1;
}

bool ClearEntryAttributes(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, FILE_WRITE_ATTRIBUTES);
    FILE_BASIC_INFO info{};  // zero times leave the times unchanged
    info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return entry && SetFileInformationByHandle(entry.Get(), FileBasicInfo, &info, sizeof info);
}

bool DeleteEntryOnClose(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, DELETE, 0);
    return entry && DeleteOpenFile(entry.Get());
}

bool RenameEntryItself(std::wstring_view path, const std::wstring& newPath) {
    UniqueHandle entry = OpenEntryItself(path, DELETE, 0);
    if (!entry) return false;
    const size_t nameBytes = newPath.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    memcpy(rename->FileName, newPath.c_str(), nameBytes);
    return SetFileInformationByHandle(entry.Get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size()));
}

}  // namespace kf
