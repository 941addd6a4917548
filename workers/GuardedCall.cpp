#include "workers/GuardedCall.h"

#include <malloc.h>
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

// An exception of a guarded thread resumes at the guard.
bool ResumeAtGuard(EXCEPTION_POINTERS* exception) {
    if (!guard.resumeAt) return false;
    *exception->ContextRecord = *guard.resumeAt;
    guard.resumeAt = nullptr;
    guard.faulted = true;
    return true;
}

// Reached only for exceptions that no frame handled: those of a guarded
// thread resume at the guard, all others go on as before.
LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exception) {
    if (ResumeAtGuard(exception)) return EXCEPTION_CONTINUE_EXECUTION;
    return previousFilter ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// A stack overflow cannot wait for the filter: the search for a frame that
// handles it runs on the little stack left, and under Wine overflows it
// again and ends the thread where it stood, so the guard never returned.
LONG CALLBACK GuardOverflow(EXCEPTION_POINTERS* exception) {
    const bool overflow = exception->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW;
    return overflow && ResumeAtGuard(exception) ? EXCEPTION_CONTINUE_EXECUTION : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

__attribute__((noinline)) bool CallGuarded(const std::function<void()>& call) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousFilter = SetUnhandledExceptionFilter(GuardFilter);
        AddVectoredExceptionHandler(1, GuardOverflow);
    });
    // A stack overflow in Call is one of its exceptions too.
    const TStackOverflowGuard overflowGuarded;
    CONTEXT resumeAt{};
    guard.faulted = false;
    RtlCaptureContext(&resumeAt);
    // An unhandled exception in Call continues here a second time.
    if (*static_cast<volatile bool*>(&guard.faulted)) {
        guard.faulted = false;
        // An overflow used up the stack's guard page; without it again the
        // thread's next overflow would go unnoticed until it hit the end.
        _resetstkoflw();
        return false;
    }
    guard.resumeAt = &resumeAt;
    call();
    guard.resumeAt = nullptr;
    return true;
}

}  // namespace kf
