#include "engine/platform/ShellLaunch.h"

#include "engine/core/WinHandle.h"
#include "engine/platform/MessagePump.h"

#include <shellapi.h>

#include <string>

namespace kf {

namespace {

constexpr DWORD kWaitStep = 1000;

UniqueHandle ShellStart(const std::wstring& file, const std::wstring& parameters, const std::wstring* directory,
                   bool show, bool& started) {
    for (const wchar_t* verb : {L"open", static_cast<const wchar_t*>(nullptr)}) {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.lpVerb = verb;
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        info.lpDirectory = directory ? directory->c_str() : nullptr;
        info.nShow = show ? SW_SHOW : SW_HIDE;
        if (ShellExecuteExW(&info)) {
            started = true;
            return UniqueHandle(info.hProcess);
        }
    }
    return {};
}

// The file as a program of its own, in a console of its own.
UniqueHandle CreateProcessStart(const std::wstring& file, const std::wstring& parameters, const std::wstring& directory,
                           bool show, bool& started) {
    std::wstring commandLine = L"\"" + file + L"\" " + parameters;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show ? SW_SHOW : SW_HIDE;
    PROCESS_INFORMATION process{};
    started = CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                             directory.empty() ? nullptr : directory.c_str(), &startup, &process);
    if (!started) return {};
    CloseHandle(process.hThread);
    return UniqueHandle(process.hProcess);
}

long ExitCodeOf(const UniqueHandle& process, bool wait) {
    // A file handed to a program that was already running leaves no process to ask.
    if (!process) return 0;
    HANDLE handle = process.Get();
    // Messages wake the wait early; the process is checked at least every step.
    while (wait) {
        ProcessPendingMessages();
        DWORD woke = MsgWaitForMultipleObjects(1, &handle, FALSE, kWaitStep, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    }
    DWORD code = 0;
    return GetExitCodeProcess(process.Get(), &code) ? static_cast<long>(code) : -1;
}

}  // namespace

long ShellExecuteAndWait(std::wstring_view fileName, std::wstring_view parameters, bool show, bool wait) {
    bool started = false;
    UniqueHandle process = ShellStart(std::wstring(fileName), std::wstring(parameters), nullptr, show, started);
    return started ? ExitCodeOf(process, wait) : -1;
}

long ShellExecuteInFolderAndWait(std::wstring_view fileName, std::wstring_view parameters,
                                 std::wstring_view directory, bool show, bool wait) {
    std::wstring file(fileName), params(parameters), folder(directory);
    bool started = false;
    UniqueHandle process = ShellStart(file, params, &folder, show, started);
    if (!started && GetLastError() == ERROR_NO_ASSOCIATION)
        process = CreateProcessStart(file, params, folder, show, started);
    return started ? ExitCodeOf(process, wait) : -1;
}

}  // namespace kf
