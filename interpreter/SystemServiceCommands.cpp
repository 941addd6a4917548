// System services the script reaches one command each: "Run Script",
// "System Restore", "Check Computer", "Find All Computers", the Games
// Explorer commands and the Media Center commands.
#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/platform/Automation.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/MessagePump.h"
#include "engine/platform/RegistryAccess.h"
#include "engine/platform/SecurityBasic.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemInfo.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/CommandWait.h"
#include "services/GameUX.h"
#include "services/SMScript.h"
#include "services/SystemRestore.h"
#include "workers/RemoteComputerCheck.h"

namespace kf {

namespace {

// Runs parameter 7 through the script control: "COMPLETE" when it ran to
// its end, "EXCEPTION" when anything raised (a script error, a time-out, a
// missing control). Its variable references are expanded as in any text
// parameter, so a value becomes part of the script's code as it stands.
void RunScript(TScriptRun& run) {
    long long language = ParamNumber(run, 1);
    long long timeOut = ParamNumber(run, 2);
    bool safeSubset = ParamFlag(run, 3);
    bool allowUi = ParamFlag(run, 4) || (!IsSilent() && ParamFlag(run, 5));
    std::wstring statement = ParamText(run, 7);
    std::wstring result;
    try {
        TComInit com;
        TSMScriptExecutor executor;
        executor.SetLanguage(language == 0 ? TSMSELanguage::slJavaScript : TSMSELanguage::slVBScript);
        executor.TimeOut = timeOut == 0 ? -1 : static_cast<int>(timeOut);
        executor.UseSafeSubset = safeSubset;
        executor.AllowUI = allowUi;
        if (!IsSilent()) executor.PrepareScriptControl(run.ModelessPageWindow);
        executor.SetScriptBody({});
        executor.ExecuteStatement(statement);
        result = L"COMPLETE";
    } catch (const EEngineError& failure) {
        TraceCommandNote(run, failure.Message());
        result = L"EXCEPTION";
    }
    SetCommandResult(run, VariableName(Param(run, 6)), result);
}

// Begins a restore point (parameter 1 true) and reports its sequence
// number or the keyword of its failure; otherwise ends the point whose
// number parameter 6 holds and, with parameter 7 true, removes it.
void SystemRestore(TScriptRun& run) {
    TSystemRestore restore;
    if (ParamFlag(run, 1)) {
        std::wstring description = ParamLocalized(run, 4, 1);
        std::wstring result = VariableName(Param(run, 3));
        CreateResultVariable(run, result);
        DWORD type = RestorePointTypeOf(ParamNumber(run, 5));
        std::optional<uint32_t> sequence = restore.BeginRestorePoint(description, type);
        SetCommandResult(run, result, sequence ? IntToText(*sequence) : RestoreStatusText(restore.LastStatus()));
        return;
    }
    long long sequence = 0;
    if (!TryTextToInt(ParamText(run, 6), sequence) || sequence < 0 || sequence > 0xFFFFFFFFLL) return;
    restore.EndRestorePoint(static_cast<uint32_t>(sequence), false);
    if (ParamFlag(run, 7)) restore.RemoveRestorePoint(static_cast<uint32_t>(sequence));
}

constexpr DWORD kDefaultCheckTimeOut = 30000;

// Waits for the check while the wizard stays alive: until it ended, the
// time-out passed or the user cancelled (true).
bool WaitForCheck(const TRDPThread& check, DWORD timeOut) {
    ULONGLONG start = GetTickCount64();
    for (;;) {
        if (IsTrueText(GetScriptVariable(L"VRYN_IsCancelled"))) return true;
        ULONGLONG passed = GetTickCount64() - start;
        if (check.Finished() || passed >= timeOut) return false;
        HANDLE handle = check.Handle();
        MsgWaitForMultipleObjects(1, &handle, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(timeOut - passed, 100)),
                                  QS_ALLINPUT);
        ProcessPendingMessages();
    }
}

// "TRUE" when the computer of parameter 1 answers a WMI connection within
// the time-out of parameter 3 (milliseconds); "FALSE" otherwise.
void CheckComputer(TScriptRun& run) {
    std::wstring computer = ParamText(run, 1);
    std::wstring result = VariableName(Param(run, 2));
    long long timeOut = 0;
    if (!TryTextToInt(ParamText(run, 3), timeOut) || timeOut <= 0) timeOut = kDefaultCheckTimeOut;
    std::shared_ptr<TRDPThread> check = TRDPThread::Start(computer);
    bool cancelled = WaitForCheck(*check, static_cast<DWORD>(std::min<long long>(timeOut, MAXDWORD - 1)));
    SetCommandResult(run, result, BoolToText(check->Reachable()));
    if (cancelled) AbortCancelledCommand(run, L"Check Computer");
}

// The directory base: the logon domain's, or parameter 5 on the server of
// parameter 6.
std::wstring DirectoryBase(const TScriptRun& run) {
    auto withoutSlashes = [](std::wstring text) { return text.starts_with(L"\\") ? text.substr(2) : text; };
    if (ParamFlag(run, 3)) {
        std::wstring domain = LowerCase(GetEnvironmentValue(L"USERDNSDOMAIN"));
        return withoutSlashes(GetEnvironmentValue(L"LOGONSERVER")) + L"/DC=" + ReplaceAll(domain, L".", L",DC=");
    }
    return withoutSlashes(ParamPathOnce(run, 6)) + L"/" + ParamPathOnce(run, 5);
}

// A field's text: empty for a null value, an array's elements joined by commas.
std::wstring FieldText(const TDispatch& records, const std::wstring& name) {
    TVariant value;
    records.Object(L"Fields", {&TArg(name)}).Get(L"Value", value.Get());
    return VariantToListText(value.Get());
}

// The names collected before an error stay.
void CollectComputers(const std::wstring& base, bool controllers, std::wstring& names) {
    TDispatch connection = TDispatch::Create(L"ADODB.Connection"), command = TDispatch::Create(L"ADODB.Command");
    connection.Put(L"Provider", TArg(std::wstring(L"ADsDSOObject")).Get());
    connection.Call(L"Open", {});
    VARIANT active{};
    active.vt = VT_DISPATCH;
    active.pdispVal = connection.Get();
    command.Put(L"ActiveConnection", active);
    // The base comes from the environment: quoted, so it stays one name.
    std::wstring ldap = L"LDAP://" + base;
    command.Put(L"CommandText", TArg(L"SELECT DNSHostname,primaryGroupID FROM '" + ReplaceAll(ldap, L"'", L"''") +
                                     L"' WHERE objectClass='computer'")
                                    .Get());
    TDispatch properties = command.Object(L"Properties");
    properties.Object(L"Item", {&TArg(std::wstring(L"Page Size"))}).Put(L"Value", TArg(100000).Get());
    properties.Object(L"Item", {&TArg(std::wstring(L"Searchscope"))}).Put(L"Value", TArg(2).Get());
    properties.Object(L"Item", {&TArg(std::wstring(L"Cache Results"))}).Put(L"Value", TArg(true).Get());
    TDispatch records = command.Object(L"Execute");
    TVariant count;
    records.Get(L"RecordCount", count.Get());
    if (SUCCEEDED(VariantChangeType(&count, &count, 0, VT_I4)) && count.Get().lVal > 0) {
        records.Call(L"MoveFirst", {});
        for (TVariant end; records.Get(L"EOF", end.Get()), !(end.Get().vt == VT_BOOL && end.Get().boolVal);) {
            if (controllers || !SameText(FieldText(records, L"primaryGroupID"), L"516")) {
                if (!names.empty()) names += L"|";
                names += FieldText(records, L"DNSHostname");
            }
            records.Call(L"MoveNext", {});
        }
    }
    connection.Call(L"Close", {});
}

// The DNS names of the domain's computer accounts joined by "|"; parameter
// 2 false leaves the domain controllers out. Never an error: what was found
// before one stays the result.
void FindAllComputers(TScriptRun& run) {
    std::wstring names;
    try {
        TComInit com;
        CollectComputers(DirectoryBase(run), ParamFlag(run, 2), names);
    } catch (const EEngineError& failure) {
        TraceCommandNote(run, failure.Message());
    }
    std::wstring name = VariableName(Param(run, 1));
    SetScriptVariable(UpperCase(name.empty() ? Param(run, 1) : name), names, ActionContext(run));
}

// Scope 2 (all users) when "ALLUSERS" is "TRUE" in any case, else 3.
int32_t GameExplorerScope() { return SameText(ExpandScriptVariables(L"$ALLUSERS$"), L"TRUE") ? 2 : 3; }

// The helper is loaded: it goes into the engine's own support folder, never
// where the variable "SUPPORTDIR" (which a command line may set) points.
void PrepareGameExplorer() { ExtractGameExplorerHelper(Engine().SupportDir); }

// What the helper did not do goes to the trace, and the setup goes on: a
// game the Game Explorer did not take leaves the setup as it is. A call
// that outlasts its time-out or the user's cancel is left to run on by
// itself; the trace says so, and a cancel then takes the abort step.
void TraceGameExplorerAnswer(const TScriptRun& run, int32_t answer) {
    if (answer == kGameExplorerNoAnswer)
        TraceCommandNote(run, L"the Game Explorer helper did not answer; its call was left to run on");
    else if (answer == kGameExplorerNotCalled)
        TraceCommandNote(run, L"the Game Explorer helper could not be called");
    else if (FAILED(answer))
        TraceCommandNote(run, {L"the Game Explorer helper failed: ", ErrorCodeToText(static_cast<DWORD>(answer))});
    else if (answer != S_OK) TraceCommandNote(run, {L"the Game Explorer helper answered ", std::to_wstring(answer)});
}

void CallGameExplorer(TScriptRun& run, const std::function<int32_t(const TGameExplorerStop&)>& call) {
    TRedirectionOffFrame redirectionOff;
    PrepareGameExplorer();
    TraceGameExplorerAnswer(run, call([] { return IsTrueText(GetScriptVariable(L"VRYN_IsCancelled")); }));
    AbortCancelledCommand(run, L"Cancel at Games-Explorer Time");
}

void CreateGamesExplorer(TScriptRun& run) {
    const std::wstring path1 = ParamPath(run, 1), path2 = ParamPath(run, 2);
    CallGameExplorer(run, [&](const TGameExplorerStop& stop) {
        return InstallGameExplorerEntry(path1, path2, GameExplorerScope(), stop);
    });
}

void DeleteGamesExplorer(TScriptRun& run) {
    const std::wstring path = ParamPath(run, 1);
    CallGameExplorer(run, [&](const TGameExplorerStop& stop) { return UninstallGameExplorerEntry(path, stop); });
}

const std::wstring kMediaCenterKeys = L"Software\\Microsoft\\Windows\\CurrentVersion\\Media Center\\Extensibility\\";
constexpr const wchar_t* kMediaCenterParents[] = {L"Applications\\", L"Categories\\Start Menu\\"};

// The application's name as its keys' own name: empty for a name that is
// empty or not one key name, which would reach other keys.
std::wstring MediaCenterName(TScriptRun& run) {
    std::wstring name = ParamText(run, 1);
    return name.find(L'\\') == std::wstring::npos ? name : std::wstring();
}

// Registers the application with Media Center under the two keys named
// after parameter 1 that "Delete Media Center" removes: the application
// with its title (2) and description (5), and its start-menu entry that
// runs the program (3) with its image (4). A failure goes to the trace.
void CreateMediaCenter(TScriptRun& run) {
    std::wstring name = MediaCenterName(run);
    if (name.empty()) return TraceCommandNote(run, L"the application needs a name of one key");
    const std::wstring application = kMediaCenterKeys + kMediaCenterParents[0] + name;
    const std::wstring entry = kMediaCenterKeys + kMediaCenterParents[1] + name;
    const struct {
        const std::wstring& Key;
        const wchar_t* Name;
        std::wstring Value;
    } values[] = {
        {application, L"Title", ParamText(run, 2)}, {application, L"Description", ParamText(run, 5)},
        {entry, L"Title", ParamText(run, 2)},       {entry, L"Description", ParamText(run, 5)},
        {entry, L"Run", ParamPath(run, 3)},         {entry, L"ImageUrl", ParamPath(run, 4)},
    };
    for (const auto& value : values) {
        DWORD error = 0;
        if (!WriteRegistryText(HKEY_LOCAL_MACHINE, value.Key, value.Name, value.Value, error))
            return TraceCommandNote(run, {value.Key, L": ", SystemErrorText(error)});
    }
}

// Deletes the application's Media Center start-menu entry and registration.
void DeleteMediaCenter(TScriptRun& run) {
    std::wstring name = MediaCenterName(run);
    if (name.empty()) return;
    for (const wchar_t* parent : kMediaCenterParents) {
        std::wstring key = kMediaCenterKeys + parent + name;
        DWORD error = 0;
        if (RegistryKeyExists(HKEY_LOCAL_MACHINE, key)) RegistryDeleteKey(HKEY_LOCAL_MACHINE, key, error);
    }
}

constexpr TCommandEntry kSystemServiceCommands[] = {
    {L"Create Games Explorer", CreateGamesExplorer},
    {L"Delete Games Explorer", DeleteGamesExplorer},
    {L"Create Media Center", CreateMediaCenter},
    {L"Delete Media Center", DeleteMediaCenter},
    {L"Run Script", RunScript},
    {L"System Restore", SystemRestore},
    {L"Check Computer", CheckComputer},
    {L"Find All Computers", FindAllComputers},
};

}  // namespace

std::span<const TCommandEntry> SystemServiceCommands() { return kSystemServiceCommands; }

}  // namespace kf
