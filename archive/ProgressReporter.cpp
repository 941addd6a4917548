#include "archive/ProgressReporter.h"

namespace kf::zov {

void ProgressReporter::SetTotal(UInt64 total)
{
    std::lock_guard guard(lock_);
    total_ = total;
}

HRESULT ProgressReporter::StartItem(const wchar_t* name)
{
    std::lock_guard guard(lock_);
    name_ = name ? name : L"";
    return ReportLocked();
}

HRESULT ProgressReporter::SetDone(UInt64 done)
{
    std::lock_guard guard(lock_);
    done_ = done;
    return ReportLocked();
}

HRESULT ProgressReporter::ReportLocked()
{
    if (!stopped_ && callback_ &&
        !callback_(name_.Ptr(), static_cast<int64_t>(done_), static_cast<int64_t>(total_)))
        stopped_ = true;
    return stopped_ ? E_ABORT : S_OK;
}

}  // namespace kf::zov
