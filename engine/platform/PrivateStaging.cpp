#include "engine/platform/PrivateStaging.h"

#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"

#include <mutex>
#include <unordered_set>

namespace kf {

namespace {

// The extraction and the native engine run on worker threads of their own.
std::mutex stagingLock;
std::unordered_set<std::wstring> stagingFiles;

// One key per file whatever the spelling: full path, upper case.
std::wstring Key(const std::wstring& path) { return UpperCase(ExpandFileName(path)); }

}  // namespace

void AddPrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    stagingFiles.insert(Key(path));
}

bool TakePrivateStagingFile(const std::wstring& path) {
    std::lock_guard lock(stagingLock);
    return stagingFiles.erase(Key(path)) > 0;
}

void ForgetPrivateStagingFiles() {
    std::lock_guard lock(stagingLock);
    stagingFiles.clear();
}

}  // namespace kf
