#pragma once
// Test programs run side by side on one Wine desktop, so another program's
// window can take the activation, and with it the keyboard focus, at any
// moment. A check of focus runs with its window in front and is run again,
// from the start, when something took the activation while it ran; only the
// failures of an undisturbed run count.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/MessagePumping.h"

namespace kf::test {

// Brings the window to the front and waits until it is the foreground window.
inline bool BringToFront(HWND window)
{
    return PumpMessagesUntil([window] {
        if (GetForegroundWindow() == window) return true;
        SetForegroundWindow(window);
        return false;
    });
}

// Watches one window's stay in front, from BringToFront on.
class TFrontWatch {
public:
    void Bring(HWND window) { window_ = window, kept_ = BringToFront(window); }
    // Still in front since Bring; asked after every step that needs the focus.
    bool Kept() { return kept_ = kept_ && window_ && GetForegroundWindow() == window_; }
    // What the last Kept found, once the window is gone.
    bool WasKept() const { return kept_; }

private:
    HWND window_ = nullptr;
    bool kept_ = false;
};

// Runs Scenario(watch) until one run keeps its window in front throughout;
// that run's failures are reported, the disturbed runs' are dropped. Runs
// are tried for as long as a test waits for anything; only a desktop that
// other programs never leave alone for one run's length exhausts it.
template <typename Scenario>
void RunInFront(Scenario scenario)
{
    for (ULONGLONG start = GetTickCount64();;) {
        testing::TestPartResultArray results;
        TFrontWatch watch;
        {
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            scenario(watch);
        }
        const bool outOfTime = GetTickCount64() - start >= kFaultBoundMs;
        if (!watch.WasKept() && !outOfTime) continue;
        if (!watch.WasKept()) ADD_FAILURE() << "another window kept taking the activation";
        for (int i = 0; i < results.size(); ++i) {
            const testing::TestPartResult& result = results.GetTestPartResult(i);
            ADD_FAILURE_AT(result.file_name() ? result.file_name() : "", result.line_number()) << result.message();
        }
        return;
    }
}

}  // namespace kf::test
