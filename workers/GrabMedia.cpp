#include "workers/GrabMedia.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/DownloadBounds.h"
#include "workers/GuardedCall.h"
#include "workers/PluginRunner.h"
#include "workers/UrlMoniker.h"
#include "workers/WorkerSlots.h"

#include <optional>
#include <utility>

namespace kf {

TGrabMediaInputs GrabMediaInputs;
TGrabMediaOutcome GrabMediaOutcome;

namespace {

// The running download's caption; one download runs at a time.
std::wstring grabCaption;
// The running plug-in call's whole time, which its progress calls are
// answered against: a plug-in that asks runs no longer than a download
// may (one that follows its mirror's redirects for ever among them).
std::optional<TElapsedBound> pluginTime;
bool pluginOverTime = false;

bool CancelAsked() { return GetScriptVariable(L"VRYN_thCancelled") == L"TRUE"; }

// Whether the plug-in may go on: no cancel, and time left.
bool PluginMayGoOn() {
    if (pluginTime && pluginTime->Passed()) pluginOverTime = true;
    return !pluginOverTime && !CancelAsked();
}

bool DownloadProgress(int32_t percent, const std::wstring& text) {
    ReportThreadProgress(grabCaption + L"\r" + text, percent, 100, 0);
    return !CancelAsked();
}

unsigned char __stdcall PluginDownloadProgress(int32_t percent, const wchar_t* text) {
    try {
        if (text && std::wstring_view(text) == kProgressFromVariables) {
            // What the setup shows stays; only the position moves.
            long long minimum = 0, maximum = 100;
            TryTextToInt(GetScriptVariable(L"VRYN_thMin"), minimum);
            TryTextToInt(GetScriptVariable(L"VRYN_thMax"), maximum);
            ReportThreadProgress(GetScriptVariable(L"VRYN_thProgressText"), percent, maximum, minimum);
        } else {
            ReportThreadProgress(grabCaption + L"\r" + (text ? text : L""), percent, 100, 0);
        }
        return PluginMayGoOn();
    } catch (const std::exception&) {
        return false;  // no exception goes back into the plug-in
    }
}

}  // namespace

bool IsLoadableDownloadPlugin(const std::wstring& path) {
    const std::wstring support = Engine().SupportDir;
    return !support.empty() && !ExtractFileDrive(path).empty() && SameText(ExtractFilePath(path), support) &&
           IsExistingFile(path);
}

TGrabMedia::TGrabMedia() : TWorkerThread(GrabMediaWorker, GrabMediaInputs.NotifyWindow), inputs_(GrabMediaInputs) {
    grabCaption = inputs_.Caption;
}

void TGrabMedia::Execute() {
    if (inputs_.TargetFile.empty()) return;
    ForceDirectoriesLongPath(ExtractFilePath(inputs_.TargetFile));
    CreateWebForm();
    SetDownloadNotifyWindow(inputs_.NotifyWindow);
    TLoadedLibrary library;
    TRunTimeDownload plugin = nullptr;
    if (!inputs_.PluginPath.empty()) {
        if (IsLoadableDownloadPlugin(inputs_.PluginPath)) library = LoadPluginLibrary(inputs_.PluginPath);
        if (library)
            plugin = reinterpret_cast<TRunTimeDownload>(
                reinterpret_cast<void*>(GetProcAddress(library.get(), "RunTimeDownloadW")));
        if (!plugin) AppendLogLine(L"      Download plug-in not used: " + inputs_.PluginPath);
    }
    outcome_.Succeeded = FetchFromMirrors(plugin) || (plugin && FetchFromMirrors(nullptr));
    library.reset();
    FreeWebForm();
}

bool TGrabMedia::FetchFromMirrors(TRunTimeDownload plugin) {
    for (const std::wstring& url : inputs_.MirrorUrls) {
        if (Terminated()) return false;
        // The credentials of an address of any scheme, which the failure
        // names: an ftp address keeps them for the moniker.
        SecretValues().AddAddressCredentials(url);
        std::wstring reason;
        if (Fetch(url, plugin, reason) && Authentic(reason)) return true;
        if (!outcome_.Failures.empty()) outcome_.Failures += L"; ";
        outcome_.Failures += SecretValues().Masked(StripUrlCredentials(Trim(url)).Address) + L" (" + reason + L")";
    }
    return false;
}

// One mirror: through the plug-in, or the engine's own download.
bool TGrabMedia::Fetch(const std::wstring& url, TRunTimeDownload plugin, std::wstring& reason) {
    if (plugin) {
        int32_t result = -1;
        const TProxySettings& proxy = inputs_.Proxy;
        pluginTime.emplace(DownloadLimits().Seconds);
        pluginOverTime = false;
        const bool answered = CallGuarded([&] {
            result = plugin(inputs_.NotifyWindow, url.c_str(), inputs_.TargetFile.c_str(), proxy.Server.c_str(),
                            proxy.Port.c_str(), proxy.User.c_str(), proxy.Password.c_str(),
                            inputs_.PluginExtra.c_str(), inputs_.Resume ? 1 : 0, PluginDownloadProgress);
        });
        pluginTime.reset();
        if (!answered) reason = L"the download plug-in ended in an exception it did not handle";
        else if (result == 0) reason.clear();
        else if (pluginOverTime) reason = TimeLimitFailure(DownloadLimits().Seconds);
        else reason = L"the download plug-in answered " + IntToText(result);
        return answered && result == 0;
    }
    try {
        const bool fetched =
            DownloadUrlToFile(url, inputs_.TargetFile, inputs_.Proxy, inputs_.Resume, DownloadProgress);
        reason = fetched ? LastDownloadDoubt() : LastDownloadFailure();
        return fetched;
    } catch (const std::exception& error) {
        reason = Utf8ToWide(error.what());
        return false;
    }
}

bool TGrabMedia::Authentic(std::wstring& reason) const {
    const std::wstring doubt = std::exchange(reason, {});
    if (CheckMediaFile(inputs_.TargetFile, inputs_.Expected, reason)) return true;
    // A body the system could not show whole may have been cut: that is
    // the likelier cause, not a forged file.
    if (!doubt.empty()) reason += L"; " + doubt;
    AppendLogLine(L"      Downloaded block refused, " + reason + L": " + inputs_.TargetFile);
    reason = L"refused, " + reason;
    return false;
}

}  // namespace kf
