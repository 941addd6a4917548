#include "engine/EntrySecurity.h"

#include "engine/UserToken.h"

#include <aclapi.h>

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

// Security of the entry: its owner and access list, freed with the descriptor.
struct TEntrySecurity {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    TLocalMemory descriptor;
};

DWORD ReadSecurity(const std::wstring& path, TEntrySecurity& security) {
    UniqueHandle entry = OpenEntryItself(path, READ_CONTROL);
    if (!entry) return GetLastError();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetSecurityInfo(entry.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                  &security.owner, nullptr, &security.dacl, nullptr, &descriptor);
    security.descriptor.Reset(descriptor);
    return error;
}

DWORD WriteSecurity(const std::wstring& path, DWORD access, SECURITY_INFORMATION what, PSID owner, PACL dacl) {
    // Writing merges with what is there, which takes reading it.
    UniqueHandle entry = OpenEntryItself(path, access | READ_CONTROL);
    if (!entry) return GetLastError();
    return SetSecurityInfo(entry.Get(), SE_FILE_OBJECT, what, owner, nullptr, dacl, nullptr);
}

DWORD GrantFullAccess(const std::wstring& path, PACL current, PSID user, bool folder) {
    EXPLICIT_ACCESSW grant{};
    grant.grfAccessPermissions = FILE_ALL_ACCESS;
    grant.grfAccessMode = GRANT_ACCESS;
    grant.grfInheritance = folder ? SUB_CONTAINERS_ONLY_INHERIT : NO_INHERITANCE;
    grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    grant.Trustee.TrusteeType = TRUSTEE_IS_USER;
    grant.Trustee.ptstrName = static_cast<LPWSTR>(user);
    PACL updated = nullptr;
    DWORD error = SetEntriesInAclW(1, &grant, current, &updated);
    TLocalMemory updatedMemory(updated);
    if (error != ERROR_SUCCESS) return error;
    return WriteSecurity(path, WRITE_DAC, DACL_SECURITY_INFORMATION, nullptr, updated);
}

}  // namespace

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

bool TakeOwnershipAndGrantAccess(std::wstring_view path) {
    std::wstring name(path);
    std::vector<BYTE> user = ProcessUserSid();
    if (user.empty()) return false;
    TEntrySecurity security;
    if (DWORD error = ReadSecurity(name, security)) return Fail(error);
    if (!security.owner || !EqualSid(security.owner, user.data())) {
        DWORD error = WriteSecurity(name, WRITE_OWNER, OWNER_SECURITY_INFORMATION, user.data(), nullptr);
        if (error) return Fail(error);
    }
    DWORD attributes = GetFileAttributesW(name.c_str());
    bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (DWORD error = GrantFullAccess(name, security.dacl, user.data(), folder)) return Fail(error);
    return true;
}

bool ClearEntryAttributes(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, FILE_WRITE_ATTRIBUTES);
    FILE_BASIC_INFO info{};  // zero times leave the times unchanged
    info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return entry && SetFileInformationByHandle(entry.Get(), FileBasicInfo, &info, sizeof info);
}

bool DeleteEntryOnClose(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, DELETE, 0);
    FILE_DISPOSITION_INFO disposition{TRUE};
    return entry && SetFileInformationByHandle(entry.Get(), FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace kf
