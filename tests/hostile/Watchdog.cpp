#include "tests/hostile/Watchdog.h"

#include <windows.h>

#include <cstdio>

namespace kf::hostile {

namespace {

// Read by the crash handler, which cannot take locks.
char currentInput[512] = "";

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "\nCRASH (exception 0x%08lx) on hostile input: %s\n",
                 info->ExceptionRecord->ExceptionCode, currentInput);
    std::fflush(stderr);
    // Ends the program at once: the system's debugger would hold it.
    TerminateProcess(GetCurrentProcess(), 4);
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

TWatchdog::TWatchdog(std::chrono::milliseconds limit) : limit_(limit), thread_([this] { Watch(); }) {
    SetUnhandledExceptionFilter(ReportCrash);
}

TWatchdog::~TWatchdog() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    SetUnhandledExceptionFilter(nullptr);
}

void TWatchdog::Begin(const std::string& label) {
    {
        std::lock_guard guard(lock_);
        snprintf(currentInput, sizeof currentInput, "%s", label.c_str());
        armed_ = true;
        ++round_;
    }
    changed_.notify_all();
}

void TWatchdog::End() {
    {
        std::lock_guard guard(lock_);
        armed_ = false;
    }
    changed_.notify_all();
}

void TWatchdog::Watch() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return armed_ || stopping_; });
        if (stopping_) return;
        const unsigned long long round = round_;
        if (changed_.wait_for(guard, limit_, [&] { return stopping_ || !armed_ || round_ != round; })) continue;
        std::fprintf(stderr, "\nHANG (over %lld ms) on hostile input: %s\n", static_cast<long long>(limit_.count()),
                     currentInput);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

}  // namespace kf::hostile
