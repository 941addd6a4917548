#pragma once
// The worker of "Run Program As": starts a program elevated (the shell's
// "runas" verb), with the desktop user's rights (the shell process's token),
// or as another user, optionally waits for it and gives its exit code. It
// only waits on the program, so after a cancel its watchdog abandons it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "workers/WorkerThread.h"

namespace kf {

// Inputs, set by the command before it starts the worker. The worker takes
// the password and clears it here at once.
extern std::wstring RunAsFile;
extern std::wstring RunAsFolder;
extern std::wstring RunAsParameters;
extern std::wstring RunAsUser;  // kRunElevated, kRunDeElevated or a user name
extern std::wstring RunAsDomain;
extern std::wstring RunAsPassword;
extern std::wstring RunAsEnvironment;  // lines separated by CR LF; empty: inherited
extern bool RunAsWait;
extern int32_t RunAsShow;  // 0 normal, 1 hidden, 2 maximised, 3 minimised, 4 minimised inactive
// Result: the exit code (259 while a program not waited for runs), or one
// of the launch failures below.
extern int32_t RunAsExitCode;

inline constexpr std::wstring_view kRunElevated = L"$VRYN_UACEX$";
inline constexpr std::wstring_view kRunDeElevated = L"$VRYN_UAC$";

inline constexpr int32_t kRunAsNoLaunchFunction = -1;  // the system lacks the call
inline constexpr int32_t kRunAsShellProcessFailed = -7;
inline constexpr int32_t kRunAsShellTokenFailed = -8;
inline constexpr int32_t kRunAsDuplicateFailed = -9;
inline constexpr int32_t kRunAsPrivilegesFailed = -10;
inline constexpr int32_t kRunAsCreateFailed = -11;

// The environment lines as a block: each line and a zero, and a final zero;
// empty lines are left out. Empty text gives an empty block (inherit).
std::wstring BuildEnvironmentBlock(std::wstring_view lines);
// The window state for RunAsShow; SW_SHOW when out of range.
int ShowCommandOf(int32_t runAsShow);

class TRunAs : public TWorkerThread {
public:
    TRunAs();
    ~TRunAs() override;

protected:
    void Execute() override;
    void PublishResults() override;
    bool OnlyWaits() const override { return true; }

private:
    std::wstring file_, folder_, parameters_, user_, domain_, password_, environment_;
    bool wait_;
    int32_t show_;
    int32_t exitCode_ = kRunAsCreateFailed;
};

}  // namespace kf
