#include "workers/ServiceRequests.h"

#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"

#include <algorithm>
#include <iterator>

namespace kf {

namespace {

std::wstring At(const TNativeItems& items, size_t index) { return index < items.size() ? items[index] : L""; }

std::optional<std::wstring> Given(const std::wstring& text) {
    return text.empty() ? std::nullopt : std::optional<std::wstring>(text);
}

bool ToNumber(const std::wstring& text, long long& value) { return TryTextToInt(text, value); }

DWORD NumberOr(const std::wstring& text, DWORD fallback) {
    long long value = 0;
    return ToNumber(text, value) ? static_cast<DWORD>(value) : fallback;
}

// An empty text leaves the failure text unchanged, "[~]" clears it.
void FailureText(const std::wstring& item, bool& has, std::wstring& text) {
    has = !item.empty();
    text = item == L"[~]" ? L"" : item;
}

constexpr struct {
    std::wstring_view Name;
    SC_ACTION_TYPE Type;
} kFailureActions[] = {{L"Take no action", SC_ACTION_NONE},
                       {L"Restart the service", SC_ACTION_RESTART},
                       {L"Restart the computer", SC_ACTION_REBOOT},
                       {L"Run a program", SC_ACTION_RUN_COMMAND}};

}  // namespace

TServiceCreation ServiceCreation(const TNativeItems& items, const std::wstring& programFile) {
    TServiceCreation creation;
    creation.Name = At(items, 1);
    creation.DisplayName = At(items, 2);
    creation.Dependencies = BuildServiceDependencies(At(items, 5));
    creation.Type = At(items, 7) == L"0" ? SERVICE_WIN32_OWN_PROCESS : SERVICE_WIN32_SHARE_PROCESS;
    if (IsTrueText(At(items, 8))) creation.Type |= SERVICE_INTERACTIVE_PROCESS;
    const std::wstring start = At(items, 9), control = At(items, 10);
    creation.StartType = start == L"0" ? SERVICE_AUTO_START : start == L"1" ? SERVICE_DEMAND_START : SERVICE_DISABLED;
    creation.ErrorControl = control == L"0"   ? SERVICE_ERROR_IGNORE
                            : control == L"1" ? SERVICE_ERROR_NORMAL
                                              : SERVICE_ERROR_SEVERE;
    creation.Account = Given(At(items, 11));
    creation.Password = Given(At(items, 12));
    if (creation.Password) SecretValues().AddNamedValue(*creation.Password);
    // Quoted, so that a folder with spaces never names another program.
    creation.BinaryPath = L"\"" + programFile + L"\"";
    if (!At(items, 13).empty()) creation.BinaryPath += L" " + At(items, 13);
    return creation;
}

TServiceControlRequest ServiceControlRequest(const TNativeItems& items) {
    TServiceControlRequest request;
    long long action = 0, change = 0;
    request.Valid = ToNumber(At(items, 2), action);
    request.Action = static_cast<TServiceAction>((action % 3 + 3) % 3);
    request.Wait = IsTrueText(At(items, 3));
    if (!ToNumber(At(items, 4), change)) change = 0;  // none given: the start type stays
    if (change == 10) request.StartType = SERVICE_AUTO_START;
    else if (change == 20) request.StartType = SERVICE_DEMAND_START;
    else if (change == 30) request.StartType = SERVICE_DISABLED;
    else if (change > 9) request.Valid = false;
    return request;
}

bool ServiceConfiguration(const TNativeItems& items, TServiceSetting& setting) {
    setting = TServiceSetting{};
    const DWORD flag = NumberOr(At(items, 2), 0);
    switch (NumberOr(At(items, 1), DWORD(-1))) {
        case 0:
            setting.Level = SERVICE_CONFIG_DELAYED_AUTO_START_INFO;
            setting.Number = flag != 0;
            return true;
        case 1:
            setting.Level = SERVICE_CONFIG_FAILURE_ACTIONS_FLAG;
            setting.Number = flag != 0;
            return true;
        case 2:
            setting.Level = SERVICE_CONFIG_SERVICE_SID_INFO;
            // 2 asks for the restricted SID type.
            setting.Number = flag == 2 ? SERVICE_SID_TYPE_RESTRICTED : flag;
            return true;
        case 3:
            setting.Level = SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO;
            setting.Privileges = SplitServiceList(At(items, 4));
            return true;
        case 4:
            setting.Level = SERVICE_CONFIG_PRESHUTDOWN_INFO;
            setting.Number = NumberOr(At(items, 3), 0);
            return true;
        default: return false;
    }
}

bool ServiceFailureConfiguration(const TNativeItems& items, TServiceSetting& setting, std::wstring& bad) {
    setting = TServiceSetting{};
    setting.Level = SERVICE_CONFIG_FAILURE_ACTIONS;
    FailureText(At(items, 1), setting.HasRebootMessage, setting.RebootMessage);
    FailureText(At(items, 2), setting.HasCommand, setting.Command);
    long long reset = 0;
    if (!ToNumber(At(items, 3), reset) || reset < 0) {
        bad = At(items, 3);
        return false;
    }
    setting.Number = static_cast<DWORD>(reset);
    const TNativeItems triples = FromCommaText(At(items, 4));
    if (triples.size() % 3 != 0) {
        bad = At(items, 4);
        return false;
    }
    for (size_t i = 0; i < triples.size(); i += 3) {
        const std::wstring& name = triples[i + 1];
        auto known = std::find_if(std::begin(kFailureActions), std::end(kFailureActions),
                                  [&](const auto& a) { return SameText(a.Name, name); });
        long long delay = 0;
        if (known == std::end(kFailureActions) || !ToNumber(triples[i + 2], delay) || delay < 0) {
            bad = name + L", " + triples[i + 2];
            return false;
        }
        setting.Actions.push_back({known->Type, static_cast<DWORD>(delay)});
    }
    return true;
}

}  // namespace kf
