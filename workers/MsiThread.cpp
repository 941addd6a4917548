#include "workers/MsiThread.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextLines.h"
#include "engine/core/TraceLog.h"
#include "engine/core/VariableManager.h"
#include "engine/platform/CurrentFolder.h"
#include "engine/platform/ForceDirectories.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MainThreadCalls.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/platform/Wow64.h"
#include "engine/records/ProductCache.h"
#include "workers/MsiCommandLine.h"
#include "workers/MsiDatabase.h"
#include "workers/MsiExternalUi.h"
#include "workers/MsiInstaller.h"
#include "workers/MsiLog.h"
#include "workers/MsiPropertyFile.h"
#include "workers/MsiSecrets.h"
#include "workers/MsiSourceLists.h"
#include "workers/ShortcutPostProcessing.h"
#include "workers/WorkerThread.h"

#include <atomic>

namespace kf {

namespace {

constexpr UINT kInstallerBusy = 1618;       // another installation is in progress
constexpr int kProductInstalledState = 5;
constexpr int kProductAdvertisedState = 1;
constexpr std::wstring_view kInstallerText = L"Windows Installer";

std::atomic<DWORD> busyRetryInterval{3141};
std::atomic<TVersionRecordReader> versionRecordReader{ReadVersionRecord};

// What the thread works with and leaves behind; the run entry fills the
// inputs before the thread starts and reads the outputs after it ended.
struct TMsiRun {
    TMsiRunRequest In;
    std::wstring MsiDir, MediaPath;
    bool QuoteData = false, QuoteMsi = false;
    bool NtPlatform = true;
    bool Failed = false, RebootNeeded = false;
    std::wstring ErrorText;
};

std::wstring Stored(std::wstring_view name) { return GlobalVariables().GetItem(name); }
bool CancelRequested() { return Stored(L"VRYN_thCancelled") == L"TRUE"; }

// The short form of a path; Quote is set when there is none or it still
// holds a space.
std::wstring ShortForm(const std::wstring& path, bool& quote) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (ShortPathNameWithFallback(path, buffer, MAX_PATH + 1) == 0) {
        quote = true;
        return path;
    }
    std::wstring result = buffer;
    if (result.find(L' ') != std::wstring::npos) quote = true;
    return result;
}

// The default date and time form of the user's locale.
std::wstring NowText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    wchar_t date[64] = {}, time[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, 64);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, 64);
    return std::wstring(date) + L" " + time;
}

// "C:\Setup\Data\" gives "\Setup\".
std::wstring MediaPathOf(const std::wstring& dataDir) {
    std::wstring parent = ExtractFilePath(ExcludeTrailingBackslash(dataDir));
    return parent.substr(ExtractFileDrive(parent).size());
}

void PrepareFolders(TMsiRun& run) {
    TMsiRunRequest& in = run.In;
    run.MsiDir = ShortForm(IncludeTrailingBackslash(ExtractFilePath(in.PackagePath)), run.QuoteMsi);
    if (!SameText(ExtractFileExtNoDot(in.PackagePath), L"msp")) {
        ForceDirectoriesLongPath(in.DataDir);
    } else if (IsExistingFolder(in.MediaDir)) {
        in.MediaDir = ShortForm(in.MediaDir, run.QuoteData);
    }
    if (IsExistingFolder(in.DataDir)) in.DataDir = IncludeTrailingBackslash(ShortForm(in.DataDir, run.QuoteData));
    run.MediaPath = MediaPathOf(in.DataDir);
}

// "SILENT" and "TITLE" among the variables set the message boxes' manner.
void TakeBoxSettings(const std::vector<std::wstring>& variables) {
    for (size_t i = 0; i + 1 < variables.size(); i += 2) {
        if (SameText(variables[i], L"SILENT")) MsiUi().SuppressBoxes = SameText(variables[i + 1], L"TRUE");
        if (SameText(variables[i], L"TITLE")) MsiUi().Caption = variables[i + 1];
    }
}

// A value with line breaks (a variable read from a file, say) takes one
// trace line for each of its lines, so that the trace keeps CR LF line ends
// whatever breaks the value had.
void AppendValueLines(std::wstring_view value) {
    std::vector<std::wstring> lines = SplitLines(value);
    if (lines.empty()) lines.emplace_back();
    for (const std::wstring& line : lines) AppendLogLine(line);
}

void WriteTraceBlock(const TMsiRun& run, const TMsiSecrets& secrets, const std::vector<std::wstring>& variables,
                     const std::vector<std::wstring>& properties) {
    const std::wstring trace = Trace().FileName();
    if (trace.empty()) return;
    ForceDirectoriesLongPath(ExtractFilePath(trace));
    AppendLogLine({L"=== ", GetWizardTitle(), L": Applying Changes @", NowText(), L" ==="});
    AppendLogLine(L"");
    const std::pair<std::wstring_view, std::wstring> pairs[] = {
        {L"*** Variables ***", secrets.MaskedCommaText(variables)},
        {L"*** Properties ***", secrets.MaskedCommaText(properties)},
        {L"*** MSI Database ***", run.In.PackagePath},
        {L"*** GUID ***", run.In.ProductCode},
        {L"*** Data Directory ***", run.In.DataDir},
        {L"*** Media Directory ***", run.MediaPath},
        {L"*** MSI Directory ***", run.MsiDir}};
    for (const auto& [heading, value] : pairs) {
        AppendLogLine(heading);
        AppendValueLines(value);
        AppendLogLine(L"");
    }
    AppendLogLine(L"");
}

TMsiCommandInputs CommandInputs(const TMsiRun& run, bool installed, std::vector<TMsiSessionProperty> hiddenPairs) {
    const TMsiRunRequest& in = run.In;
    TMsiCommandInputs c;
    c.AllUsers = GetScriptVariable(L"ALLUSERS") == L"TRUE";
    c.DisableRollback = GetScriptVariable(L"VRYN_DISABLE_ROLLBACK") == L"TRUE";
    c.DisableRestartManager = GetScriptVariable(L"VRYN_DISABLE_VISTA_RESTART_MANAGER") == L"TRUE";
    c.PatchMode = in.PatchMode;
    c.Install = in.Install;
    c.Advertise = in.Advertise;
    c.Installed = installed;
    c.AdvertiseMarker =
        !in.Advertise && IsExistingFolder(GetCacheRoot(IsTrueText(GetScriptVariable(L"ALLUSERS"))) +
                                          Engine().Script.RevisionCode + L"\\__ad");
    c.QuoteData = run.QuoteData;
    c.NtPlatform = run.NtPlatform;
    c.WindowsMajor = GetWindowsVersion().major;
    c.InstallLocation = in.InstallLocation;
    c.DataDir = in.DataDir;
    c.MediaDir = in.MediaDir;
    c.MediaPath = run.MediaPath;
    const std::wstring sources = in.DataDir + L";" + run.MsiDir;
    c.SourceListText = run.QuoteData || run.QuoteMsi ? QuotedPropertyValue(sources) : sources;
    c.RunFolder = HandedFilesFolder();
    c.HiddenPairs = std::move(hiddenPairs);
    return c;
}

// Another installation holds the installer: wait and ask again, until the
// user cancels (the last answer, 1618, then stands as the failure).
bool RetryIfInstallerBusy(UINT result, int& attempt) {
    if (result != kInstallerBusy) return false;
    attempt = attempt % 3 + 1;
    ReportThreadProgress(std::wstring(kInstallerText) + std::wstring(static_cast<size_t>(attempt), L'.'), 100, 100, 0);
    const DWORD interval = busyRetryInterval;
    for (DWORD waited = 0; waited < interval && !CancelRequested(); waited += 50) Sleep(std::min<DWORD>(50, interval));
    return !CancelRequested();
}

// What the Windows 9x removal sets in its session: the command line's
// removal properties and hidden pairs, as values of their own (they need
// no quotes).
std::vector<TMsiSessionProperty> SessionRemovalProperties(const TMsiRun& run, const TMsiCommandInputs& c) {
    std::vector<TMsiSessionProperty> properties = {
        {L"ALLUSERS", c.AllUsers ? L"1" : L""}, {L"REMOVE", L"ALL"},
        {L"SRCDIR", c.DataDir},                 {L"SOURCELIST", c.DataDir + L";" + run.MsiDir},
        {L"MEDIAPACKAGEPATH", c.MediaPath},     {L"REBOOT", L"R"}, {L"MSINTEMP", c.RunFolder}};
    properties.insert(properties.end(), c.HiddenPairs.begin(), c.HiddenPairs.end());
    return properties;
}

UINT RunInstaller(TMsiRun& run, const TMsiCommandInputs& inputs, const std::wstring& productCode) {
    IMsiInstaller& installer = MsiInstaller();
    const TMsiRunRequest& in = run.In;
    const std::wstring commandLine = BuildMsiCommandLine(inputs);
    if (in.PatchMode) {
        installer.AddPatchSource(productCode, L"", in.MediaDir);
        installer.AddPatchSource(productCode, GetCurrentUserAccount(), in.MediaDir);
        return installer.ApplyPatch(in.PackagePath, commandLine);
    }
    int attempt = 0;
    auto again = [&](UINT result) { return RetryIfInstallerBusy(result, attempt); };
    if (!in.Install && !run.NtPlatform)
        return installer.RemoveInSession(in.PackagePath, SessionRemovalProperties(run, inputs), again, run.RebootNeeded);
    UINT result = 0;
    do {
        result = installer.InstallProduct(in.PackagePath, commandLine);
    } while (again(result));
    return result;
}

void TakeOutcome(TMsiRun& run, UINT result) {
    if (result == ERROR_SUCCESS) return;
    if (result == ERROR_SUCCESS_REBOOT_INITIATED || result == ERROR_SUCCESS_REBOOT_REQUIRED) {
        run.RebootNeeded = true;
        return;
    }
    run.Failed = true;
    run.ErrorText = SystemErrorText(result);
}

void FinishErrorText(TMsiRun& run) {
    if (!run.Failed) return;
    if (run.ErrorText.empty())
        run.ErrorText = MsiUi().LastErrorMessage.empty() ? MessageText(kMsgGeneralSetupFailure) : MsiUi().LastErrorMessage;
    const size_t dot = run.ErrorText.find(L'.');
    if (dot != std::wstring::npos && dot + 1 == run.ErrorText.size()) run.ErrorText.pop_back();
}

// A run acts on this product alone. The package it runs, found by its file
// name, must be this product's: a product cache may hold another product's
// (two products built with one revision code, or a copy put there), whose
// removal would take that product away in this one's name. A removal needs
// the product installed: Windows Installer answers success for the removal
// of a product it does not hold, and the setup would then take away what
// it finds by the product's names, a newer build's entry among them.
void RefuseAnotherProductsRun(const TMsiRunRequest& in, int state) {
    if (in.PatchMode) return;
    const std::wstring packageProduct = ReadPackageProperty(in.PackagePath, L"ProductCode");
    if (!SameText(packageProduct, in.ProductCode))
        throw EEngineError(L"The Windows Installer package \"" + in.PackagePath +
                           L"\" is not this product's: it holds " +
                           (packageProduct.empty() ? L"no product code" : L"the product " + packageProduct) +
                           L", this setup installs the product " + in.ProductCode);
    if (!in.Install && state != kProductInstalledState && state != kProductAdvertisedState)
        throw EEngineError(L"The product " + in.ProductCode + L" is not installed: there is nothing to remove");
}

// The shell's work belongs to the main thread; the worker waits meanwhile.
void ShortcutStep(TPinChange change) {
    RunOnMainThread([change] { ApplyShortcutPostProcessing(change); });
}

// A successful install or patch pins the run's shortcuts. A removal that
// failed leaves the product in place, so the pins taken before it come
// back (on Windows 9x the run's pin list stands for them).
TPinChange ChangeAfterRun(const TMsiRun& run) {
    const bool removal = !run.In.Install && !run.In.PatchMode;
    if (!removal) return run.Failed ? TPinChange::None : TPinChange::PinRun;
    if (!run.Failed) return TPinChange::None;
    return run.NtPlatform ? TPinChange::RestoreInstalled : TPinChange::PinRun;
}

class TMsiThread : public TWorkerThread {
public:
    TMsiThread(TWorkerSlot& slot, TMsiRun& run) : TWorkerThread(slot), run_(run) {}

protected:
    void Execute() override {
        try {
            Work();
        } catch (const EEngineError& error) {
            Fail(error.Message());
        } catch (...) {
            Fail(MessageText(kMsgGeneralSetupFailure));
        }
        propertyFile_.Delete();
        // The run entry waits for this mark, not for the thread's end.
        RunOnMainThread([] { GlobalVariables().SetItem(L"VRYN_thFinished", L"TRUE"); });
    }

private:
    void Fail(const std::wstring& text) {
        run_.Failed = true;
        run_.ErrorText = text;
    }

    void Work() {
        TMsiRunRequest& in = run_.In;
        PurgeTempPackages(in.ProductCode);
        PrepareFolders(run_);
        ReportThreadProgress(kInstallerText, 0, 100, 0);
        const std::vector<std::wstring> variables = FromCommaText(in.Variables);
        const std::vector<std::wstring> properties = FromCommaText(in.Properties);
        FromCommaText(in.ExtraList);
        WritePropertyFile(variables, properties);
        TakeBoxSettings(variables);
        ReportThreadProgress(kInstallerText, 50, 100, 0);
        TPreparedPackage prepared = PreparePackage(in.PackagePath, variables, !in.PatchMode, GetSetupPlatform());
        ReportThreadProgress(kInstallerText, 100, 100, 0);
        const int state = MsiInstaller().QueryProductState(in.ProductCode);
        const bool installed = state == kProductInstalledState;
        // Cancelled before Windows Installer ran: nothing was installed.
        if (CancelRequested()) return TakeOutcome(run_, ERROR_INSTALL_USEREXIT), FinishErrorText(run_);
        WriteTraceBlock(run_, prepared.Secrets, variables, properties);
        RefuseAnotherProductsRun(in, state);
        MsiInstaller().UseExternalUi(GetScriptVariable(L"VRYN_DISABLE_VISTA_RESTART_MANAGER") == L"TRUE"
                                         ? kMsiUiFilterWithoutRestartManager
                                         : kMsiUiFilter);
        const std::wstring& scriptCode = Engine().Script.ProductCode;
        if (!in.Install && !in.PatchMode) FixSourceLists(scriptCode, run_.MsiDir, in.DataDir, run_.MediaPath);
        TMsiRunLog log;
        ShortcutStep(TPinChange::UnpinInstalled);
        TakeOutcome(run_, RunInstaller(run_, CommandInputs(run_, installed, std::move(prepared.HiddenPairs)), scriptCode));
        ShortcutStep(ChangeAfterRun(run_));
        FinishErrorText(run_);
    }

    void WritePropertyFile(const std::vector<std::wstring>& variables, const std::vector<std::wstring>& properties) {
        const TMsiRunRequest& in = run_.In;
        TMsiPropertyInputs file{in.PatchMode, !in.Install && !in.PatchMode, in.DataDir, in.MediaDir, run_.MediaPath,
                                properties, variables};
        propertyFile_.Create(MsiPropertyFilePath(in.ProductCode), MsiPropertyFileText(MsiPropertyRecords(file)));
    }

    TMsiRun& run_;
    TMsiPropertyFile propertyFile_;
};

TWorkerSlot& MsiSlot() {
    static TWorkerSlot slot;
    return slot;
}

void StartRun(TMsiRun& run) {
    TVariableManager& store = GlobalVariables();
    store.SetItem(L"VRYN_thFinished", L"FALSE");
    store.SetItem(L"VRYN_thCancelled", L"FALSE");
    MsiUi().LastErrorMessage.clear();
    MsiUi().PageWindow = run.In.PageWindow;
    ReportThreadProgress(L"", kProgressKeepNumbers, 100, 0);
    WorkerBusy = true;
    MsiSlot().Start(std::make_shared<TMsiThread>(MsiSlot(), run));
}

int ResultCode(const TMsiRun& run) {
    const int success = run.RebootNeeded ? kMsiRunRebootNeeded : kMsiRunSucceeded;
    if (Stored(L"VRYN_thCancelled") == L"TRUE") return run.Failed ? kMsiRunCancelledFailed : success;
    return run.Failed ? kMsiRunFailed : success;
}

}  // namespace

int RunMsiThreadAndWait(const TMsiRunRequest& request, std::wstring& errorText) {
    TCurrentFolderFrame folder(request.WorkingFile.empty() ? std::wstring() : ExtractFilePath(request.WorkingFile));
    TMsiRun run;
    run.In = request;
    if (run.In.Advertise) run.In.Install = true;
    run.NtPlatform = RemovesThroughCommandLine(versionRecordReader.load()());
    StartRun(run);
    while (Stored(L"VRYN_thFinished") != L"TRUE") {
        WaitThreadPumping(MsiSlot().Thread->Handle());
        // Windows Installer hears of a cancel through the progress callback.
        if (IsTrueText(Stored(L"VRYN_IsCancelled"))) MsiSlot().Thread->Terminate();
    }
    // The thread is past its work; its own end still wants the main thread.
    while (!MsiSlot().Finished) WaitThreadPumping(MsiSlot().Thread->Handle());
    WorkerBusy = false;
    errorText = run.ErrorText;
    return ResultCode(run);
}

void SetMsiBusyRetryInterval(DWORD milliseconds) { busyRetryInterval = milliseconds; }

// A record that cannot be read is taken for the NT platform, the one this
// engine runs on today.
bool RemovesThroughCommandLine(const TVersionRecord& record) {
    return !record.valid || WindowsVersionOf(record).isNT;
}

TVersionRecordReader SetMsiVersionRecordReader(TVersionRecordReader reader) {
    return versionRecordReader.exchange(reader ? reader : ReadVersionRecord);
}

}  // namespace kf
