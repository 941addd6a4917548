#include "workers/GuardedCall.h"

#include <windows.h>

#include <mutex>
#include <type_traits>

#include "engine/platform/StackOverflowExit.h"

namespace kf {

namespace {

// The guard of the calling thread: where to resume, and that it was used.
struct TGuard {
    CONTEXT* resumeAt = nullptr;
    bool faulted = false;
};

static_assert(std::is_trivially_destructible_v<TGuard>);
thread_local TGuard guard;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// Reached only for exceptions that no frame handled: those of a guarded
// thread resume at the guard, all others go on as before.
LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exception) {
    if (guard.resumeAt) {
        *exception->ContextRecord = *guard.resumeAt;
        guard.resumeAt = nullptr;
        guard.faulted = true;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return previousFilter ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

__attribute__((noinline)) bool CallGuarded(const std::function<void()>& call) {
    static std::once_flag installed;
    std::call_once(installed, [] { previousFilter = SetUnhandledExceptionFilter(GuardFilter); });
    // A stack overflow in Call is one of its exceptions too.
    const TStackOverflowGuard overflowGuarded;
    CONTEXT resumeAt{};
    guard.faulted = false;
    RtlCaptureContext(&resumeAt);
    // An unhandled exception in Call continues here a second time.
    if (*static_cast<volatile bool*>(&guard.faulted)) {
        guard.faulted = false;
        return false;
    }
    guard.resumeAt = &resumeAt;
    call();
    guard.resumeAt = nullptr;
    return true;
}

}  // namespace kf
