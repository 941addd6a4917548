#pragma once
// System Restore restore points around an installation, through
// "srclient.dll" from the system folder. Every outcome is kept as the last
// status, whose keyword the "System Restore" command reports; nothing
// raises.
#include <windows.h>
#include <srrestoreptapi.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kf {

// The two entry points; both null when the library is missing (tests put
// recording fakes here).
struct TSystemRestoreApi {
    BOOL(WINAPI* SetRestorePoint)(RESTOREPOINTINFOA*, STATEMGRSTATUS*) = nullptr;
    DWORD(WINAPI* RemoveRestorePoint)(DWORD) = nullptr;
};

// The status when the entry points are not bound.
inline constexpr DWORD kRestoreUninstalled = 0x7FFFFFFF;

class TSystemRestore {
public:
    // The system's "srclient.dll", bound once.
    TSystemRestore();
    explicit TSystemRestore(TSystemRestoreApi api) : api_(api) {}

    bool IsSystemRestoreApiLoaded() const { return api_.SetRestorePoint && api_.RemoveRestorePoint; }
    // The new point's sequence number; none when it failed, the reason in the
    // last status (never 0 after a failure).
    std::optional<uint32_t> BeginRestorePoint(const std::wstring& description, DWORD restorePointType);
    bool EndRestorePoint(uint32_t sequenceNumber, bool cancelled);
    // What SRRemoveRestorePoint returns; kRestoreUninstalled when unbound.
    DWORD RemoveRestorePoint(uint32_t sequenceNumber);
    DWORD LastStatus() const { return status_; }

private:
    bool Set(RESTOREPOINTINFOA& request, STATEMGRSTATUS& answer);

    TSystemRestoreApi api_;
    DWORD status_ = 0;
};

// The keyword of a status: empty for 0, "SAFEMODE", "SEQUENCE",
// "FILERENAME", "DISKFULL", "DISABLED", "INTERNAL", "TIMEOUT",
// "UNINSTALLED", or "UNKNOWN".
std::wstring RestoreStatusText(DWORD status);

// The restore-point type of the command's type number: 0 an application
// install, 1 changed settings, 2 an uninstall, 3 a device driver; others
// count as an application install.
DWORD RestorePointTypeOf(long long number);

}  // namespace kf
