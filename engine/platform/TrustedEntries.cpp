#include "engine/platform/TrustedEntries.h"

#include "engine/platform/EntrySecurity.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UserToken.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace kf {

namespace {

// Administrators, local system, TrustedInstaller.
constexpr const wchar_t* kTrustedSids[] = {L"S-1-5-32-544", L"S-1-5-18",
                                           L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"};

bool IsTrustedSid(PSID sid, PSID user) {
    if (user && EqualSid(sid, user)) return true;
    for (const wchar_t* text : kTrustedSids) {
        PSID trusted = nullptr;
        if (!ConvertStringSidToSidW(text, &trusted)) continue;
        TLocalMemory memory(trusted);
        if (EqualSid(sid, trusted)) return true;
    }
    return false;
}

bool IsAtLeastHigh(PSID level) {
    const DWORD count = *GetSidSubAuthorityCount(level);
    return count > 0 && *GetSidSubAuthority(level, count - 1) >= SECURITY_MANDATORY_HIGH_RID;
}

// A label of its own (not one only passed on) that keeps lower processes
// from writing, at high integrity or above.
bool HasHighLabel(PACL label) {
    for (DWORD i = 0; label && i < label->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(label, i, &entry)) return false;
        auto* ace = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(entry);
        if (ace->Header.AceType != SYSTEM_MANDATORY_LABEL_ACE_TYPE || (ace->Header.AceFlags & INHERIT_ONLY_ACE))
            continue;
        return (ace->Mask & SYSTEM_MANDATORY_LABEL_NO_WRITE_UP) && IsAtLeastHigh(&ace->SidStart);
    }
    return false;
}

// Security: the open entry's owner and list, read for the caller.
DWORD CheckGrants(HANDLE entry, ACCESS_MASK rights, TEntrySecurity& security) {
    if (const DWORD error = ReadObjectSecurity(entry, SE_FILE_OBJECT, security)) return error;
    std::vector<BYTE> user = ProcessUserSid();
    return GrantsOnlyTrusted(security.Owner, security.Dacl, user.empty() ? nullptr : user.data(), rights)
               ? DWORD(ERROR_SUCCESS)
               : DWORD(ERROR_ACCESS_DENIED);
}

}  // namespace

bool IsWritableOnlyByTrusted(PSID owner, PACL dacl, PSID user) {
    return GrantsOnlyTrusted(owner, dacl, user, kWriteRights);
}

bool GrantsOnlyTrusted(PSID owner, PACL dacl, PSID user, ACCESS_MASK rights) {
    // The owner can always rewrite the access list.
    if (!owner || !dacl || !IsTrustedSid(owner, user)) return false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return false;
        auto* header = static_cast<ACE_HEADER*>(entry);
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);  // the mask sits alike in every kind
        if ((header->AceFlags & INHERIT_ONLY_ACE) || !(allowed->Mask & rights)) continue;
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
            if (!IsTrustedSid(&allowed->SidStart, user)) return false;
            break;
        case ACCESS_ALLOWED_COMPOUND_ACE_TYPE:
        case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
        case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
            return false;  // grants whose trustee is not read here
        default:
            break;  // denials and audits grant nothing
        }
    }
    return true;
}

bool IsEntryWritableOnlyByTrusted(std::wstring_view path) {
    UniqueHandle entry = OpenEntryItself(path, READ_CONTROL);
    return entry && CheckEntryGrants(entry.Get(), kWriteRights) == ERROR_SUCCESS;
}

DWORD CheckEntryGrants(HANDLE entry, ACCESS_MASK rights) {
    TEntrySecurity security;
    return CheckGrants(entry, rights, security);
}

bool IsKeptFromUnelevated(PSID owner, PACL dacl, PACL label) {
    return HasHighLabel(label) || IsWritableOnlyByTrusted(owner, dacl, nullptr);
}

bool ShutsOutUnelevated() { return IsProcessElevated() && !RunningUnderWine(); }

DWORD CheckTrustedEntry(HANDLE entry, bool shutOutUnelevated) {
    TEntrySecurity security;
    if (const DWORD error = CheckGrants(entry, kWriteRights, security)) return error;
    if (!shutOutUnelevated) return ERROR_SUCCESS;
    PACL label = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (const DWORD error = GetSecurityInfo(entry, SE_FILE_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr,
                                            nullptr, &label, &descriptor))
        return error;
    TLocalMemory held(descriptor);
    return IsKeptFromUnelevated(security.Owner, security.Dacl, label) ? ERROR_SUCCESS : DWORD(ERROR_ACCESS_DENIED);
}

}  // namespace kf
