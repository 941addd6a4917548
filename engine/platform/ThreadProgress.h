#pragma once
// How work on other threads shows progress, and how the main thread waits
// for it: the thread-progress variables, one wait step that keeps the wizard
// alive, and the taskbar button's paused or error state while the setup
// waits for the user.
#include <windows.h>

#include <cstdint>
#include <string_view>

namespace kf {

// Reporting tokens of ReportThreadProgress.
inline constexpr std::wstring_view kProgressFromVariables = L"$VRYN$";  // take text and numbers as stored
inline constexpr std::wstring_view kProgressKeepText = L"$IGNORE$";     // leave both texts
inline constexpr int64_t kProgressKeepNumbers = -1;                      // as position: leave the numbers

// Writes the thread-progress variables ("VRYN_LastDelegateTick",
// "VRYN_thProgress", "VRYN_thMax", "VRYN_thMin", "PROGRESS",
// "VRYN_thProgressText", "PROGRESSTEXT"); any thread may call it. The
// position is clamped into the range and "PROGRESS" is a percentage from 0 to
// 100 (100 for a range whose maximum equals its minimum). "$VRYN$" with a
// stored number that is no integer raises EConvertError.
void ReportThreadProgress(std::wstring_view text, int64_t position, int64_t maximum, int64_t minimum);

// One step of the main thread's wait for a worker (Thread may be null). In a
// silent run it waits until the thread ends, the calls that workers hand to
// the main thread have run, or timers have ticked (no other message is
// handled; without a thread it returns at once); otherwise it handles one
// window message, or the handed-over calls, or sleeps until a message, a
// handed-over call or the thread's end arrives.
void WaitThreadPumping(HANDLE thread);

// Waits for Thread to end (true) while it answers the messages sent to this
// thread and runs the calls handed to the main thread: a worker sends the null
// message at its end and waits for the answer. It returns false after
// Timeout, or after handed-over calls or, with Timers, timer messages ran,
// so that the caller sees a cancel they set or a worker a watchdog gave up.
bool WaitServingWorkers(HANDLE thread, DWORD timeout, bool timers);

// Around a prompt: Suspend saves "PROGRESSMODE" once and sets it to "ERROR"
// (IsError) or "PAUSE"; otherwise the saved mode comes back. Reapply repeats
// the last call's arguments. The taskbar button follows "PROGRESSMODE".
// Nothing happens before Windows 7 or without the taskbar list.
void SetProgressMode(bool suspend, bool isError, bool reapply);
// The taskbar's paused (or error) state for the lifetime of a prompt.
class TPromptProgressMode {
public:
    explicit TPromptProgressMode(bool isError) { SetProgressMode(true, isError, false); }
    ~TPromptProgressMode() { SetProgressMode(false, false, false); }
    TPromptProgressMode(const TPromptProgressMode&) = delete;
    TPromptProgressMode& operator=(const TPromptProgressMode&) = delete;
};
// The overlay icon with "TITLE" as its description, or none; Reapply repeats
// the last Show. Main thread only.
void SetTaskbarOverlayIcon(bool show, bool reapply);

}  // namespace kf
