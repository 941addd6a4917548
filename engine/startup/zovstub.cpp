#include "engine/startup/zovstub.h"

#include "engine/core/BuildConstants.h"
#include "engine/core/CommandLine.h"
#include "engine/core/CompiledScript.h"
#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptParameters.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UiLanguage.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuidText.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/MessageBoxSeam.h"
#include "engine/platform/PrivateAccess.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/SystemLibrary.h"
#include "engine/startup/CompatibilityValues.h"
#include "engine/startup/SetupCommandLine.h"
#include "engine/startup/StubImage.h"
#include "engine/startup/SupportFolder.h"

#include <future>

namespace kf {
namespace {

// A start-up failure with its own exit code (13, 14, 15).
class EStartupExit : public std::exception {
public:
    EStartupExit(int code, std::wstring message, HWND owner)
        : code_(code), message_(std::move(message)), owner_(owner) {}
    int Code() const { return code_; }
    const std::wstring& Message() const { return message_; }
    HWND Owner() const { return owner_; }

private:
    int code_;
    std::wstring message_;
    HWND owner_;
};

// Deletes a helper file of the run when the step that made it ends,
// however it ends.
class TTemporaryFile {
public:
    explicit TTemporaryFile(std::wstring path) : path_(std::move(path)) {}
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    ~TTemporaryFile() { Delete(); }
    const std::wstring& Path() const { return path_; }
    void Delete() { DeleteFileW(path_.c_str()); }

private:
    std::wstring path_;
};

std::wstring ScriptCopyName() {
    std::wstring guid = NewGuidText();
    return guid.empty() ? L"zov.tmp" : guid;
}

// An error that ends the run: its text goes to the trace in every run (a
// silent one shows nothing else), and to an error box unless silent.
void ReportStartupError(HWND owner, const std::wstring& text) {
    AppendLogError(text);
    if (IsSilent()) return;
    ShowMessageBox(owner, text, GetWizardTitle(), MB_OK | MB_ICONERROR);
}

class TMainBlock {
public:
    TMainBlock(const TMainBlockInput& input, TStartupServices& services)
        : input_(input), services_(services) {}

    int Run();

private:
    void ReadCommandLine();
    void PrepareFolders();
    void RunGuardedSteps();
    std::string CopyScriptOut(const TTemporaryFile& copy);
    void ReadScript(TTemporaryFile& copy, const std::string& script, std::future<bool>& extraction);
    void LoadLanguageFile();
    bool StartupWindowsWanted() const;
    std::future<bool> StartPayloadExtraction(IStartupWindows* logoWriter);
    void EndPayloadExtraction(std::future<bool>& extraction);
    // Why the archive library could not be loaded, as the end of a message.
    std::wstring ArchiveLibraryProblem() const;
    void PlaceInstallerPackages();
    void PreloadDialogs();
    std::vector<long long> DialogLines() const;
    void RunScript();
    void FailRun(const std::wstring& errorText);
    void CloseStartupWindows();
    void RemoveSupportDir(bool traced);
    HWND ErrorBoxOwner() const;

    const TMainBlockInput& input_;
    TStartupServices& services_;
    std::wstring exeFolder_;
    std::wstring baseName_;
    std::wstring payloadPath_;
    ScriptLists lists_;
    ListSet listSet_;
    TModule archiveLibrary_;
    DWORD archiveLibraryError_ = ERROR_SUCCESS;  // why it did not load
    bool windowsShown_ = false;
    TCompatibilityMarks compatibilityMarks_;
};

int TMainBlock::Run() {
    if (input_.Arguments.size() >= 1 && input_.Arguments[0] == kExtractionModeArgument) {
        return services_.RunExtractionMode(input_.Arguments.size() >= 2 ? input_.Arguments[1] : std::wstring());
    }
    try {
        compatibilityMarks_ = WriteCompatibilityValues(input_.ExePath);
        ReadCommandLine();
        PrepareFolders();
        AppendLogLine(L"<Kestrelforge>");
        AppendLogLine(L"    <SupportDir>");
        Engine().SupportDir = CreateSupportFolder(Startup().TempDir);
        AppendLogLine(L"    </SupportDir>");
        RunGuardedSteps();
    } catch (const EStartupExit& exit) {
        // The support folder goes on every exit; the trace keeps its open tags.
        ReportStartupError(exit.Owner(), exit.Message());
        CloseStartupWindows();
        RemoveSupportDir(false);
        WithdrawCompatibilityValues(input_.ExePath, compatibilityMarks_, false, false);
        return exit.Code();
    } catch (const EEngineError& error) {
        FailRun(error.Message());
    } catch (const std::exception& error) {
        FailRun(Utf8ToWide(error.what()));
    }
    RemoveSupportDir(true);
    WithdrawCompatibilityValues(input_.ExePath, compatibilityMarks_, Startup().ProductLeft, Startup().ProductRemoved);
    AppendLogLine(L"</Kestrelforge>");
    return Startup().SingleInstanceHeld ? 0 : Startup().ExitCode;
}

void TMainBlock::FailRun(const std::wstring& errorText) {
    ReportStartupError(nullptr, MessageText(kMsgRuntimeErrorInInstall) + errorText);
    CloseStartupWindows();
    // The pages preloaded before the error hold windows, timers and the
    // service form: they go now, while what they use is still there, and
    // not with the process's static objects in whatever order those end.
    if (services_.Preloader) services_.Preloader->FreeDialogRuntime();
    Startup().ExitCode = kExitRuntimeError;
}

void TMainBlock::PrepareFolders() {
    Engine().SupportDir.clear();
    exeFolder_ = ExtractFilePath(input_.ExePath);
    baseName_ = ExtractFileBaseName(input_.ExePath);
    Startup().TempDir = GetTempDirectory();
    ForceDirectoriesLongPath(Startup().TempDir);
    payloadPath_ = exeFolder_ + baseName_ + L".res";
}

// A run resumed after a restart gets its secret arguments sealed (its
// command line lay in the registry, where every user may read it): they
// are opened before anything reads the command line.
void TMainBlock::ReadCommandLine() {
    TStartupValues& values = Startup();
    const std::wstring written = CommandLineTail(input_.RawCommandLine);
    bool allOpened = true;
    values.CommandLineTail = OpenSealedArguments(written, allOpened);
    TCommandLineOptions options = ParseCommandLineArguments(
        values.CommandLineTail == written ? input_.Arguments : SplitCommandLine(values.CommandLineTail));
    SetSilent(options.Silent);
    values.UpdateMode = options.UpdateMode;
    values.ResumedCopy = options.ResumedCopy;
    values.GpoValue = options.GpoValue;
    values.SfxValue = options.SfxValue;
    values.PatchSourceOverride = options.PatchSource;
    CommandLineOverrides = std::move(options.Overrides);
    CommandLineOverridesEx = std::move(options.OverridesEx);
    // Each value as the masked command line cuts it, before anything is traced.
    for (const auto& [name, value] : ValueArguments(values.CommandLineTail)) SecretValues().AddCommandLineValue(value);
    // A relative trace name is fixed now: the current folder changes while
    // pages load, and the trace must not follow it.
    Trace().SetFileName(options.TraceFile.empty() ? options.TraceFile : ExpandFileName(options.TraceFile));
    if (!allOpened)
        throw EEngineError(L"The command line holds a value protected for another user, who restarted Windows "
                           L"to resume the setup: that user must run it.");
}

void TMainBlock::RunGuardedSteps() {
    TTemporaryFile copy(Startup().TempDir + ScriptCopyName());
    // Declared before the steps: however they end, the extraction has ended
    // before the support folder it writes into can go.
    std::future<bool> extraction;
    ReadScript(copy, CopyScriptOut(copy), extraction);
    EndPayloadExtraction(extraction);
    if (windowsShown_) services_.Windows->ReloadLogo(Engine().SupportDir + L"kestrelforge.png");
    PlaceInstallerPackages();
    PreloadDialogs();
    RunScript();
}

// The script is copied out to a file of the run's own in the shared
// temporary folder, which no one else may open; the run reads the script
// from the bytes it wrote, not back from that file.
std::string TMainBlock::CopyScriptOut(const TTemporaryFile& copy) {
    AppendLogLine(L"    <StubSize>");
    if (GetFileSize64(input_.ExePath) == input_.StubSize) {
        throw EStartupExit(kExitNoScript, L"For internal use only", nullptr);
    }
    AppendLogLine(L"    </StubSize>");
    AppendLogLine(L"    <StubData>");
    std::string script = ReadAppendedScript(input_.ExePath, input_.StubSize);
    WritePrivateFile(copy.Path(), script);
    AppendLogLine(L"    </StubData>");
    return script;
}

// The payload is extracted on a second thread while the start-up window is
// shown and painted. It starts once the window is made: a thread started
// earlier slowed the making of the window (the common controls library's
// load among it) by more than it gained. The thread writes the window's
// logo into the support folder before the payload, so that a logo of the
// payload still replaces it.
void TMainBlock::ReadScript(TTemporaryFile& copy, const std::string& script, std::future<bool>& extraction) {
    AppendLogLine(L"    <GlobalLists>");
    ParseCompiledScript(script, lists_, Engine().Script);
    SetLanguageChoice(ExpandBuildConstants(L"#LOCALIZATION_PRECEDENCE#"), Engine().Script.DefaultLanguage);
    Startup().LoaderCloaked = SameText(ExpandBuildConstants(L"#CLOAK_DIALOG_LOADER#"), L"TRUE");
    LoadLanguageFile();
    if (!Startup().LoaderCloaked) AppendLogLine(L"  <SetupSplash>");
    const bool showWindows = StartupWindowsWanted();
    if (showWindows) services_.Windows->Prepare(exeFolder_, Engine().SupportDir);
    extraction = StartPayloadExtraction(showWindows ? services_.Windows : nullptr);
    if (showWindows) {
        services_.Windows->Show(exeFolder_, Engine().SupportDir);
        windowsShown_ = true;
    }
    listSet_ = {&lists_.ParameterStore};
    copy.Delete();
    AppendLogLine(L"    </GlobalLists>");
}

// The engine's language file rides at the end of the archive library. The
// library stays loaded for the payload's extraction, which would otherwise
// load it a second time.
void TMainBlock::LoadLanguageFile() {
    const std::wstring library = exeFolder_ + L"zov.lib";
    archiveLibrary_.Reset(LoadLibraryAtPath(library));
    if (!archiveLibrary_) {
        archiveLibraryError_ = GetLastError();
        return;  // the payload extraction reports the missing library
    }
    // Written into the support folder, not the shared temporary folder: a
    // file of that fixed name there could be another run's or anyone's.
    TTemporaryFile languageFile(Engine().SupportDir + L"lang.loc");
    if (CopyFileTail(library, languageFile.Path(), archiveLibrary_.Get(), 0)) LoadMessageTable(languageFile.Path());
}

bool TMainBlock::StartupWindowsWanted() const {
    return !Startup().LoaderCloaked && !IsSilent() && !Startup().UpdateMode && services_.Windows;
}

// True when the payload was extracted; a missing payload is not tried and
// its future is left empty.
std::future<bool> TMainBlock::StartPayloadExtraction(IStartupWindows* logoWriter) {
    if (!IsExistingFile(payloadPath_)) return {};
    return std::async(std::launch::async, [this, folder = Engine().SupportDir, logoWriter] {
        if (logoWriter) logoWriter->WriteLogo(folder);
        std::wstring errorText;
        return services_.ExtractPayload(payloadPath_, folder, errorText);
    });
}

void TMainBlock::EndPayloadExtraction(std::future<bool>& extraction) {
    AppendLogLine(L"    <ExtractArchive>");
    if (!extraction.valid()) {
        // Which file and where: the one thing the user can mend.
        throw EStartupExit(kExitNoPayload,
                           MessageText(kMsgSetupResourceNotFound) + L": the payload archive " +
                               ExtractFileName(payloadPath_) + L" is missing beside the setup (" + exeFolder_ + L")",
                           ErrorBoxOwner());
    }
    if (!extraction.get()) {
        std::wstring text = MessageText(kMsgSetupResourceDecompressionFailure);
        // Without its library no archive can be read: that, not the payload, is what to mend.
        if (!archiveLibrary_) text += ArchiveLibraryProblem();
        throw EStartupExit(kExitPayloadFailed, text, ErrorBoxOwner());
    }
    AppendLogLine(L"    </ExtractArchive>");
}

void TMainBlock::PlaceInstallerPackages() {
    AppendLogLine(L"    <ResourcePath>");
    for (const wchar_t* extension : {L".msi", L".msp"}) {
        const std::wstring source = exeFolder_ + baseName_ + extension;
        const std::wstring target = Engine().SupportDir + baseName_ + extension;
        // A package the setup does not carry is no error.
        if (CopyFileW(source.c_str(), target.c_str(), FALSE)) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    AppendLogLine(L"    </ResourcePath>");
    Startup().DataDir = exeFolder_ + L"data\\";
    Startup().SourceDataDir = Startup().DataDir;
}

std::wstring TMainBlock::ArchiveLibraryProblem() const {
    if (!IsExistingFile(exeFolder_ + L"zov.lib"))
        return L": the archive library zov.lib is missing beside the setup (" + exeFolder_ + L")";
    return L": the archive library zov.lib beside the setup cannot be loaded (" +
           SystemErrorText(archiveLibraryError_) + L")";
}

std::vector<long long> TMainBlock::DialogLines() const {
    std::vector<long long> lines;
    for (size_t i = 0; i < lists_.CommandNames.Count(); ++i) {
        if (lists_.CommandNames.At(i) == L"Display Dialog" && lists_.LineFlags.At(i) != L"C") lines.push_back(i);
    }
    return lines;
}

void TMainBlock::PreloadDialogs() {
    AppendLogLine(L"    <Dialogs>");
    std::vector<long long> lines = DialogLines();
    if (windowsShown_) services_.Windows->SetProgressRange(static_cast<int>(lines.size()));
    if (!lines.empty() && !services_.Preloader) throw EEngineError(L"This engine has no dialog page runtime");
    if (services_.Preloader) services_.Preloader->InitDialogRuntime(Engine().SupportDir);
    for (long long line : lines) {
        std::wstring name = LookupScriptParameter(listSet_, lists_.ParameterKeys.At(line), 1);
        services_.Preloader->RegisterDialogPage(IntToText(line), GetDialogFormPath(name));
        if (windowsShown_) services_.Windows->StepProgress();
    }
    AppendLogLine(L"    </Dialogs>");
    CloseStartupWindows();
    if (!Startup().LoaderCloaked) AppendLogLine(L"  </SetupSplash>");
}

void TMainBlock::RunScript() {
    AppendLogLine(L"  <RunScript>");
    if (services_.Runner) {
        services_.Runner->RunSetupScript(lists_, listSet_, Engine().SupportDir + baseName_ + L".msi");
    } else if (!lists_.CommandNames.Empty()) {
        throw EEngineError(L"This engine has no script interpreter");
    }
    AppendLogLine(L"  </RunScript>");
    AppendLogLine(L"  <Free>");
    listSet_.clear();
    lists_ = ScriptLists();
    AppendLogLine(L"  </Free>");
}

void TMainBlock::CloseStartupWindows() {
    if (windowsShown_) services_.Windows->Close();
    windowsShown_ = false;
}

void TMainBlock::RemoveSupportDir(bool traced) {
    if (traced) AppendLogLine(L"  <CachedSupportDir>");
    RemoveSupportFolder(Engine().SupportDir);
    if (traced) AppendLogLine(L"  </CachedSupportDir>");
}

HWND TMainBlock::ErrorBoxOwner() const {
    return windowsShown_ && !Startup().LoaderCloaked ? services_.Windows->Window() : nullptr;
}

}  // namespace

int RunMainBlock(const TMainBlockInput& input, TStartupServices& services) {
    TMainBlock block(input, services);
    return block.Run();
}

}  // namespace kf
