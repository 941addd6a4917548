#include "workers/FileSearchThread.h"

#include "engine/platform/FileSearch.h"
#include "engine/platform/ThreadProgress.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

#include <cstdint>

namespace kf {

std::wstring FindPath;
bool FindRecurse = false;
bool FindIncludeFolders = false;
std::vector<std::wstring> FindResult;

namespace {

class TReportingWatch : public IFileSearchWatch {
public:
    // A bar that cycles one step per folder: a search cannot know its length.
    void FolderEntered() override {
        counter_ = (counter_ + 1) % 101;
        ReportThreadProgress(kProgressKeepText, counter_, 100, 0);
    }
    void FileFound(const std::wstring& path) override { ReportThreadProgress(path, kProgressKeepNumbers, 0, 0); }
    bool Stopped() const override { return TWorkerThread::CurrentTerminated(); }

private:
    int64_t counter_ = 0;
};

}  // namespace

std::vector<std::wstring> FindFilesRecursive(const std::wstring& path, bool recurse, bool includeFolders) {
    TReportingWatch watch;
    std::vector<TFoundEntry> found =
        SearchByMask(path, {.Recursive = recurse, .IncludeFolders = includeFolders, .Watch = &watch});
    std::vector<std::wstring> paths;
    paths.reserve(found.size());
    for (TFoundEntry& entry : found) paths.push_back(std::move(entry.Path));
    return paths;
}

TFindAllFilesThread::TFindAllFilesThread()
    : TWorkerThread(FindAllFilesWorker), path_(FindPath), recurse_(FindRecurse),
      includeFolders_(FindIncludeFolders) {}

void TFindAllFilesThread::Execute() {
    TForcedWow64Off redirectionOff;
    result_ = FindFilesRecursive(path_, recurse_, includeFolders_);
}

void TFindAllFilesThread::PublishResults() { FindResult = std::move(result_); }

}  // namespace kf
