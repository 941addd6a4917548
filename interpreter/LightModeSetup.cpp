#include "interpreter/LightModeSetup.h"

#include "engine/CommandLine.h"
#include "engine/PathText.h"
#include "engine/StubImage.h"

#include <windows.h>

#include <mutex>
#include <thread>
#include <vector>

namespace kf {

namespace {

constexpr wchar_t kArchiveLibrary[] = L"zov.lib";
constexpr DWORD kRestoreRetryMs = 250;

std::mutex& RestoresLock() {
    static std::mutex lock;
    return lock;
}

std::vector<std::thread>& PendingRestores() {
    static std::vector<std::thread> threads;
    return threads;
}

bool RemoveIfPresent(const std::wstring& file) {
    return DeleteFileW(file.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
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
    // under ".nox".
    MoveFileW((file_ + L".nox").c_str(), file_.c_str());
    file_.clear();
    return true;
}

void RestoreWhenEnded(TLightModeSetup setup) {
    std::lock_guard<std::mutex> hold(RestoresLock());
    PendingRestores().emplace_back([setup]() mutable {
        while (!setup.TryRestore()) Sleep(kRestoreRetryMs);
    });
}

void FinishLightModeRestores() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> hold(RestoresLock());
        threads.swap(PendingRestores());
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace kf
