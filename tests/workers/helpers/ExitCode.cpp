// A program for launch tests: "ExitCode CODE [MILLISECONDS]" sleeps, then
// exits with CODE. CODE "env:NAME" takes the code from the environment
// variable NAME; "exists:FILE" exits 0 when FILE exists (relative to the
// working folder), else 1. A windowless program: no console appears.
// Before it sleeps it sets the event "kf-exitcode-ready-PID" when its
// starter made one, so the starter knows it is past its start-up. When the
// environment names an event in KF_EXITCODE_HOLD, it waits for that event
// (30 s at most) before it exits, so that its starter can look at it alive.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

int CodeOf(const std::wstring& argument) {
    if (argument.rfind(L"env:", 0) == 0) {
        wchar_t value[64] = L"";
        GetEnvironmentVariableW(argument.substr(4).c_str(), value, 64);
        return _wtoi(value);
    }
    if (argument.rfind(L"exists:", 0) == 0) return GetFileAttributesW(argument.substr(7).c_str()) == INVALID_FILE_ATTRIBUTES;
    return _wtoi(argument.c_str());
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring ready = L"kf-exitcode-ready-" + std::to_wstring(GetCurrentProcessId());
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready.c_str())) {
        SetEvent(event);
        CloseHandle(event);
    }
    if (count > 2) Sleep(static_cast<DWORD>(_wtoi(arguments[2])));
    wchar_t hold[128] = L"";
    if (GetEnvironmentVariableW(L"KF_EXITCODE_HOLD", hold, 128) > 0 && hold[0]) {
        if (HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, hold)) {
            WaitForSingleObject(event, 30000);
            CloseHandle(event);
        }
    }
    return count > 1 ? CodeOf(arguments[1]) : 0;
}
