#include "services/admin/ServiceControl.h"

#include "engine/core/Text.h"
#include "engine/platform/UserToken.h"

#include <algorithm>
#include <atomic>

namespace kf {

namespace {

constexpr DWORD kDefaultInterval = 1000;
// A service that gives no wait hint gets as long as the system gives a
// starting service before it reports a hang.
constexpr DWORD kNoHintLimit = 30000;

std::atomic<DWORD> waitInterval{kDefaultInterval};
std::atomic<TChangeServiceConfig2> changeConfig2{ChangeServiceConfig2W};

}  // namespace

std::vector<std::wstring> SplitServiceList(std::wstring_view text) {
    std::vector<std::wstring> parts;
    constexpr std::wstring_view kSeparator = L"[~]";
    size_t start = 0;
    for (;;) {
        size_t at = text.find(kSeparator, start);
        std::wstring_view part = text.substr(start, at == std::wstring_view::npos ? at : at - start);
        if (!part.empty()) parts.emplace_back(part);
        if (at == std::wstring_view::npos) return parts;
        start = at + kSeparator.size();
    }
}

namespace {

DWORD LastErrorUnless(BOOL done) { return done ? 0 : GetLastError(); }

DWORD Number(const std::vector<std::wstring>& fields, size_t index) {
    long long value = 0;
    return index < fields.size() && TryTextToInt(fields[index], value) ? static_cast<DWORD>(value) : 0;
}

// QueryServiceConfig2W or QueryServiceConfigW into a buffer of the size the system asks for.
template <typename Query>
DWORD QueryInto(std::vector<BYTE>& buffer, Query query) {
    DWORD needed = 0;
    buffer.assign(64, 0);
    if (query(buffer.data(), DWORD(buffer.size()), &needed)) return 0;
    DWORD error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER) return error;
    buffer.assign(needed, 0);
    return LastErrorUnless(query(buffer.data(), DWORD(buffer.size()), &needed));
}

DWORD ChangeFailureActions(SC_HANDLE service, const TServiceSetting& setting) {
    std::wstring message = setting.RebootMessage, command = setting.Command;
    std::vector<SC_ACTION> actions = setting.Actions;
    SC_ACTION none{};
    SERVICE_FAILURE_ACTIONSW record{};
    record.dwResetPeriod = setting.Number;
    record.lpRebootMsg = setting.HasRebootMessage ? message.data() : nullptr;
    record.lpCommand = setting.HasCommand ? command.data() : nullptr;
    record.cActions = static_cast<DWORD>(actions.size());
    // An empty list is passed as a list, so that it replaces the actions there.
    record.lpsaActions = actions.empty() ? &none : actions.data();
    // The system takes a restart of the computer only from a caller that may shut it down.
    auto reboots = [](const SC_ACTION& a) { return a.Type == SC_ACTION_REBOOT; };
    if (std::any_of(actions.begin(), actions.end(), reboots)) SetTokenPrivilege(L"SeShutdownPrivilege", true);
    return LastErrorUnless(changeConfig2.load()(service, SERVICE_CONFIG_FAILURE_ACTIONS, &record));
}

DWORD ReadFailureActions(const std::vector<BYTE>& buffer, TServiceSetting& setting) {
    const auto* record = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(buffer.data());
    setting.Number = record->dwResetPeriod;
    setting.HasRebootMessage = setting.HasCommand = true;
    setting.RebootMessage = TextOrEmpty(record->lpRebootMsg);
    setting.Command = TextOrEmpty(record->lpCommand);
    if (record->lpsaActions) setting.Actions.assign(record->lpsaActions, record->lpsaActions + record->cActions);
    return 0;
}

}  // namespace

std::wstring BuildServiceDependencies(std::wstring_view text) {
    std::wstring services, groups;
    // An empty name would end the list early: SplitServiceList leaves those out.
    for (const auto& part : SplitServiceList(ReplaceAll(text, L"$NULL$", L"~"))) {
        size_t plus = part.find(L'+');
        if (plus == std::wstring::npos) {
            services += (services.empty() ? L"" : std::wstring(1, L'\0')) + part;
        } else {
            std::wstring group = part.substr(0, plus) + part.substr(plus + 1);
            groups += std::wstring(1, L'\0') + L"+" + group;
        }
    }
    std::wstring list = services + (services.empty() && !groups.empty() ? groups.substr(1) : groups);
    return list + std::wstring(2, L'\0');
}

std::wstring ServiceStateWord(int state) {
    constexpr std::wstring_view kWords[] = {L"STOPPED",    L"STARTING", L"STOPPING", L"RUNNING",
                                            L"CONTINUING", L"PAUSING",  L"PAUSED"};
    return state >= 1 && state <= 7 ? std::wstring(kWords[state - 1]) : L"ERROR";
}

void SetServiceWaitInterval(DWORD milliseconds) { waitInterval = milliseconds ? milliseconds : kDefaultInterval; }

DWORD WaitWhileServicePending(SC_HANDLE service, DWORD pending, const std::function<bool()>& stop,
                              SERVICE_STATUS& status) {
    if (!QueryServiceStatus(service, &status)) return GetLastError();
    DWORD checkpoint = status.dwCheckPoint;
    ULONGLONG since = GetTickCount64();
    while (status.dwCurrentState == pending) {
        if (stop && stop()) return ERROR_CANCELLED;
        Sleep(waitInterval);
        if (!QueryServiceStatus(service, &status)) return GetLastError();
        ULONGLONG now = GetTickCount64();
        if (status.dwCheckPoint != checkpoint) {
            checkpoint = status.dwCheckPoint;
            since = now;
        } else if (status.dwCurrentState == pending &&
                   now - since > (status.dwWaitHint ? status.dwWaitHint : kNoHintLimit)) {
            return ERROR_SERVICE_REQUEST_TIMEOUT;
        }
    }
    return 0;
}

DWORD StopServiceAndWait(SC_HANDLE service, const std::function<bool()>& stop) {
    SERVICE_STATUS status{};
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status)) {
        DWORD error = GetLastError();
        if (error == ERROR_SERVICE_NOT_ACTIVE) return 0;
        // A service already on its way down is waited for.
        if (error != ERROR_SERVICE_CANNOT_ACCEPT_CTRL || !QueryServiceStatus(service, &status) ||
            status.dwCurrentState != SERVICE_STOP_PENDING)
            return error;
    }
    return WaitWhileServicePending(service, SERVICE_STOP_PENDING, stop, status);
}

DWORD ChangeServiceSetting(SC_HANDLE service, const TServiceSetting& setting) {
    auto change = [&](auto info) { return LastErrorUnless(changeConfig2.load()(service, setting.Level, &info)); };
    switch (setting.Level) {
        case kStartTypeSetting:
            return LastErrorUnless(ChangeServiceConfigW(service, SERVICE_NO_CHANGE, setting.Number, SERVICE_NO_CHANGE,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr));
        case SERVICE_CONFIG_FAILURE_ACTIONS: return ChangeFailureActions(service, setting);
        case SERVICE_CONFIG_DELAYED_AUTO_START_INFO:
            return change(SERVICE_DELAYED_AUTO_START_INFO{setting.Number != 0});
        case SERVICE_CONFIG_FAILURE_ACTIONS_FLAG: return change(SERVICE_FAILURE_ACTIONS_FLAG{setting.Number != 0});
        case SERVICE_CONFIG_SERVICE_SID_INFO: return change(SERVICE_SID_INFO{setting.Number});
        case SERVICE_CONFIG_PRESHUTDOWN_INFO: return change(SERVICE_PRESHUTDOWN_INFO{setting.Number});
        case SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO: {
            std::wstring list;
            for (const auto& privilege : setting.Privileges) list += privilege + L'\0';
            list += L'\0';
            return change(SERVICE_REQUIRED_PRIVILEGES_INFOW{list.data()});
        }
        default: return ERROR_INVALID_LEVEL;
    }
}

DWORD ReadServiceSetting(SC_HANDLE service, DWORD level, TServiceSetting& setting) {
    setting = TServiceSetting{};
    setting.Level = level;
    std::vector<BYTE> buffer;
    if (level == kStartTypeSetting) {
        DWORD error = QueryInto(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
            return QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(data), size, needed);
        });
        if (!error) setting.Number = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data())->dwStartType;
        return error;
    }
    if (DWORD error = QueryInto(buffer, [&](BYTE* data, DWORD size, DWORD* needed) {
            return QueryServiceConfig2W(service, level, data, size, needed);
        }))
        return error;
    const BYTE* data = buffer.data();
    switch (level) {
        case SERVICE_CONFIG_FAILURE_ACTIONS: return ReadFailureActions(buffer, setting);
        case SERVICE_CONFIG_DELAYED_AUTO_START_INFO:
            setting.Number = reinterpret_cast<const SERVICE_DELAYED_AUTO_START_INFO*>(data)->fDelayedAutostart;
            return 0;
        case SERVICE_CONFIG_FAILURE_ACTIONS_FLAG:
            setting.Number = reinterpret_cast<const SERVICE_FAILURE_ACTIONS_FLAG*>(data)->fFailureActionsOnNonCrashFailures;
            return 0;
        case SERVICE_CONFIG_SERVICE_SID_INFO:
            setting.Number = reinterpret_cast<const SERVICE_SID_INFO*>(data)->dwServiceSidType;
            return 0;
        case SERVICE_CONFIG_PRESHUTDOWN_INFO:
            setting.Number = reinterpret_cast<const SERVICE_PRESHUTDOWN_INFO*>(data)->dwPreshutdownTimeout;
            return 0;
        case SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO:
            for (const wchar_t* item = reinterpret_cast<const SERVICE_REQUIRED_PRIVILEGES_INFOW*>(data)->pmszRequiredPrivileges;
                 item && *item; item += wcslen(item) + 1)
                setting.Privileges.emplace_back(item);
            return 0;
        default: return ERROR_INVALID_LEVEL;
    }
}

std::vector<std::wstring> ServiceSettingFields(const TServiceSetting& setting) {
    std::vector<std::wstring> fields = {IntToText(setting.Level), IntToText(setting.Number)};
    if (setting.Level == SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO)
        fields.insert(fields.end(), setting.Privileges.begin(), setting.Privileges.end());
    if (setting.Level != SERVICE_CONFIG_FAILURE_ACTIONS) return fields;
    fields.push_back(setting.RebootMessage);
    fields.push_back(setting.Command);
    for (const auto& action : setting.Actions) {
        fields.push_back(IntToText(action.Type));
        fields.push_back(IntToText(action.Delay));
    }
    return fields;
}

TServiceSetting ServiceSettingFromFields(const std::vector<std::wstring>& fields) {
    TServiceSetting setting;
    setting.Level = Number(fields, 0);
    setting.Number = Number(fields, 1);
    if (setting.Level == SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO && fields.size() > 2)
        setting.Privileges.assign(fields.begin() + 2, fields.end());
    if (setting.Level != SERVICE_CONFIG_FAILURE_ACTIONS) return setting;
    setting.HasRebootMessage = setting.HasCommand = true;
    setting.RebootMessage = fields.size() > 2 ? fields[2] : L"";
    setting.Command = fields.size() > 3 ? fields[3] : L"";
    for (size_t i = 4; i + 1 < fields.size(); i += 2)
        setting.Actions.push_back({static_cast<SC_ACTION_TYPE>(Number(fields, i)), Number(fields, i + 1)});
    return setting;
}

void SetChangeServiceConfig2(TChangeServiceConfig2 call) { changeConfig2 = call ? call : ChangeServiceConfig2W; }

}  // namespace kf
