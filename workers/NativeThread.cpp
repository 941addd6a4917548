#include "workers/NativeThread.h"

#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/NativeSettings.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/platform/Wow64.h"
#include "engine/records/NativeBackups.h"
#include "engine/records/NativeLog.h"
#include "workers/NativeAdminUndo.h"
#include "workers/NativeOperations.h"
#include "workers/NativeQueue.h"

#include <commctrl.h>

#include <mutex>
#include <tuple>

namespace kf {

std::atomic<int> NativeResult{1};
TNativeFaults NativeFaults;

namespace {

bool InjectedFault() {
    return NativeFaults.FailAt != 0 && ++NativeFaults.Attempts == NativeFaults.FailAt;
}

std::mutex errorTextLock;
std::wstring errorText;

constexpr std::wstring_view kErrorContext = L"Native Error Processor";
constexpr std::wstring_view kOverwriteContext = L"Native Overwrite Processor";

using TOperationFn = bool (*)(TNativeThread&, const TNativeItems&);
struct TOperationEntry {
    std::wstring_view Name;
    TOperationFn Run;  // null: an operation of a family this engine does not have yet
};

// Dispatch by exact name, in the engine's order.
const TOperationEntry kOperations[] = {
    {L"Write Registry", NativeWriteRegistry},       {L"Install Files", NativeInstallFiles},     {L"Install Assembly", NativeInstallAssembly},
    {L"Install Service", NativeInstallService},      {L"Control Service", NativeControlService},
    {L"Configure Service", NativeConfigureService}, {L"Configure Service Failure", NativeConfigureServiceFailure},
    {L"Create Shortcut", NativeCreateShortcut}, {L"Create File Type", NativeCreateFileType},
    {L"Install ODBC Driver", NativeInstallOdbcDriver},  {L"Set Environment", NativeSetEnvironment},   {L"Create ODBC DSN", NativeCreateOdbcDsn},
    {L"Edit INI File", NativeEditIniFile},        {L"Delete Files", NativeDeleteFiles},
    {L"Create Folder", NativeCreateFolder}, {L"Copy/Move Local Files", NativeCopyMoveLocalFiles},
    {L"Register Assembly", NativeRegisterAssembly}, {L"Generate Native Images", NativeGenerateNativeImages},
    {L"Run .NET Installer Class", NativeRunInstallerClass},
};

// A five-button message through a task dialog; Yes/No/Cancel when the
// system has none.
TPromptAnswer ShowFiveButtonPrompt(const std::wstring& text, const std::wstring& caption, PCWSTR icon) {
    using TaskDialogFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    TModule comctl(LoadSystemLibrary(L"comctl32.dll"));
    auto taskDialog =
        comctl ? reinterpret_cast<TaskDialogFn>(GetProcAddress(comctl.Get(), "TaskDialogIndirect")) : nullptr;
    if (taskDialog) {
        const TASKDIALOG_BUTTON buttons[] = {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {100, L"Yes to &All"},
                                             {101, L"N&o to All"}, {IDCANCEL, L"Cancel"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof(config);
        config.hwndParent = ApplicationWindow();
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
        config.pszWindowTitle = caption.c_str();
        config.pszMainIcon = icon;
        config.pszContent = text.c_str();
        config.pButtons = buttons;
        config.cButtons = 5;
        int pressed = IDCANCEL;
        if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
            switch (pressed) {
                case IDYES: return TPromptAnswer::Yes;
                case IDNO: return TPromptAnswer::No;
                case 100: return TPromptAnswer::YesToAll;
                case 101: return TPromptAnswer::NoToAll;
                default: return TPromptAnswer::Cancel;
            }
        }
    }
    int answer = ShowMessageBox(ApplicationWindow(), text, caption, MB_YESNOCANCEL | MB_ICONWARNING);
    return answer == IDYES ? TPromptAnswer::Yes : answer == IDNO ? TPromptAnswer::No : TPromptAnswer::Cancel;
}

class TWindowPrompts : public INativePrompts {
public:
    TPromptAnswer AskError(const std::wstring& text) override {
        return OnMainThread(text + L"\r\r" + MessageText(kMsgTryAgain), MessageText(kMsgError), TD_ERROR_ICON);
    }
    TPromptAnswer AskOverwrite(const std::wstring& text) override {
        return OnMainThread(text + L"\r\r" + MessageText(kMsgOverwriteQuestion), MessageText(kMsgOverwriteCaption),
                            TD_WARNING_ICON);
    }

private:
    static TPromptAnswer OnMainThread(const std::wstring& text, const std::wstring& caption, PCWSTR icon) {
        TPromptAnswer answer = TPromptAnswer::Cancel;
        RunOnMainThread([&] {
            SetProgressMode(true, true, false);
            answer = ShowFiveButtonPrompt(text, caption, icon);
            SetProgressMode(false, false, false);
        });
        return answer;
    }
};

TWindowPrompts windowPrompts;
INativePrompts* prompts = &windowPrompts;

long long VariableNumber(std::wstring_view name) {
    long long value = 0;
    return TryTextToInt(GetScriptVariable(name), value) ? value : 0;
}

bool Remembers(TPromptAnswer answer) { return answer == TPromptAnswer::YesToAll || answer == TPromptAnswer::NoToAll; }
bool SaysYes(TPromptAnswer answer) { return answer == TPromptAnswer::Yes || answer == TPromptAnswer::YesToAll; }

std::wstring VersionText(const std::wstring& file, TFileVersion& version, bool& has) {
    has = ReadFileVersion(file, version) && (version.major | version.minor | version.release | version.build);
    if (!has) return MessageText(kMsgNoVersionInformation);
    return IntToText(version.major) + L"." + IntToText(version.minor) + L"." + IntToText(version.release) + L"." +
           IntToText(version.build);
}

bool FileTime(const std::wstring& file, FILETIME& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return false;
    time = data.ftLastWriteTime;
    return true;
}

std::wstring DateText(const std::wstring& file) {
    FILETIME utc{}, local{};
    SYSTEMTIME stamp{};
    if (!FileTime(file, utc) || !FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &stamp))
        return MessageText(kMsgUnknownDate);
    wchar_t date[64] = {}, time[64] = {};
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &stamp, nullptr, date, 64);
    GetTimeFormatW(LOCALE_SYSTEM_DEFAULT, 0, &stamp, nullptr, time, 64);
    return std::wstring(date) + L" " + time;
}

}  // namespace

std::wstring NativeErrorText() {
    std::lock_guard guard(errorTextLock);
    return errorText;
}

void SetNativeErrorText(std::wstring_view text) {
    std::lock_guard guard(errorTextLock);
    errorText = text;
}

void SetNativePrompts(INativePrompts* replacement) { prompts = replacement ? replacement : &windowPrompts; }

TNativeThread::TNativeThread(TWorkerSlot& slot, std::wstring operation, std::wstring arguments, ListSet lists,
                             const TTextList* keys, int lineIndex)
    : TWorkerThread(slot),
      Operation(std::move(operation)),
      Arguments(std::move(arguments)),
      Lists(std::move(lists)),
      Keys(keys),
      LineIndex(lineIndex) {}

void TNativeThread::Execute() {
    Delayed = false;
    CountCopiedBytes = false;
    if (Operation == L"UNINSTALL" || Operation == L"ROLLBACK") {
        RunReplay();
    } else if (Operation == L"DELAYEDINSTALL") {
        RunDelayed();
    } else {
        RunImmediate();
    }
}

void TNativeThread::RunReplay() {
    bool rollback = Operation == L"ROLLBACK";
    AppendLogLine({L"      <NATIVE ", Operation, L">"});
    try {
        NativeResult = UndoNativeLog(*this, !rollback);
        AppendLogLine({L"      </NATIVE ", Operation, L">"});
    } catch (const std::exception& error) {
        NativeResult = -1;
        SetNativeErrorText(MessageText(kMsgGeneralSetupFailure));
        AppendLogError((rollback ? L"The rollback failed, what this run changed stays: "
                                 : L"The removal undid nothing: ") +
                       Utf8ToWide(error.what()));
    }
    if (!rollback) return;
    // A rollback that ran counts as done, also where an undo step failed;
    // one that could not read its record did nothing and stays failed.
    if (NativeResult != -1) NativeResult = 1;
    RemoveEmptyNativeBackupFolder();
}

void TNativeThread::RunDelayed() {
    Delayed = true;
    AppendLogLine(L"      <NATIVE DELAYEDINSTALL>");
    std::wstring platform = GetSetupPlatform();
    long long total = Engine().Script.NativeProgressTotal;
    // The queue of the caller: it only grows, and the main thread waits meanwhile.
    const std::vector<std::wstring> queue = NativeQueue().Entries;
    Engine().Script.NativeProgressTotal = static_cast<long long>(NativeQueue().Weight);
    bool completed = true;
    try {
        for (size_t i = 0; i + 3 < queue.size() && completed; i += 4) {
            Operation = queue[i];
            long long line = 0;
            TryTextToInt(queue[i + 1], line);
            LineIndex = static_cast<int>(line);
            Arguments = queue[i + 2];
            SetSetupPlatform(queue[i + 3]);
            completed = PerformNativeOperations();
        }
        if (completed) {
            AppendLogLine(L"      </NATIVE DELAYEDINSTALL>");
            NativeResult = 1;
        } else {
            NativeResult = 0;
        }
    } catch (const std::exception&) {
        NativeResult = -1;
        SetNativeErrorText(MessageText(kMsgGeneralSetupFailure));
        AppendLogLine(L"      </NATIVE DELAYEDINSTALL>");
    }
    Engine().Script.NativeProgressTotal = total;
    SetSetupPlatform(platform);
}

void TNativeThread::RunImmediate() {
    AppendLogLine(L"      <NATIVE INSTALL>");
    NativeResult = 1;  // each operation reports its own outcome
    try {
        if (!PerformNativeOperations()) NativeResult = 0;
        AppendLogLine(L"      </NATIVE INSTALL>");
    } catch (const std::exception&) {
        NativeResult = -1;
        SetNativeErrorText(MessageText(kMsgGeneralSetupFailure));
    }
}

bool TNativeThread::PerformNativeOperations() {
    std::wstring name = Operation;
    AppendLogLine({L"        <", name, L">"});
    TNativeItems items = FromCommaText(Arguments);
    for (const auto& entry : kOperations) {
        if (entry.Name != name) continue;
        if (!entry.Run) throw EEngineError(L"The native operation \"" + name + L"\" is not available");
        if (!entry.Run(*this, items)) return false;
        break;
    }
    AppendLogLine({L"        </", name, L">"});
    return true;
}

bool TNativeThread::PerformNested(std::wstring operation, std::wstring arguments) {
    Operation = std::move(operation);
    Arguments = std::move(arguments);
    return PerformNativeOperations();
}

bool TNativeThread::AddNativeProgress(std::wstring_view text, long long amount) {
    long long progress = VariableNumber(L"NATIVE_PROGRESS") + amount;
    GlobalVariables().SetItem(L"NATIVE_PROGRESS", IntToText(progress));
    long long total = Engine().Script.NativeProgressTotal;
    long long position = Operation == L"ROLLBACK" ? total - progress : progress;
    ReportThreadProgress(text, position, total, 1);
    return !Terminated();
}

void TNativeThread::BackupNativeProgress() {
    GlobalVariables().SetItem(L"NATIVE_PROGRESS_BACKUP", GetScriptVariable(L"NATIVE_PROGRESS"));
}

void TNativeThread::RestoreNativeProgress() {
    GlobalVariables().SetItem(L"NATIVE_PROGRESS", GetScriptVariable(L"NATIVE_PROGRESS_BACKUP"));
}

DWORD CALLBACK TNativeThread::NativeCopyProgress(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER,
                                                 LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE, LPVOID data) {
    auto* thread = static_cast<TNativeThread*>(data);
    long long delta = 0;
    if (thread->Delayed || thread->CountCopiedBytes) {
        uint64_t done = static_cast<uint64_t>(transferred.QuadPart);
        delta = static_cast<long long>(thread->CopyProgressLast == 0 ? done : done - thread->CopyProgressLast);
        thread->CopyProgressLast = done;
    }
    return thread->AddNativeProgress(kProgressKeepText, delta) ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

INativeAdminUndo& TNativeThread::AdminUndo() { return SystemAdminUndo(); }

bool TNativeThread::HandleOperationError(std::wstring_view text, bool& retry, DWORD errorCode) {
    retry = false;
    if (errorCode == 0) return false;
    AppendLogLine(L"        <NATIVE ERROR>");
    AppendLogLine({L"          < ", std::wstring(text), L" >"});
    AppendLogLine(L"        </NATIVE ERROR>");
    TNativeErrorMode mode = GetNativeErrorMode();
    if (mode.Retry) retry = true;
    if (mode.Abort) SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", kErrorContext);
    if (!mode.Prompt) return mode.Abort;
    if (IsSilent() || IsTrueText(GetScriptVariable(L"ABORTEDONERROR"))) return false;
    // What failed may carry a secret (a data source's attributes with its
    // password): the prompt shows it masked, as the trace does.
    TPromptAnswer answer = prompts->AskError(SecretValues().Masked(text));
    retry = SaysYes(answer);
    if (Remembers(answer)) SetScriptVariable(L"NATIVE_ERROR", retry ? L"RETRY" : L"IGNORE", kErrorContext);
    if (answer != TPromptAnswer::Cancel) return false;
    SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", kErrorContext);
    return true;
}

bool TNativeThread::AskOverwrite(const std::wstring& source, const std::wstring& target, bool& copy) {
    copy = true;
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    TNativeOverwriteMode mode = GetNativeOverwriteMode();
    if (mode.Never) {
        copy = false;
        return false;
    }
    if (mode.Older && mode.Always) return false;
    TFileAge age;
    bool newer = IsSourceNewer(source, target, age);
    if (mode.Always && newer) return false;
    if (!newer && !mode.Older) {
        copy = false;
        return false;
    }
    // A silent run shows no prompt: the rule without one (copy a newer
    // source) applies.
    if (IsSilent()) {
        copy = newer;
        return false;
    }
    std::wstring message = target + L"\r\r" + MessageText(kMsgOldFileVersion) + age.TargetVersion + L"\r" +
                           MessageText(kMsgOldFileDate) + age.TargetDate + L"\r\r" + MessageText(kMsgNewFileVersion) +
                           age.SourceVersion + L"\r" + MessageText(kMsgNewFileDate) + age.SourceDate;
    TPromptAnswer answer = prompts->AskOverwrite(message);
    copy = SaysYes(answer);
    if (Remembers(answer)) SetScriptVariable(L"NATIVE_OVERWRITE", copy ? L"ALWAYS" : L"NEVER", kOverwriteContext);
    if (answer != TPromptAnswer::Cancel) return false;
    copy = false;
    SetScriptVariable(L"VRYN_IsCancelled", L"TRUE", kErrorContext);
    return true;
}

bool TNativeThread::RetryLoop(const std::wstring& details, const std::function<DWORD()>& action, bool& abort,
                              const std::function<bool()>& acceptable) {
    abort = false;
    for (;;) {
        DWORD code = InjectedFault() ? ERROR_WRITE_FAULT : action();
        if (NativeFaults.AfterAttempt) NativeFaults.AfterAttempt();
        if (code == 0 || (acceptable && acceptable())) return true;
        // A cancel is no error to report or to try again.
        if (Terminated()) {
            abort = true;
            return false;
        }
        bool retry = false;
        abort = HandleOperationError(SystemErrorText(code) + L"\r\r" + details, retry, code);
        if (abort || !retry) return false;
    }
}

bool IsSourceNewer(const std::wstring& source, const std::wstring& target, TFileAge& age) {
    TFileVersion sourceVersion, targetVersion;
    bool sourceHas = false, targetHas = false;
    age.SourceVersion = VersionText(source, sourceVersion, sourceHas);
    age.TargetVersion = VersionText(target, targetVersion, targetHas);
    age.SourceDate = DateText(source);
    age.TargetDate = DateText(target);
    if (!targetHas) {
        FILETIME sourceTime{}, targetTime{};
        return FileTime(source, sourceTime) && FileTime(target, targetTime) &&
               CompareFileTime(&sourceTime, &targetTime) > 0;
    }
    if (!sourceHas) return false;
    auto key = [](const TFileVersion& v) { return std::make_tuple(v.major, v.minor, v.release, v.build); };
    return key(sourceVersion) > key(targetVersion);
}

}  // namespace kf
