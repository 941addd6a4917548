#pragma once
// The worker that brings the media of an offline web media block into the
// product cache folder: the files below the source's "offline" folder go to
// the cache's "offline\" with their subfolders, the merge-module files below
// "mergemod" to the cache folder itself. Files are moved (linked or copied
// when the build keeps its sources); one already in the cache is skipped.
// Any file that does not arrive fails the copy, so that the cache is never
// left incomplete under a success.
#include <windows.h>

#include <string>

#include "workers/WorkerThread.h"

namespace kf {

struct TCopyMediaInputs {
    std::wstring Source;  // holds, or its parent holds, "offline" and "mergemod"
    std::wstring Target;  // the product cache folder, with a trailing backslash
    bool Compress = false;         // NTFS-compress each copied file
    HWND NotifyWindow = nullptr;   // woken after each file
};

struct TCopyMediaOutcome {
    bool Succeeded = false;
};

// Main thread only; set before each start.
extern TCopyMediaInputs CopyMediaInputs;
extern TCopyMediaOutcome CopyMediaOutcome;

struct TMediaFile;

class TCopyMedia : public TWorkerThread {
public:
    TCopyMedia();

protected:
    void Execute() override;
    void PublishResults() override { CopyMediaOutcome = outcome_; }

private:
    bool CopyAll();
    bool BringFile(const TMediaFile& file, const std::wstring& from, const std::wstring& targetBase,
                   int32_t percent) const;

    TCopyMediaInputs inputs_;
    TCopyMediaOutcome outcome_;
};

}  // namespace kf
