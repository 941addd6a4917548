#include "interpreter/LightModeSetup.h"

#include "engine/core/CommandLine.h"
#include "engine/core/PathText.h"
#include "engine/core/TraceLog.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/SystemError.h"
#include "engine/startup/StubImage.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kf {

namespace {

constexpr wchar_t kArchiveLibrary[] = L"zov.lib";
constexpr DWORD kRestoreRetryMs = 250;

struct TRestoreJob {
    TLightModeSetup Setup;
    bool Done = false;  // under the restores' lock
};

// The background restores of one run. Stop ends their retries at the run's
// end; a job not done by then is the run end's to settle.
struct TRestores {
    std::mutex Lock;
    std::condition_variable Changed;
    std::vector<std::shared_ptr<TRestoreJob>> Jobs;
    std::vector<std::thread> Threads;
    UniqueHandle Stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    DWORD BoundMs = 30000;
};

TRestores& Restores() {
    static TRestores restores;
    return restores;
}

bool RemoveIfPresent(const std::wstring& file) {
    return DeleteFileW(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

void RetryUntilRestoredOrStopped(TRestores& restores, const std::shared_ptr<TRestoreJob>& job) {
    for (;;) {
        if (job->Setup.TryRestore()) {
            std::lock_guard<std::mutex> hold(restores.Lock);
            job->Done = true;
            restores.Changed.notify_all();
            return;
        }
        if (WaitForSingleObject(restores.Stop.Get(), kRestoreRetryMs) != WAIT_TIMEOUT) return;
    }
}

void TraceLeftForRestart(const TLightModeSetup& setup) {
    const std::wstring file = L"\"" + setup.File() + L"\"";
    AppendLogLine({L"      Run Light Mode Setup: ", file, L" still runs at the end of the run; ",
                   (setup.RestoreAtRestart() ? L"the next restart puts the user's file back"
                                             : L"the user's file stays as " + file + L".nox")});
}

}  // namespace

bool TLightModeSetup::Prepare(const std::wstring& file) {
    if (!AttachEngineStub(file)) return false;
    file_ = file;
    const std::wstring source = ExtractFilePath(CommandLineParam(0)) + kArchiveLibrary;
    const std::wstring target = ExtractFilePath(file) + kArchiveLibrary;
    // Fails when a library is there already: that one stays as it is.
    if (CopyFileW(source.c_str(), target.c_str(), TRUE)) placedLibrary_ = target;
    return true;
}

bool TLightModeSetup::TryRestore() {
    if (file_.empty()) return true;
    // A running setup's file cannot be deleted: that is the sign it still runs.
    if (!RemoveIfPresent(file_)) return false;
    if (!placedLibrary_.empty()) RemoveIfPresent(placedLibrary_);
    // Never over another file: a name taken meanwhile keeps the user's file
    // under ".nox", and the trace says where it is.
    if (!MoveFileW((file_ + L".nox").c_str(), file_.c_str())) {
        const std::wstring why = SystemErrorText(GetLastError());
        AppendLogLine({L"      Run Light Mode Setup: \"", file_, L"\" cannot get its name back (", why,
                       L"); the user's file stays as \"", file_, L".nox\""});
    }
    file_.clear();
    return true;
}

bool TLightModeSetup::RestoreAtRestart() const {
    // The restart works through its list in order: the joined file is gone
    // before the user's file takes its name.
    if (!MoveFileExW(file_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return false;
    if (!placedLibrary_.empty()) MoveFileExW(placedLibrary_.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return MoveFileExW((file_ + L".nox").c_str(), file_.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT);
}

void RestoreWhenEnded(TLightModeSetup setup) {
    TRestores& restores = Restores();
    auto job = std::make_shared<TRestoreJob>(TRestoreJob{std::move(setup)});
    std::lock_guard<std::mutex> hold(restores.Lock);
    restores.Jobs.push_back(job);
    restores.Threads.emplace_back([&restores, job] { RetryUntilRestoredOrStopped(restores, job); });
}

void FinishLightModeRestores() {
    TRestores& restores = Restores();
    std::vector<std::shared_ptr<TRestoreJob>> jobs;
    std::vector<std::thread> threads;
    {
        std::unique_lock<std::mutex> hold(restores.Lock);
        restores.Changed.wait_for(hold, std::chrono::milliseconds(restores.BoundMs), [&] {
            for (const auto& job : restores.Jobs)
                if (!job->Done) return false;
            return true;
        });
        jobs.swap(restores.Jobs);
        threads.swap(restores.Threads);
    }
    SetEvent(restores.Stop.Get());
    for (std::thread& thread : threads) thread.join();
    ResetEvent(restores.Stop.Get());
    for (const auto& job : jobs)
        if (!job->Done) TraceLeftForRestart(job->Setup);
}

DWORD SetLightModeRestoreBound(DWORD milliseconds) {
    std::lock_guard<std::mutex> hold(Restores().Lock);
    return std::exchange(Restores().BoundMs, milliseconds);
}

}  // namespace kf
