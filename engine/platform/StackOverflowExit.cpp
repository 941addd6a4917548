#include "engine/platform/StackOverflowExit.h"

#include <windows.h>

#include <mutex>

namespace kf {

namespace {

thread_local bool guarded = false;

// First in line: on Wine no later handler gets to run on the stack left.
LONG CALLBACK EndOnOverflow(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_STACK_OVERFLOW && !guarded) TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void EndProcessOnStackOverflow() {
    static std::once_flag installed;
    std::call_once(installed, [] { AddVectoredExceptionHandler(1, EndOnOverflow); });
}

TStackOverflowGuard::TStackOverflowGuard() : outer_(guarded) { guarded = true; }
TStackOverflowGuard::~TStackOverflowGuard() { guarded = outer_; }

}  // namespace kf
