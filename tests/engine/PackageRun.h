#pragma once
// A setup package built by tools/mkpackage, copied into a fresh folder and
// run under Wine as a child process with a private temporary folder. The
// packages are fixtures of the test program (KF_BUILT_FIXTURES\packages).
#include "engine/core/Text.h"
#include "tests/ProcessWindows.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kf::test {

// How long a test gives a setup to end: only a setup that hangs takes this
// long, also on a machine loaded many times over.
inline constexpr DWORD kPackageTimeoutMs = 300000;

// One package copied into a fresh folder, run with its own temporary folder.
class TPackageRun {
public:
    explicit TPackageRun(const wchar_t* fixture) {
        std::filesystem::copy(std::wstring(KF_BUILT_FIXTURES) + L"\\packages\\" + fixture, folder_ / L"pkg",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder_ / L"tmp");
        std::filesystem::create_directories(folder_ / L"cwd");
    }

    std::wstring Package(const std::wstring& name) const { return folder_ / (L"pkg\\" + name); }
    std::wstring Temp() const { return folder_ / L"tmp"; }
    std::wstring CurrentFolder() const { return currentFolder_.empty() ? folder_ / L"cwd" : currentFolder_; }
    // Runs start in Folder (created) from now on.
    void UseCurrentFolder(const std::wstring& folder) {
        std::filesystem::create_directories(folder);
        currentFolder_ = folder;
    }

    // Starts setup.exe with Arguments; the child sees TMP and TEMP as Temp().
    PROCESS_INFORMATION Start(const std::wstring& arguments) {
        return StartCommand(L"\"" + Package(L"setup.exe") + L"\" " + arguments);
    }

    // Starts a whole command line (another copy of the setup) the same way;
    // with Token, as that token's user.
    PROCESS_INFORMATION StartCommand(std::wstring commandLine, HANDLE token = nullptr) {
        std::wstring environment = EnvironmentWithTemp();
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        BOOL started = token ? CreateProcessAsUserW(token, nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                                    CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                                    CurrentFolder().c_str(), &startup, &process)
                             : CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                                              CREATE_UNICODE_ENVIRONMENT, environment.data(), CurrentFolder().c_str(),
                                              &startup, &process);
        EXPECT_TRUE(started) << GetLastError();
        return process;
    }

    DWORD Run(const std::wstring& arguments) { return Finish(Start(arguments)); }

    // Runs setup.exe as this user's programs that are not elevated run: with
    // the limited token the system links to this process's elevated one.
    // None when this process is not elevated and so has no such token.
    std::optional<DWORD> RunNotElevated(const std::wstring& arguments) {
        HANDLE token = LimitedLinkedToken();
        if (!token) return std::nullopt;
        const DWORD exitCode = Finish(StartCommand(L"\"" + Package(L"setup.exe") + L"\" " + arguments, token));
        CloseHandle(token);
        return exitCode;
    }

    // An environment variable the child sees in place of this process's.
    void SetEnvironment(const std::wstring& name, const std::wstring& value) {
        environment_.push_back(name + L"=" + value);
    }

    static DWORD Finish(PROCESS_INFORMATION process) {
        DWORD exitCode = 0xDEAD;
        if (WaitForSingleObject(process.hProcess, kPackageTimeoutMs) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the setup did not end; it shows:" << WideToUtf8(ShownWindows(process.dwProcessId));
            TerminateProcess(process.hProcess, 0xDEAD);
        } else {
            GetExitCodeProcess(process.hProcess, &exitCode);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return exitCode;
    }

    // What the run left in its temporary folder (support folder, script
    // copy, language file): nothing, after every exit.
    std::vector<std::wstring> TempLeftovers() const {
        std::vector<std::wstring> names;
        for (const auto& entry : std::filesystem::directory_iterator(Temp())) names.push_back(entry.path().filename().wstring());
        return names;
    }

    // The captions of the process's shown windows and of their controls,
    // read without a message to it, since it may be hung.
    static std::wstring ShownWindows(DWORD processId) {
        std::wstring text;
        for (HWND window : TopLevelWindows(processId)) {
            if (!IsWindowVisible(window)) continue;
            text += L"\n  " + ShownCaption(window);
            for (HWND child : ChildWindows(window)) text += L" [" + ShownCaption(child) + L"]";
        }
        return text.empty() ? L" no window" : text;
    }

private:
    // A primary token to start programs with, or null.
    static HANDLE LimitedLinkedToken() {
        HANDLE own = nullptr, primary = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return nullptr;
        TOKEN_ELEVATION_TYPE type{};
        TOKEN_LINKED_TOKEN linked{};
        DWORD size = 0;
        if (GetTokenInformation(own, TokenElevationType, &type, sizeof type, &size) &&
            type == TokenElevationTypeFull &&
            GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) {
            DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                             &primary);
            CloseHandle(linked.LinkedToken);
        }
        CloseHandle(own);
        return primary;
    }

    std::wstring EnvironmentWithTemp() const {
        std::wstring block;
        wchar_t* strings = GetEnvironmentStringsW();
        for (const wchar_t* p = strings; *p; p += wcslen(p) + 1) {
            std::wstring_view entry(p);
            if (Replaced(entry)) continue;
            block.append(entry).push_back(L'\0');
        }
        FreeEnvironmentStringsW(strings);
        for (const wchar_t* name : {L"TMP=", L"TEMP="}) block.append(name + Temp()).push_back(L'\0');
        for (const std::wstring& entry : environment_) block.append(entry).push_back(L'\0');
        block.push_back(L'\0');
        return block;
    }

    bool Replaced(std::wstring_view entry) const {
        if (StartsWithText(entry, L"TMP=") || StartsWithText(entry, L"TEMP=")) return true;
        for (const std::wstring& own : environment_) {
            if (StartsWithText(entry, own.substr(0, own.find(L'=') + 1))) return true;
        }
        return false;
    }

    TempDir folder_;
    std::wstring currentFolder_;
    std::vector<std::wstring> environment_;
};

}  // namespace kf::test
