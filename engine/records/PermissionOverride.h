#pragma once
// The native engine's permission override: with "NATIVE_OVERRIDE_PERMISSIONS"
// true, a file, folder or registry key that must be replaced or removed is
// first taken over by the installing user (owner, full access), and its
// former owner and access list are written back afterwards (for a replaced
// file also onto the new one). Links are changed as links, never through.
#include "engine/core/WinHandle.h"
#include "engine/platform/EntrySecurity.h"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace kf {

// The saved security of one overridden object.
struct TSecurityStuff {
    // The file or folder; empty for a registry key.
    std::wstring ObjectName;
    // The key, open for writing its owner and access list.
    TRegKey KeyHandle;
    // Owner and list are null when they were not saved (not readable).
    TEntrySecurity Saved;
};
using TSavedSecurity = std::unique_ptr<TSecurityStuff>;

// Null when the override is off or failed (the system error code is then
// the thread's last error). OwnerOnly makes the user the owner without the
// access grant. Security that cannot be read is overridden only with
// "NATIVE_OVERRIDE_NON_RESTORABLE_PERMISSIONS" true; nothing is saved then.
TSavedSecurity OverrideFilePermissions(std::wstring_view path, bool ownerOnly = false);
// The same for a registry key (in the current registry view), on Computer
// when it is not empty; the record keeps the key open for the restore.
TSavedSecurity OverrideRegistryKeyPermissions(HKEY root, std::wstring_view key, std::wstring_view computer = {});
// Writes the saved owner and list back (onto SecondPath too when given);
// true when the last write succeeded. Unless Keep, the record is released.
bool RestorePermissions(TSavedSecurity& saved, std::wstring_view secondPath = {}, bool keep = false);

}  // namespace kf
