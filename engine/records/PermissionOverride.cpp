#include "engine/records/PermissionOverride.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/UserToken.h"

#include <vector>

namespace kf {

namespace {

bool OverrideEnabled() { return IsTrueText(GetScriptVariable(L"NATIVE_OVERRIDE_PERMISSIONS")); }

// Security that cannot be read may still be overridden when the script
// accepts that it is not put back.
bool MayOverrideUnreadable(DWORD readError) {
    return readError == ERROR_ACCESS_DENIED &&
           IsTrueText(GetScriptVariable(L"NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS"));
}

TSavedSecurity Failed(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Opens the key with Access; one the user may not open so is first made the
// user's own.
DWORD OpenKeyAsOwner(HKEY root, const std::wstring& key, REGSAM access, TRegKey& opened) {
    DWORD status = OpenRegistryKeyItself(root, key, access, opened);
    if (status != ERROR_ACCESS_DENIED) return status;
    std::vector<BYTE> user = ProcessUserSid();
    TRegKey owning;
    {
        TScopedPrivilege takeOwnership(L"SeTakeOwnershipPrivilege");
        status = OpenRegistryKeyItself(root, key, WRITE_OWNER, owning);
    }
    if (status == ERROR_SUCCESS)
        status = WriteObjectSecurity(owning.Get(), SE_REGISTRY_KEY, OWNER_SECURITY_INFORMATION, user.data(), nullptr);
    return status ? status : OpenRegistryKeyItself(root, key, access, opened);
}

// Full access for the user, inherited by the subkeys.
DWORD GrantKeyAccess(HKEY key, PACL current) {
    std::vector<BYTE> user = ProcessUserSid();
    if (user.empty()) return GetLastError();
    return GrantObjectAccess(key, SE_REGISTRY_KEY, current, user.data(), KEY_ALL_ACCESS, SUB_CONTAINERS_ONLY_INHERIT);
}

}  // namespace

TSavedSecurity OverrideFilePermissions(std::wstring_view path, bool ownerOnly) {
    if (!OverrideEnabled()) return nullptr;
    auto saved = std::make_unique<TSecurityStuff>();
    saved->ObjectName = path;
    DWORD error = ReadEntrySecurity(path, saved->Saved);
    if (error && !MayOverrideUnreadable(error)) return Failed(error);
    if (error) saved->Saved = {};
    if (!TakeOwnershipAndGrantAccess(path, !ownerOnly)) return Failed(GetLastError());
    return saved;
}

TSavedSecurity OverrideRegistryKeyPermissions(HKEY root, std::wstring_view key, std::wstring_view computer) {
    if (!OverrideEnabled()) return nullptr;
    TRegKey remote;
    if (DWORD status = ConnectRegistryRoot(root, computer, remote, root)) return Failed(status);
    std::wstring name(key);
    auto saved = std::make_unique<TSecurityStuff>();
    TRegKey reader;
    DWORD error = OpenKeyAsOwner(root, name, READ_CONTROL, reader);
    if (!error) error = ReadObjectSecurity(reader.Get(), SE_REGISTRY_KEY, saved->Saved);
    if (error && !MayOverrideUnreadable(error)) return Failed(error);
    if (error) saved->Saved = {};
    error = OpenKeyAsOwner(root, name, WRITE_DAC | WRITE_OWNER | READ_CONTROL, saved->KeyHandle);
    if (!error) error = GrantKeyAccess(saved->KeyHandle.Get(), saved->Saved.Dacl);
    return error ? Failed(error) : std::move(saved);
}

bool RestorePermissions(TSavedSecurity& saved, std::wstring_view secondPath, bool keep) {
    if (!saved || !OverrideEnabled()) return false;
    const TEntrySecurity& security = saved->Saved;
    DWORD error = ERROR_SUCCESS;
    if (saved->KeyHandle) {
        // The descriptor as read: its control bits keep a protected list protected.
        TScopedPrivilege restore(L"SeRestorePrivilege");
        SECURITY_INFORMATION what = ReadSecurityParts(security);
        error = what ? RegistryWriteKeySecurity(saved->KeyHandle.Get(), what, security.Descriptor.Get()) : ERROR_SUCCESS;
        saved->KeyHandle.Reset();
    } else {
        error = WriteEntrySecurity(saved->ObjectName, security);
        if (!secondPath.empty()) {
            OverrideFilePermissions(secondPath, true);
            error = WriteEntrySecurity(secondPath, security);
        }
    }
    if (error) SetLastError(error);
    if (!keep) saved.reset();
    return error == ERROR_SUCCESS;
}

}  // namespace kf
