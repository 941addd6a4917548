#pragma once
// A stack overflow ends the process with its exception code, 0xC00000FD.
// Under Wine the overflow's unhandled-exception path overflows the stack
// again, and the process then ends with exit code 0, which its caller takes
// for success; Windows ends it with the code, as this does on both.

namespace kf {

// Installs the ending for the process; once is enough, more do no harm.
void EndProcessOnStackOverflow();

// While a guard lives on a thread, an overflow there goes on to the
// thread's own handlers (a guarded call into outside code abandons it).
class TStackOverflowGuard {
public:
    TStackOverflowGuard();
    ~TStackOverflowGuard();
    TStackOverflowGuard(const TStackOverflowGuard&) = delete;
    TStackOverflowGuard& operator=(const TStackOverflowGuard&) = delete;

private:
    bool outer_;
};

}  // namespace kf
