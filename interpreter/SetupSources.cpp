#include "interpreter/SetupSources.h"

#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/ThreadProgress.h"
#include "interpreter/RunEnvironment.h"

namespace kf {

namespace {

bool UseSources(const std::wstring& sources) {
    if (sources.empty()) return false;
    Startup().DataDir = sources;
    return true;
}

// What to pick, after the message table's request: where the setup ran
// from when the product was installed, which the marker's folder shows.
std::wstring SourcesPrompt(const TScriptRun& run) {
    return MessageText(kMsgLocateOriginalSources) + L": the folder " + ExtractFileName(ExecutablePath()) +
           L" ran from when the product was installed, which holds its \"data\" folder (with the file " +
           run.SetupSourceMarker + L")";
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
    // they are where the install ran from while they stay there.
    const std::wstring& installed = Startup().InstalledDataDir;
    if (!installed.empty() && UseSources(SourcesIn(run, installed))) return true;
    if (IsSilent()) return false;
    for (;;) {
        std::wstring chosen;
        SetProgressMode(true, false, false);
        bool picked = BrowseForFolder(SourcesPrompt(run), L"", chosen, run.ModelessPageWindow);
        SetProgressMode(false, false, false);
        if (!picked) return false;
        if (UseSources(SourcesIn(run, chosen))) return true;
    }
}

std::wstring SourcesLookedFor(const TScriptRun& run) {
    std::wstring text = L"The file " + run.SetupSourceMarker + L" that marks them was looked for in " + Startup().DataDir;
    const std::wstring& installed = Startup().InstalledDataDir;
    if (!installed.empty()) text += L" and in " + installed + L", where the install ran from";
    return text;
}

}  // namespace kf
