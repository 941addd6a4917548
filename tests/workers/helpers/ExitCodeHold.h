#pragma once
// Holds the launch fixture (ExitCode.exe) started while one lives: the
// program waits for its event before it exits, so that a test sees it
// running for as long as it looks, with no sleep to outlast.
#include <windows.h>

#include <string>

namespace kf::test {

class TExitCodeHold {
public:
    TExitCodeHold()
        : name_(L"kf-exitcode-hold-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made_)),
          event_(CreateEventW(nullptr, TRUE, FALSE, name_.c_str())) {
        SetEnvironmentVariableW(L"KF_EXITCODE_HOLD", name_.c_str());
    }
    ~TExitCodeHold() {
        Release();
        CloseHandle(event_);
    }
    TExitCodeHold(const TExitCodeHold&) = delete;
    TExitCodeHold& operator=(const TExitCodeHold&) = delete;

    // Lets the held programs end; those started later are not held.
    void Release() {
        SetEvent(event_);
        SetEnvironmentVariableW(L"KF_EXITCODE_HOLD", nullptr);
    }
    // The variable, for a program started with an environment of its own.
    std::wstring Variable() const { return L"KF_EXITCODE_HOLD=" + name_; }

private:
    static inline int made_ = 0;
    std::wstring name_;
    HANDLE event_;
};

}  // namespace kf::test
