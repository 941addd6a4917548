#pragma once
// The caller's progress callback as 7-Zip's callbacks feed it. 7-Zip calls
// in from its coder threads too, so reports are serialised: the caller's
// callback never runs twice at once. A "stop" answer is kept: every later
// report answers E_ABORT as well.
#include "archive/SevenZip.h"
#include "archive/ZovLib.h"

#include <mutex>

namespace kf::zov {

class ProgressReporter {
public:
    explicit ProgressReporter(ArchiveProgressCallback callback) : callback_(callback) {}

    void SetTotal(UInt64 total);
    HRESULT StartItem(const wchar_t* name);
    HRESULT SetDone(UInt64 done);
    bool Stopped() const { return stopped_; }

private:
    HRESULT ReportLocked();

    ArchiveProgressCallback callback_;
    std::mutex lock_;
    UString name_;
    UInt64 done_ = 0;
    UInt64 total_ = 0;
    bool stopped_ = false;
};

}  // namespace kf::zov
