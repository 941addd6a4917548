// Web media: "Web Media Block" declares the block that the following
// install lines belong to (nothing is fetched here); "Use Download Engine"
// names a download plug-in.
#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/SetupValuePairs.h"
#include "engine/core/TextLines.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/RunEnvironment.h"
#include "interpreter/WebMediaAcquisition.h"

namespace kf {

namespace {

// The folder the block archives are taken from: the data folder.
std::wstring MediaFolder() {
    std::wstring folder = GetScriptVariable(L"DATADIR");
    return folder.empty() ? ExtractFilePath(ExecutablePath()) + L"data\\" : AddTrailingBackslash(folder);
}

void WebMediaBlock(TScriptRun& run) {
    const std::wstring name = Param(run, 1);
    run.WebMedia.MirrorUrls = SplitLines(ParamText(run, 2));
    for (const std::wstring& address : run.WebMedia.MirrorUrls) SecretValues().AddAddressCredentials(address);
    run.WebMedia.ArchivePath = MediaFolder() + name + kBlockArchiveExtension;
    std::wstring stored = LookupPairValue(name);
    if (stored.empty()) stored = LookupPairValue(L"offline");
    run.WebMedia.ArchivePassword = Secret(DescrambleHexText(stored));
}

void UseDownloadEngine(TScriptRun& run) {
    if (Param(run, 1).empty()) {
        run.Download.DownloadEngineParameter.clear();
        return;
    }
    // The plug-in is loaded: from the engine's own support folder, by its
    // file name alone.
    run.Download.DownloadEnginePath = Engine().SupportDir + ExtractFileName(ParamPath(run, 3));
    run.Download.DownloadEngineParameter = ParamPath(run, 2);
}

constexpr TCommandEntry kWebMediaCommands[] = {
    {L"Web Media Block", WebMediaBlock},
    {L"Use Download Engine", UseDownloadEngine},
};

}  // namespace

std::span<const TCommandEntry> WebMediaCommands() { return kWebMediaCommands; }

}  // namespace kf
