#include "workers/GrabMedia.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/SecretValues.h"
#include "engine/core/Text.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/SharedCallThread.h"
#include "engine/platform/SystemError.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/DownloadBounds.h"
#include "workers/GuardedCall.h"
#include "workers/PluginRunner.h"
#include "workers/UrlMoniker.h"
#include "workers/WorkerSlots.h"

#include <atomic>
#include <memory>
#include <utility>

namespace kf {

TGrabMediaInputs GrabMediaInputs;
TGrabMediaOutcome GrabMediaOutcome;

namespace {

// The running download's caption; one download runs at a time.
std::wstring grabCaption;

bool CancelAsked() { return GetScriptVariable(L"VRYN_thCancelled") == L"TRUE"; }

// A plug-in call on a thread of its own, watched from the download's
// thread: a plug-in that never asks whether to go on and never returns
// (one that follows its mirror's redirects for ever) cannot hold the
// download past its bounds. It keeps a reference of its own to the
// library, which stays loaded while a call given up still runs in it.
struct TPluginCall {
    TRunTimeDownload Entry = nullptr;
    HMODULE Library = nullptr;
    HWND NotifyWindow = nullptr;
    std::wstring Url, TargetFile, Extra, Caption;
    TProxySettings Proxy;
    bool Resume = false;
    UniqueHandle Ended{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> Stop{false};  // answered to its progress calls
    // Set before Ended.
    int32_t Result = -1;
    bool Answered = false;
};

// The call the running thread makes, for its progress calls.
thread_local const TPluginCall* currentPluginCall = nullptr;

// Whether the plug-in may go on: no cancel, and no stop of its watcher.
bool PluginMayGoOn() { return !currentPluginCall->Stop && !CancelAsked(); }

bool DownloadProgress(int32_t percent, const std::wstring& text) {
    ReportThreadProgress(grabCaption + L"\r" + text, percent, 100, 0);
    return !CancelAsked();
}

unsigned char __stdcall PluginDownloadProgress(int32_t percent, const wchar_t* text) {
    if (!currentPluginCall) return false;  // not from the thread that called the plug-in
    try {
        if (text && std::wstring_view(text) == kProgressFromVariables) {
            // What the setup shows stays; only the position moves.
            long long minimum = 0, maximum = 100;
            TryTextToInt(GetScriptVariable(L"VRYN_thMin"), minimum);
            TryTextToInt(GetScriptVariable(L"VRYN_thMax"), maximum);
            ReportThreadProgress(GetScriptVariable(L"VRYN_thProgressText"), percent, maximum, minimum);
        } else {
            ReportThreadProgress(currentPluginCall->Caption + L"\r" + (text ? text : L""), percent, 100, 0);
        }
        return PluginMayGoOn();
    } catch (const std::exception&) {
        return false;  // no exception goes back into the plug-in
    }
}

void RunPluginCall(TPluginCall& call) {
    currentPluginCall = &call;
    call.Answered = CallGuarded([&] {
        call.Result = call.Entry(call.NotifyWindow, call.Url.c_str(), call.TargetFile.c_str(), call.Proxy.Server.c_str(),
                                 call.Proxy.Port.c_str(), call.Proxy.User.c_str(), call.Proxy.Password.c_str(),
                                 call.Extra.c_str(), call.Resume ? 1 : 0, PluginDownloadProgress);
    });
    SetEvent(call.Ended.Get());
    FreeLibrary(call.Library);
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
        if (!plugin) AppendLogLine({L"      Download plug-in not used: ", inputs_.PluginPath});
    }
    outcome_.Succeeded = FetchFromMirrors(plugin) || (plugin && !leftCallRunning_ && FetchFromMirrors(nullptr));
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
        const std::wstring failure = SecretValues().Masked(StripUrlCredentials(Trim(url)).Address) + L" (" + reason + L")";
        outcome_.Failures += failure;
        if (leftCallRunning_) {
            AppendLogLine({L"      Download plug-in given up: ", failure});
            return false;
        }
    }
    return false;
}

// One mirror: through the plug-in, or the engine's own download.
bool TGrabMedia::Fetch(const std::wstring& url, TRunTimeDownload plugin, std::wstring& reason) {
    if (plugin) return CallPlugin(url, plugin, reason);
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

// A stop (a cancel, or the whole download's time run out) is answered to
// the plug-in's progress calls; a call that has not returned a moment
// later is given up, and the download with it: the target file stays the
// plug-in's.
bool TGrabMedia::CallPlugin(const std::wstring& url, TRunTimeDownload plugin, std::wstring& reason) {
    auto call = std::make_shared<TPluginCall>();
    if (!call->Ended) throw EOSError(GetLastError());
    call->Entry = plugin;
    call->NotifyWindow = inputs_.NotifyWindow;
    call->Url = url;
    call->TargetFile = inputs_.TargetFile;
    call->Extra = inputs_.PluginExtra;
    call->Caption = inputs_.Caption;
    call->Proxy = inputs_.Proxy;
    call->Resume = inputs_.Resume;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(plugin),
                            &call->Library))
        throw EOSError(GetLastError());
    try {
        StartSharedCall<TPluginCall, RunPluginCall>(call);
    } catch (...) {
        FreeLibrary(call->Library);
        throw;
    }
    const uint32_t limit = DownloadLimits().Seconds;
    const TElapsedBound whole(limit);
    std::wstring stop;  // why the call was asked to stop
    ULONGLONG askedAt = 0;
    while (WaitForSingleObject(call->Ended.Get(), kBoundsAskInterval) != WAIT_OBJECT_0) {
        if (stop.empty()) {
            if (whole.Passed()) stop = TimeLimitFailure(limit);
            else if (Terminated() || CancelAsked()) stop = L"the download was stopped";
            call->Stop = !stop.empty();
            askedAt = GetTickCount64();
        } else if (GetTickCount64() - askedAt >= kStopGrace) {
            leftCallRunning_ = true;
            reason = stop + L", and the download plug-in, asked to stop, did not return";
            return false;
        }
    }
    if (!call->Answered) reason = L"the download plug-in ended in an exception it did not handle";
    else if (call->Result == 0) reason.clear();
    else if (!stop.empty()) reason = stop;
    else reason = L"the download plug-in answered " + IntToText(call->Result);
    return call->Answered && call->Result == 0;
}

bool TGrabMedia::Authentic(std::wstring& reason) const {
    const std::wstring doubt = std::exchange(reason, {});
    if (CheckMediaFile(inputs_.TargetFile, inputs_.Expected, reason)) return true;
    // A body the system could not show whole may have been cut: that is
    // the likelier cause, not a forged file.
    if (!doubt.empty()) reason += L"; " + doubt;
    AppendLogLine({L"      Downloaded block refused, ", reason, L": ", inputs_.TargetFile});
    reason = L"refused, " + reason;
    return false;
}

}  // namespace kf
