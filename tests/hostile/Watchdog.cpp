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

// A read that waits instead of working (a lock never freed) uses no time of
// its thread; it is stopped by the clock, after many times the limit.
constexpr int kStuckFactor = 12;
constexpr std::chrono::milliseconds kLook{100};

// The time the thread has run, in user and kernel mode.
std::chrono::milliseconds ThreadTime(HANDLE thread) {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return {};
    auto count = [](FILETIME t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return std::chrono::milliseconds((count(kernel) + count(user)) / 10000);
}

}  // namespace

TWatchdog::TWatchdog(std::chrono::milliseconds limit)
    : limit_(limit), reader_(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId())),
      thread_([this] { Watch(); }) {
    SetUnhandledExceptionFilter(ReportCrash);
}

TWatchdog::~TWatchdog() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    CloseHandle(reader_);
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

// An input is over its limit when the reading thread has run longer than
// the limit on it: the time of the thread, not of the clock, which a loaded
// machine stretches many times over.
void TWatchdog::Watch() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return armed_ || stopping_; });
        if (stopping_) return;
        const unsigned long long round = round_;
        const std::chrono::milliseconds startTime = ThreadTime(reader_);
        const auto start = std::chrono::steady_clock::now();
        auto over = [&] {
            return ThreadTime(reader_) - startTime > limit_ ||
                   std::chrono::steady_clock::now() - start > kStuckFactor * limit_;
        };
        bool ended = false;
        while (!ended && !over())
            ended = changed_.wait_for(guard, kLook, [&] { return stopping_ || !armed_ || round_ != round; });
        if (ended) continue;
        std::fprintf(stderr, "\nHANG (over %lld ms of its thread's time, or %d times that waiting) on hostile input: %s\n",
                     static_cast<long long>(limit_.count()), kStuckFactor, currentInput);
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}

}  // namespace kf::hostile
