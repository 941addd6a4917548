#include "engine/platform/InheritedAccess.h"

#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/UserToken.h"

#include <aclapi.h>

#include <cstring>

namespace kf {

namespace {

// The layout ACCESS_ALLOWED_ACE and ACCESS_DENIED_ACE share: header, mask, SID.
bool IsPlainAce(BYTE type) { return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE; }

// A file's own copy of a folder entry it inherits.
std::vector<BYTE> InheritedEntry(const ACE_HEADER* ace, PSID owner, PSID group) {
    const BYTE flags = static_cast<BYTE>((ace->AceFlags & ~VALID_INHERIT_FLAGS) | INHERITED_ACE);
    if (!IsPlainAce(ace->AceType)) {
        // Object entries keep their mask and SIDs; only the flags change.
        std::vector<BYTE> entry(reinterpret_cast<const BYTE*>(ace), reinterpret_cast<const BYTE*>(ace) + ace->AceSize);
        reinterpret_cast<ACE_HEADER*>(entry.data())->AceFlags = flags;
        return entry;
    }
    const auto* plain = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
    PSID sid = const_cast<DWORD*>(&plain->SidStart);
    if (owner && IsWellKnownSid(sid, WinCreatorOwnerSid)) sid = owner;
    if (group && IsWellKnownSid(sid, WinCreatorGroupSid)) sid = group;
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    ACCESS_MASK mask = plain->Mask;
    MapGenericMask(&mask, &mapping);
    const DWORD sidLength = GetLengthSid(sid);
    std::vector<BYTE> entry(offsetof(ACCESS_ALLOWED_ACE, SidStart) + sidLength);
    auto* copy = reinterpret_cast<ACCESS_ALLOWED_ACE*>(entry.data());
    copy->Header = {ace->AceType, flags, static_cast<WORD>(entry.size())};
    copy->Mask = mask;
    memcpy(&copy->SidStart, sid, sidLength);
    return entry;
}

std::vector<BYTE> ListOf(const std::vector<std::vector<BYTE>>& entries, BYTE revision) {
    size_t size = sizeof(ACL);
    for (const auto& entry : entries) size += entry.size();
    std::vector<BYTE> list(size);
    auto* acl = reinterpret_cast<ACL*>(list.data());
    if (size > 0xFFFF || !InitializeAcl(acl, static_cast<DWORD>(size), revision)) return {};
    for (const auto& entry : entries)
        if (!AddAce(acl, revision, MAXDWORD, const_cast<BYTE*>(entry.data()), static_cast<DWORD>(entry.size())))
            return {};
    return list;
}

// The entries of a folder's list that its files inherit, as their own.
std::vector<std::vector<BYTE>> FileEntries(const ACL* folderList, PSID owner, PSID group) {
    std::vector<std::vector<BYTE>> entries;
    for (DWORD i = 0; folderList && i < folderList->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(const_cast<ACL*>(folderList), i, &ace)) break;
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        if (header->AceFlags & OBJECT_INHERIT_ACE) entries.push_back(InheritedEntry(header, owner, group));
    }
    return entries;
}

}  // namespace

TNewFileAccess InheritedFileAccess(const ACL* folderList, const std::vector<BYTE>& defaultList, PSID owner,
                                   PSID group) {
    std::vector<std::vector<BYTE>> entries = FileEntries(folderList, owner, group);
    if (entries.empty()) return {defaultList, false, {}};
    return {ListOf(entries, folderList->AclRevision), true, {}};
}

std::vector<BYTE> InheritedFileLabel(const ACL* folderLabel) {
    return ListOf(FileEntries(folderLabel, nullptr, nullptr), folderLabel ? folderLabel->AclRevision : ACL_REVISION);
}

DWORD ReadNewFileAccess(const std::wstring& folder, TNewFileAccess& access) {
    PACL list = nullptr, label = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetNamedSecurityInfoW(ExtendedLengthPath(folder).c_str(), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                                              &list, &label, &descriptor);
    TLocalMemory held(descriptor);
    if (error) return error;
    std::vector<BYTE> owner = ProcessNewObjectSid(false), group = ProcessNewObjectSid(true);
    access = InheritedFileAccess(list, ProcessDefaultAccessList(), owner.empty() ? nullptr : owner.data(),
                                 group.empty() ? nullptr : group.data());
    access.Label = InheritedFileLabel(label);
    return access.List.empty() || access.Label.empty() ? ERROR_INVALID_ACL : 0;
}

DWORD SetFileAccess(HANDLE file, const TNewFileAccess& access) {
    if (access.List.empty()) return ERROR_INVALID_ACL;
    const std::vector<BYTE> label = access.Label.empty() ? InheritedFileLabel(nullptr) : access.Label;
    const SECURITY_DESCRIPTOR_CONTROL control = access.Inherited ? SE_DACL_AUTO_INHERITED : 0;
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL*>(const_cast<BYTE*>(access.List.data())),
                                   FALSE) ||
        !SetSecurityDescriptorSacl(&descriptor, TRUE, reinterpret_cast<ACL*>(const_cast<BYTE*>(label.data())),
                                   FALSE) ||
        (control && !SetSecurityDescriptorControl(&descriptor, control, control)))
        return GetLastError();
    const SECURITY_INFORMATION what =
        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    return SetKernelObjectSecurity(file, what, &descriptor) ? 0 : GetLastError();
}

const TNewFileAccess* TNewFileAccessCache::Find(const std::wstring& folder) {
    const std::wstring key = UpperCase(folder);
    if (auto found = lists_.find(key); found != lists_.end()) return &found->second;
    TNewFileAccess access;
    if (ReadNewFileAccess(folder, access)) return nullptr;
    return &lists_.emplace(key, std::move(access)).first->second;
}

}  // namespace kf
