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
#include "interpreter/CommandParams.h"
#include "interpreter/CommandWait.h"
#include "interpreter/DeferredExtraction.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/SetupSources.h"
#include "interpreter/WebMediaAcquisition.h"
#include "workers/PluginThread.h"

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
// setup sources.
void UsePatchSourceFolder(const TScriptRun& run) {
    std::wstring folder = InstalledProductFolder();
    if (!Startup().PatchSourceOverride.empty()) folder = AddTrailingBackslash(Startup().PatchSourceOverride);
    if (FileExistsLongPath(Startup().DataDir + run.SetupSourceMarker)) folder = Startup().DataDir;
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

// A library from outside runs only with the signer the build names, and
// what runs is what was checked: the library is held open without write or
// delete sharing from before the check until the plug-in has run, and both
// the check and the load go by the name the open reached. That name passes
// through no link, and no folder on it can be renamed while a file in it
// is open, so it names the held file until then.
bool MayLoad(TPluginLibrary& library, UniqueHandle& held) {
    if (!library.FromOutside) return true;
    std::wstring signer = ExpectedMediaSigner();
    if (signer.empty()) return true;
    held.Reset(CreateFileW(library.Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    const std::wstring reached = held ? WithoutExtendedPrefix(FinalPathOf(held.Get())) : std::wstring();
    if (!reached.empty() && InterpreterServices().Plugins->IsSignedBy(reached, signer)) {
        library.Path = reached;
        return true;
    }
    AppendLogLine(L"      Plug-in library not signed by the expected signer: " + library.Path);
    return false;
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
    TPluginLibrary library = LocatePluginLibrary(run);
    if (!FileExistsLongPath(library.Path)) {
        if (!IsSilent()) ShowError(run, kMissingLibraryText, false);
        return;
    }
    UniqueHandle held;
    std::wstring result;
    if (MayLoad(library, held)) {
        TPluginCall call{library.Path, ExportVariablesCommaText(), Param(run, 1), run.ModelessPageWindow};
        if (!RunLibrary(run, call, result)) return;
    }
    if (!result.empty()) {
        ImportVariablesCommaText(result);
    } else if (IsTrueText(GetScriptVariable(L"ABORTONERROR"))) {
        throw EEngineError(MessageText(kMsgGeneralSetupFailure));
    }
}

}  // namespace kf
