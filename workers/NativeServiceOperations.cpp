// The native operations on Windows services: install, control (start,
// stop, stop and delete, start type), and the optional configuration
// (delayed start, SID type, privileges, pre-shutdown time-out, failure
// actions). Every change of an existing service's configuration leaves an
// undo record with the setting it replaced.
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeLog.h"
#include "services/admin/ServiceControl.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"
#include "workers/ServiceRequests.h"
#include "workers/Wow64Scope.h"

namespace kf {

namespace {

// The manager and one service, each opened in the retry loop with Details as
// the failure's message.
struct TOpenedService {
    TServiceHandle Manager, Service;
};

bool OpenService(TNativeThread& thread, const std::wstring& name, const std::wstring& details, TOpenedService& opened,
                 bool& abort) {
    return thread.RetryLoop(details, [&] {
               opened.Manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
               return opened.Manager ? 0 : GetLastError();
           }, abort) &&
           thread.RetryLoop(details, [&] {
               opened.Service.Reset(OpenServiceW(opened.Manager.Get(), name.c_str(), SERVICE_ALL_ACCESS));
               return opened.Service ? 0 : GetLastError();
           }, abort);
}

// The optional configuration needs Windows 6.0 or later.
bool HasServiceConfiguration() { return GetWindowsVersion().major >= 6; }

// Changes one setting after recording the one it replaces; a change that
// did not take place takes its record back. False on an abort.
bool ChangeRecorded(TNativeThread& thread, SC_HANDLE service, const std::wstring& name, const TServiceSetting& setting,
                    const std::wstring& details) {
    TServiceSetting former;
    bool recorded = ReadServiceSetting(service, setting.Level, former) == 0;
    if (recorded) {
        std::vector<std::wstring> fields = ServiceSettingFields(former);
        fields.insert(fields.begin(), name);
        WriteNativeLogEntry(L"Change Service", ToCommaText(fields));
    }
    bool abort = false;
    if (thread.RetryLoop(details, [&] { return ChangeServiceSetting(service, setting); }, abort)) return true;
    if (recorded) RemoveLastNativeLogEntry();
    return !abort;
}

// A failure that no call made: bad items go through the error policy as an
// invalid parameter. False on an abort.
bool RejectItems(TNativeThread& thread, const std::wstring& details) {
    bool retry = false;
    return !thread.HandleOperationError(SystemErrorText(ERROR_INVALID_PARAMETER) + L"\r\r" + details, retry,
                                        ERROR_INVALID_PARAMETER);
}

// The header's files go into the folder like "Install Assembly" outside the
// cache; Program is the last one, empty when its copy did not take place.
bool CopyServiceFiles(TNativeThread& thread, const TNativeItems& items, std::wstring& program) {
    const std::wstring folder = IncludeTrailingBackslash(Item(items, 6));
    for (const auto& [path, unused] : NativeHeaderFiles(Item(items, 0))) {
        const std::wstring source = NativeSourceFolder() + path, target = folder + ExtractFileName(source);
        bool copied = false;
        if (!thread.AddNativeProgress(target, 0) || !CopyPayloadFile(thread, source, target, copied, true))
            return false;
        if (copied) OperationLine(target);
        program = copied ? target : L"";
    }
    return true;
}

// The undo entry comes before the service: a run given up while the
// service is being made (a worker stalled in the call) still names it. A
// service of that name that is there already is not this run's: its
// creation fails, and it gets no entry. False on an abort; Made tells
// whether the run made the service.
bool CreateTheService(TNativeThread& thread, const TServiceCreation& creation, const std::wstring& details,
                      bool& made) {
    TServiceHandle manager, service;
    bool abort = false, recorded = false;
    auto text = [](const std::optional<std::wstring>& given) { return given ? given->c_str() : nullptr; };
    bool created =
        thread.RetryLoop(details, [&] {
            manager.Reset(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
            return manager ? 0 : GetLastError();
        }, abort) &&
        thread.RetryLoop(details, [&] {
            if (!recorded && !TServiceHandle(OpenServiceW(manager.Get(), creation.Name.c_str(), SERVICE_QUERY_STATUS))) {
                WriteNativeLogEntry(L"Create Service", creation.Name);
                recorded = true;
            }
            service.Reset(CreateServiceW(manager.Get(), creation.Name.c_str(), creation.DisplayName.c_str(),
                                         SERVICE_ALL_ACCESS, creation.Type, creation.StartType, creation.ErrorControl,
                                         creation.BinaryPath.c_str(), nullptr, nullptr, creation.Dependencies.c_str(),
                                         text(creation.Account), text(creation.Password)));
            return service ? 0 : GetLastError();
        }, abort);
    if (!created && recorded) RemoveLastNativeLogEntry();
    made = created;
    return created || !abort;
}

// Starts the service (one that runs already counts as started) and, when
// asked, waits until it runs: a service that stops instead failed.
bool StartTheService(TNativeThread& thread, SC_HANDLE service, const std::wstring& argument, bool wait,
                     const std::wstring& details, bool& abort) {
    const wchar_t* arguments[] = {argument.c_str()};
    if (!thread.RetryLoop(details, [&] {
            if (StartServiceW(service, argument.empty() ? 0 : 1, argument.empty() ? nullptr : arguments)) return DWORD(0);
            DWORD error = GetLastError();
            return error == ERROR_SERVICE_ALREADY_RUNNING ? DWORD(0) : error;
        }, abort))
        return false;
    if (!wait) return true;
    return thread.RetryLoop(details, [&] {
        SERVICE_STATUS status{};
        DWORD error = WaitWhileServicePending(service, SERVICE_START_PENDING, [&] { return thread.Terminated(); }, status);
        if (error || status.dwCurrentState != SERVICE_STOPPED) return error;
        return status.dwWin32ExitCode ? status.dwWin32ExitCode : DWORD(ERROR_SERVICE_NOT_ACTIVE);
    }, abort);
}

bool StopTheService(TNativeThread& thread, SC_HANDLE service, bool wait, const std::wstring& details, bool& abort) {
    if (wait)
        return thread.RetryLoop(details, [&] { return StopServiceAndWait(service, [&] { return thread.Terminated(); }); },
                                abort);
    return thread.RetryLoop(details, [&] {
        SERVICE_STATUS status{};
        if (ControlService(service, SERVICE_CONTROL_STOP, &status)) return DWORD(0);
        DWORD error = GetLastError();
        return error == ERROR_SERVICE_NOT_ACTIVE ? DWORD(0) : error;
    }, abort);
}

}  // namespace

bool NativeInstallService(TNativeThread& thread, const TNativeItems& items) {
    thread.CountCopiedBytes = true;
    TForcedWow64Off redirection;
    TRegistryViewScope view;
    std::wstring program;
    if (!CopyServiceFiles(thread, items, program)) return false;
    if (program.empty()) return true;  // the program was not placed: no service for it
    const std::wstring name = Item(items, 1), description = Item(items, 3);
    const std::wstring summary = name + L", " + Item(items, 2) + L", " + description;
    if (!thread.AddNativeProgress(summary, 0)) return false;
    bool made = false;
    if (!CreateTheService(thread, ServiceCreation(items, program), summary, made)) return false;
    // Another's service of that name keeps its description: written and
    // recorded, the uninstall would delete it.
    if (made && !description.empty() &&
        !WriteNativeRegistryString(thread, HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\" + name, false,
                                   L"Description", description))
        return false;
    OperationLine(summary);
    return true;
}

bool NativeControlService(TNativeThread& thread, const TNativeItems& items) {
    TForcedWow64Off redirection;
    TRegistryViewScope view;
    const std::wstring name = Item(items, 0), summary = name + L", " + Item(items, 1), &details = summary;
    if (!thread.AddNativeProgress(summary, 0)) return false;
    const TServiceControlRequest request = ServiceControlRequest(items);
    if (!request.Valid) return RejectItems(thread, name + L", " + Item(items, 2) + L", " + Item(items, 4));
    TOpenedService opened;
    bool abort = false;
    if (!OpenService(thread, name, details, opened, abort)) return !abort;
    SC_HANDLE service = opened.Service.Get();
    bool done = request.Action == TServiceAction::Start
                    ? StartTheService(thread, service, Item(items, 1), request.Wait, details, abort)
                    : StopTheService(thread, service, request.Wait, details, abort);
    if (abort) return false;
    if (request.StartType) {
        TServiceSetting setting;
        setting.Number = *request.StartType;
        if (!ChangeRecorded(thread, service, name, setting, details)) return false;
    }
    if (request.Action == TServiceAction::StopAndDelete &&
        !thread.RetryLoop(details, [&] { return DeleteService(service) ? 0 : GetLastError(); }, abort) && abort)
        return false;
    if (done) OperationLine(summary);
    return true;
}

bool NativeConfigureService(TNativeThread& thread, const TNativeItems& items) {
    if (!HasServiceConfiguration()) return false;
    TForcedWow64Off redirection;
    TRegistryViewScope view;
    const std::wstring name = Item(items, 0);
    if (!thread.AddNativeProgress(name + L"...", 0)) return false;
    const std::wstring summary =
        name + L", " + Item(items, 1) + L", " + Item(items, 2) + L", " + Item(items, 3) + L", " + Item(items, 4);
    TServiceSetting setting;
    if (!ServiceConfiguration(items, setting)) return RejectItems(thread, summary);
    TOpenedService opened;
    bool abort = false;
    if (!OpenService(thread, name, name + L", " + Item(items, 4), opened, abort)) return !abort;
    if (!ChangeRecorded(thread, opened.Service.Get(), name, setting, name + L", " + Item(items, 4)))
        return false;
    OperationLine(summary);
    return true;
}

bool NativeConfigureServiceFailure(TNativeThread& thread, const TNativeItems& items) {
    if (!HasServiceConfiguration()) return false;
    TForcedWow64Off redirection;
    TRegistryViewScope view;
    const std::wstring name = Item(items, 0);
    if (!thread.AddNativeProgress(name + L"...", 0)) return false;
    TServiceSetting setting;
    std::wstring bad;
    if (!ServiceFailureConfiguration(items, setting, bad)) return RejectItems(thread, name + L", " + bad);
    TOpenedService opened;
    bool abort = false;
    if (!OpenService(thread, name, name + L", " + Item(items, 1), opened, abort)) return !abort;
    if (!ChangeRecorded(thread, opened.Service.Get(), name, setting, name + L", " + Item(items, 4)))
        return false;
    OperationLine(name + L", " + Item(items, 4) + L", " + Item(items, 1) + L", " + Item(items, 2) + L", " +
                  Item(items, 3));
    return true;
}

}  // namespace kf
