#pragma once
// Failures inside the library: an exception carrying the interface's error
// code, the mapping of 7-Zip's results onto those codes, the per-thread
// last error, and the one boundary that turns any exception into a code.
#include "archive/SevenZip.h"
#include "archive/ZovLib.h"

namespace kf::zov {

class ArchiveFailure {
public:
    explicit ArchiveFailure(uint32_t code) : code_(code) {}
    uint32_t Code() const { return code_; }

private:
    uint32_t code_;
};

// The code for a failed 7-Zip call; Fallback where the result says no more
// than "failed".
uint32_t ErrorFromResult(HRESULT result, uint32_t fallback = kArchiveErrorFailed);
// Throws ArchiveFailure unless Result is S_OK.
void Check(HRESULT result, uint32_t fallback = kArchiveErrorFailed);

void SetLastArchiveError(uint32_t code);
uint32_t LastArchiveError();

// Runs Body; any exception becomes the last error (out of memory as 1018).
// True when Body returned normally.
template <class Body>
bool Guarded(Body&& body) noexcept;

uint32_t CodeOfCurrentException() noexcept;

template <class Body>
bool Guarded(Body&& body) noexcept
{
    try {
        body();
        SetLastArchiveError(kArchiveErrorNone);
        return true;
    } catch (...) {
        SetLastArchiveError(CodeOfCurrentException());
        return false;
    }
}

}  // namespace kf::zov
