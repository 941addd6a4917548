#include "interpreter/SetupSources.h"

#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/ThreadProgress.h"
#include "engine/records/FolderTrust.h"
#include "interpreter/RunEnvironment.h"

namespace kf {

namespace {

bool UseSources(const std::wstring& sources) {
    if (sources.empty()) return false;
    Startup().DataDir = sources;
    return true;
}

// Why the sources in Folder are not read, for the user; empty when they may be.
std::wstring RefusalOf(const std::wstring& folder, DWORD error) {
    if (error == ERROR_SUCCESS) return {};
    return L"the sources in " + folder + L" were not read, others could change them (" + SystemErrorText(error) + L")";
}

// Why the sources the search last found were not read, for the prompt and
// the error of a run that gives up on them; empty when none were refused.
std::wstring lastRefusal;

// The sources in Chosen when the run may read them.
std::wstring TrustedSourcesIn(const TScriptRun& run, const std::wstring& chosen) {
    const std::wstring sources = SourcesIn(run, chosen);
    if (sources.empty()) return {};
    lastRefusal = RefusalOf(sources, CheckSourceFolder(sources));
    return lastRefusal.empty() ? sources : L"";
}

// What to pick, after the message table's request: where the setup ran
// from when the product was installed, which the marker's folder shows; and
// why the sources last found were not read.
std::wstring SourcesPrompt(const TScriptRun& run) {
    std::wstring text = MessageText(kMsgLocateOriginalSources) + L": the folder " +
                        ExtractFileName(ExecutablePath()) +
                        L" ran from when the product was installed, which holds its \"data\" folder (with the file " +
                        run.SetupSourceMarker + L")";
    return lastRefusal.empty() ? text : text + L"; " + lastRefusal;
}

}  // namespace

std::wstring SourcesIn(const TScriptRun& run, const std::wstring& chosen) {
    std::wstring folder = AddTrailingBackslash(chosen);
    if (FileExistsLongPath(folder + run.SetupSourceMarker)) return folder;
    if (FileExistsLongPath(folder + L"data\\" + run.SetupSourceMarker)) return folder + L"data\\";
    return {};
}

bool LocateSetupSources(const TScriptRun& run) {
    // The cached setup runs from the product cache, which holds no sources:
    // they are where the install ran from while they stay there, and an
    // elevated run reads them only while nobody else could change them.
    const std::wstring& installed = Startup().InstalledDataDir;
    lastRefusal.clear();
    if (!installed.empty() && UseSources(TrustedSourcesIn(run, installed))) return true;
    if (IsSilent()) return false;
    for (;;) {
        std::wstring chosen;
        SetProgressMode(true, false, false);
        bool picked = BrowseForFolder(SourcesPrompt(run), L"", chosen, run.ModelessPageWindow);
        SetProgressMode(false, false, false);
        if (!picked) return false;
        if (UseSources(TrustedSourcesIn(run, chosen))) return true;
    }
}

std::wstring SourcesLookedFor(const TScriptRun& run) {
    std::wstring text = L"The file " + run.SetupSourceMarker + L" that marks them was looked for in " + Startup().DataDir;
    const std::wstring& installed = Startup().InstalledDataDir;
    if (!installed.empty()) text += L" and in " + installed + L", where the install ran from";
    return lastRefusal.empty() ? text : text + L"; " + lastRefusal;
}

}  // namespace kf
