#pragma once
// A child process the test owns, ended with it: the launch fixture
// (ExitCode.exe) or a copy of it, started under the test's eyes.
#include <windows.h>

#include <string>

namespace kf::test {

class TChild {
public:
    // Settled: the launch fixture has told that it is past its start-up (a
    // thread made in a process still starting can hang Wine's loader).
    enum class TStart { Plain, Settled };
    explicit TChild(std::wstring commandLine, TStart start = TStart::Plain) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &info_))
            return;
        const std::wstring name = L"kf-exitcode-ready-" + std::to_wstring(info_.dwProcessId);
        HANDLE ready = start == TStart::Settled ? CreateEventW(nullptr, TRUE, FALSE, name.c_str()) : nullptr;
        ResumeThread(info_.hThread);
        CloseHandle(info_.hThread);
        if (!ready) return;
        const HANDLE both[] = {ready, info_.hProcess};
        WaitForMultipleObjects(2, both, FALSE, 30000);
        CloseHandle(ready);
    }
    ~TChild() { End(); }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    bool Started() const { return info_.hProcess != nullptr; }
    bool EndsWithin(DWORD milliseconds) const { return WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0; }
    // Ends the program and waits until it has ended, its files let go.
    void End() {
        if (!info_.hProcess) return;
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 30000);
        CloseHandle(info_.hProcess);
        info_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION info_{};
};

}  // namespace kf::test
