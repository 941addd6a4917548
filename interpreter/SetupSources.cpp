#include "interpreter/SetupSources.h"

#include "engine/core/MessageTable.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/StartupValues.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FolderBrowse.h"
#include "engine/platform/ThreadProgress.h"

namespace kf {

std::wstring SourcesIn(const TScriptRun& run, const std::wstring& chosen) {
    std::wstring folder = AddTrailingBackslash(chosen);
    if (FileExistsLongPath(folder + run.SetupSourceMarker)) return folder;
    if (FileExistsLongPath(folder + L"data\\" + run.SetupSourceMarker)) return folder + L"data\\";
    return {};
}

bool LocateSetupSources(const TScriptRun& run) {
    if (IsSilent()) return false;
    for (;;) {
        std::wstring chosen;
        SetProgressMode(true, false, false);
        bool picked = BrowseForFolder(MessageText(kMsgLocateOriginalSources), L"", chosen, run.ModelessPageWindow);
        SetProgressMode(false, false, false);
        if (!picked) return false;
        std::wstring sources = SourcesIn(run, chosen);
        if (sources.empty()) continue;
        Startup().DataDir = sources;
        return true;
    }
}

}  // namespace kf
