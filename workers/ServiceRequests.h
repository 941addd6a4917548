#pragma once
// What the native service operations ask of the Service Control Manager,
// built from their argument items without touching the system.
#include "services/admin/ServiceControl.h"

#include <optional>
#include <string>
#include <vector>

namespace kf {

using TNativeItems = std::vector<std::wstring>;

// The arguments of CreateServiceW for "Install Service" (items: header,
// name, display name, description, not used, dependencies, target folder,
// process kind, interactive, start type, error control, account, password,
// command-line arguments), ProgramFile being the last file installed.
struct TServiceCreation {
    std::wstring Name, DisplayName, BinaryPath, Dependencies;
    DWORD Type = 0, StartType = 0, ErrorControl = 0;
    std::optional<std::wstring> Account, Password;  // none: the local system account
};
TServiceCreation ServiceCreation(const TNativeItems& items, const std::wstring& programFile);

// "Control Service" (items: name, start argument, action, wait, start-type
// change). Valid is false for an action that is no number or a start-type
// change other than 10, 20 or 30 above 9.
enum class TServiceAction { Start, Stop, StopAndDelete };
struct TServiceControlRequest {
    TServiceAction Action = TServiceAction::Start;
    bool Wait = false;
    std::optional<DWORD> StartType;
    bool Valid = true;
};
TServiceControlRequest ServiceControlRequest(const TNativeItems& items);

// "Configure Service" (items: name, kind 0 to 4, flag or number, number,
// text): false for a kind outside 0 to 4.
bool ServiceConfiguration(const TNativeItems& items, TServiceSetting& setting);

// "Configure Service Failure" (items: name, reboot message, program, reset
// period, the actions as comma text of triples). False for a reset period
// or delay that is no number, or an action name outside the four; Bad then
// names the faulty entry.
bool ServiceFailureConfiguration(const TNativeItems& items, TServiceSetting& setting, std::wstring& bad);

}  // namespace kf
