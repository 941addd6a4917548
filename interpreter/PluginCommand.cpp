#include "interpreter/PluginCommand.h"

#include "engine/core/EngineError.h"
#include "engine/core/EngineValues.h"
#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SetupValuePairs.h"
#include "engine/core/StartupValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/EntrySecurity.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Platform.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/platform/Wow64.h"
#include "engine/records/FolderTrust.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/SetupSources.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/LibraryImports.h"
#include "workers/PluginThread.h"

#include <set>

namespace kf {

namespace {

constexpr wchar_t kMissingLibraryText[] =
    L"Unable to load plug-in library. Please rebuild your project and make sure all required plug-ins are "
    L"installed.\r\rAction skipped";

struct TPluginLibrary {
    std::wstring Path;
    // Downloaded or picked by the user: its signature is checked.
    bool FromOutside = false;
};

void ShowError(const TScriptRun& run, const std::wstring& text, bool errorMode) {
    SetProgressMode(true, errorMode, false);
    InterpreterServices().Host->ShowMessageBox(run.ModelessPageWindow, text, GetWizardTitle(), MB_ICONERROR | MB_OK);
    SetProgressMode(false, false, false);
}

// The folder of the installed product's uninstall program.
std::wstring InstalledProductFolder() {
    std::wstring folder = ExtractFilePath(InstalledUninstallProgram());
    return folder.empty() ? folder : AddTrailingBackslash(folder);
}

// A patch build finds the media of the product it patches: the "/p=" folder,
// else the installed product's folder; the data folder when it holds the
// setup sources. A folder that fails CheckSourceFolder is not taken: the
// library is then looked for as one missing from the media.
void UsePatchSourceFolder(const TScriptRun& run) {
    if (FileExistsLongPath(Startup().DataDir + run.SetupSourceMarker)) return;
    std::wstring folder = InstalledProductFolder();
    if (!Startup().PatchSourceOverride.empty()) folder = AddTrailingBackslash(Startup().PatchSourceOverride);
    if (!folder.empty() && CheckSourceFolder(folder) != ERROR_SUCCESS) return;
    Startup().DataDir = folder;
}

TPluginLibrary LocateBlockLibrary(const TScriptRun& run, const std::wstring& block, const std::wstring& name) {
    auto inMedia = [&] { return Startup().DataDir + block + name; };
    // The block of a web build was downloaded into the media folder.
    if (Engine().Script.BuildMode == kWebBuild) return {inMedia(), true};
    if (Engine().Script.BuildMode == kPatchBuild && !FileExistsLongPath(inMedia())) UsePatchSourceFolder(run);
    if (FileExistsLongPath(inMedia())) return {inMedia(), false};
    // A package extracted on demand brings the library or nothing: nobody is asked.
    if (IsDeferredExtraction()) {
        if (RunDeferredExtraction(false, true)) return {inMedia(), false};
    } else if (LocateSetupSources(run)) {
        return {inMedia(), true};
    }
    if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) throw EEngineError(MessageText(kMsgOriginalSourcesNotFound));
    return {inMedia(), false};
}

TPluginLibrary LocatePluginLibrary(const TScriptRun& run) {
    const std::wstring& block = run.Lists->WebMediaBlocks.At(run.ProgramCounter - 1);
    // Only the file name counts for a library of the support folder.
    if (block.empty()) return {Engine().SupportDir + ExtractFileName(Param(run, 2)), false};
    return LocateBlockLibrary(run, block, Param(run, 2));
}

// What runs of a library from outside is what was checked: the library
// and each library beside it that it imports, directly or not, are held
// open without write or delete sharing from before their check until the
// plug-in has run, and checks and loads go by the name the open reached.
// That name passes through no link, and no folder on it can be renamed
// while a file in it is open, so it names the held file until then. The
// loader then takes their imports only from the system folder and from
// these libraries (TPluginCall::Confined).
class TOutsideLibraryCheck {
public:
    explicit TOutsideLibraryCheck(std::wstring signer) : signer_(std::move(signer)) {}

    // The name the open of Path reached, with the checked libraries beside
    // it that it imports before it in Imports; empty when it or one of
    // them fails its check.
    std::wstring Check(const std::wstring& path, std::vector<std::wstring>& imports) {
        const std::wstring reached = HoldChecked(path);
        seen_.insert(UpperCase(ExtractFileName(reached)));
        if (reached.empty() || !CheckImportsBeside(reached, imports)) return {};
        return reached;
    }

    std::vector<UniqueHandle> Held;

private:
    static constexpr size_t kMaxLibraries = 64;

    std::wstring HoldChecked(const std::wstring& path) {
        UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        const std::wstring reached = file ? WithoutExtendedPrefix(FinalPathOf(file.Get())) : std::wstring();
        if (reached.empty() || !(signer_.empty() || InterpreterServices().Plugins->IsSignedBy(reached, signer_))) {
            AppendLogLine({L"      Plug-in library not signed by the expected signer: ", path});
            return {};
        }
        Held.push_back(std::move(file));
        return reached;
    }

    // The imports the system folder lacks and the library's folder holds,
    // each checked with its own such imports before it. A file that is no
    // library gives none: the loader refuses it anyway.
    bool CheckImportsBeside(const std::wstring& library, std::vector<std::wstring>& imports) {
        const std::wstring folder = ExtractFilePath(library);
        const auto names = ReadImportedLibraries(Held.back().Get());  // the library's, held last
        for (const std::wstring& name : names.value_or(std::vector<std::wstring>())) {
            const std::wstring beside = folder + name;
            if (name.find_first_of(L"\\/:") != std::wstring::npos || FileExistsLongPath(SystemFolder() + name) ||
                !FileExistsLongPath(beside) || !seen_.insert(UpperCase(name)).second)
                continue;
            if (seen_.size() > kMaxLibraries) return false;
            const std::wstring reached = HoldChecked(beside);
            if (reached.empty() || !CheckImportsBeside(reached, imports)) return false;
            imports.push_back(reached);
        }
        return true;
    }

    std::wstring signer_;
    std::set<std::wstring> seen_;
};

bool MayLoad(const TPluginLibrary& library, TOutsideLibraryCheck& check, TPluginCall& call) {
    if (!library.FromOutside) return true;
    const std::wstring reached = check.Check(library.Path, call.CheckedImports);
    if (reached.empty()) return false;
    call.Library = reached;
    call.Confined = true;
    return true;
}

// WOW64 redirection off and the setup's registry view while a plug-in runs;
// the engine's Windows Installer plug-in chooses for itself from Windows 7 on.
class TPluginViewFrame {
public:
    explicit TPluginViewFrame(const std::wstring& library)
        : active_(!(SameText(ExtractFileName(library), kMsiExecutionPlugin) && IsWindows7OrLater())) {
        if (!active_) return;
        DisableWow64Redirection(false);
        ApplyRegistryView();
    }
    ~TPluginViewFrame() {
        if (!active_) return;
        UseRegistryView32();
        RevertWow64Redirection(false);
    }
    TPluginViewFrame(const TPluginViewFrame&) = delete;
    TPluginViewFrame& operator=(const TPluginViewFrame&) = delete;

private:
    bool active_;
};

// Runs the library; false when a cancel ended the run.
bool RunLibrary(TScriptRun& run, const TPluginCall& call, std::wstring& result) {
    TPluginViewFrame view(call.Library);
    result = InterpreterServices().Plugins->RunPlugin(call);
    return EndCommandWait(run, L"Cancel at Plug-In Time");
}

}  // namespace

void RunPluginCommand(TScriptRun& run) {
    if (!AcquireLineWebMedia(run)) return;
    const TPluginLibrary library = LocatePluginLibrary(run);
    if (!FileExistsLongPath(library.Path)) {
        if (!IsSilent()) ShowError(run, kMissingLibraryText, false);
        return;
    }
    TOutsideLibraryCheck check(ExpectedMediaSigner());
    TPluginCall call;
    call.Library = library.Path;
    call.Variables = ExportVariablesCommaText();
    call.Parameters = Param(run, 1);
    call.Window = run.ModelessPageWindow;
    std::wstring result;
    if (MayLoad(library, check, call) && !RunLibrary(run, call, result)) return;
    if (!result.empty()) {
        ImportVariablesCommaText(result);
    } else if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) {
        throw EEngineError(MessageText(kMsgGeneralSetupFailure));
    }
}

}  // namespace kf
