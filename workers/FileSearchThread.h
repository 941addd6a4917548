#pragma once
// The worker of "Find All Files": a file search by mask on a thread of its
// own, showing a cycling progress per folder and the current file, and
// ending (with what it found) once it is asked to terminate.
#include <string>
#include <vector>

#include "workers/WorkerThread.h"

namespace kf {

// Inputs and results of the search worker (main thread).
extern std::wstring FindPath;  // folder and file mask
extern bool FindRecurse;
extern bool FindIncludeFolders;
extern std::vector<std::wstring> FindResult;

// The reporting, terminable search of the calling worker thread.
std::vector<std::wstring> FindFilesRecursive(const std::wstring& path, bool recurse, bool includeFolders);

class TFindAllFilesThread : public TWorkerThread {
public:
    TFindAllFilesThread();

protected:
    void Execute() override;
    void PublishResults() override;

private:
    std::wstring path_;
    bool recurse_, includeFolders_;
    std::vector<std::wstring> result_;
};

}  // namespace kf
