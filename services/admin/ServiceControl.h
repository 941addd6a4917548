#pragma once
// The Service Control Manager as the engine uses it: the dependency list of
// a new service, the wait for a pending state (bounded by the service's own
// checkpoint and wait hint, ended by a stop request), stopping a service,
// and reading and changing one setting of a service's configuration, so
// that an undo record can put back what was there.
#include "engine/core/WinHandle.h"

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The parts of a list of the service items, separated by "[~]"; empty
// parts are left out.
std::vector<std::wstring> SplitServiceList(std::wstring_view text);

// The double-NUL-terminated dependency list of CreateServiceW from the
// script's text: every "$NULL$" is "~"; parts are split at "[~]"; a part
// with a "+" names a load-order group (its first "+" removed), any other a
// service. Services come first, then the groups with their "+" prefix.
std::wstring BuildServiceDependencies(std::wstring_view text);

// "STOPPED", "STARTING", "STOPPING", "RUNNING", "CONTINUING", "PAUSING",
// "PAUSED" for the states 1 to 7; "ERROR" for any other (-1: the state
// could not be asked).
std::wstring ServiceStateWord(int state);

// The interval between two status queries of a wait (1000 ms); tests make
// it short. Zero restores the default.
void SetServiceWaitInterval(DWORD milliseconds);

// Waits while the service's state is Pending. The wait ends with 0 when the
// state changed; with ERROR_SERVICE_REQUEST_TIMEOUT when the service's
// checkpoint has not moved for longer than its wait hint (a hung service);
// with ERROR_CANCELLED when Stop answers true; or with the error of a
// failed status query. Status holds the last state read.
DWORD WaitWhileServicePending(SC_HANDLE service, DWORD pending, const std::function<bool()>& stop,
                              SERVICE_STATUS& status);

// Asks the service to stop and waits for it as above. A service that is
// not running counts as stopped.
DWORD StopServiceAndWait(SC_HANDLE service, const std::function<bool()>& stop);

// One setting of a service's configuration: the start type (Level
// kStartTypeSetting, through ChangeServiceConfigW) or one level of
// ChangeServiceConfig2W: 2 failure actions, 3 delayed automatic start, 4
// failure actions also on non-crash failures, 5 service SID type, 6 required
// privileges, 7 pre-shutdown time-out.
constexpr DWORD kStartTypeSetting = 0;
struct TServiceSetting {
    DWORD Level = kStartTypeSetting;
    DWORD Number = 0;  // the start type, flag, SID type, time-out, or the failure reset period
    std::vector<std::wstring> Privileges;  // level 6
    // Level 2: a text left out is not changed; an empty one clears it.
    bool HasRebootMessage = false, HasCommand = false;
    std::wstring RebootMessage, Command;
    std::vector<SC_ACTION> Actions;
};

// Applies Setting (0 or the system error code).
DWORD ChangeServiceSetting(SC_HANDLE service, const TServiceSetting& setting);
// Reads the setting of Level as it stands (0 or the system error code).
DWORD ReadServiceSetting(SC_HANDLE service, DWORD level, TServiceSetting& setting);

// The setting as the fields of an undo record (after the service name) and
// back; the failure texts read back are always given.
std::vector<std::wstring> ServiceSettingFields(const TServiceSetting& setting);
TServiceSetting ServiceSettingFromFields(const std::vector<std::wstring>& fields);

// Test seam: the ChangeServiceConfig2W call, for the levels a test system
// does not keep. Null restores the system's.
using TChangeServiceConfig2 = BOOL(WINAPI*)(SC_HANDLE, DWORD, LPVOID);
void SetChangeServiceConfig2(TChangeServiceConfig2 call);

}  // namespace kf
