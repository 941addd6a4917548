// Self-registration of an installed file: a library through regsvr32, a
// program with "/regserver"; at the next logon when the file waits for a
// restart to replace the one in use.
#include "engine/ExecutableImage.h"
#include "engine/NativeLog.h"
#include "engine/PathText.h"
#include "engine/Registration.h"
#include "engine/RestartFiles.h"
#include "engine/ShellLaunch.h"
#include "engine/Text.h"
#include "engine/Wow64.h"
#include "workers/NativeOperations.h"
#include "workers/NativeThread.h"

#include <exception>
#include <functional>

namespace kf {

namespace {

bool IsProgram(const std::wstring& file) { return SameText(ExtractFileExtNoDot(file), L"EXE"); }

std::wstring Regsvr32() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return IncludeTrailingBackslash(system) + L"regsvr32.exe";
}

// The platform text of the library's own bitness while Work runs, so that
// the regsvr32 of that bitness registers it; redirection is on meanwhile.
void InLibraryPlatform(const std::wstring& file, const std::function<void()>& work) {
    const std::wstring saved = GetSetupPlatform();
    SetSetupPlatform(IsExecutable64Bit(file) ? L"x64" : L"Win32");
    RevertWow64Redirection(true);
    work();
    DisableWow64Redirection(true);
    SetSetupPlatform(saved);
}

// A system error code for the policy's message: regsvr32's exit codes say
// only that loading or registering the library failed.
DWORD RegisterNow(const std::wstring& file) {
    if (IsProgram(file)) {
        try {
            return RunServerRegistration(file, true) ? 0 : DWORD(ERROR_FUNCTION_FAILED);
        } catch (const std::exception&) {
            return ERROR_FILE_NOT_FOUND;
        }
    }
    long exitCode = -1;
    InLibraryPlatform(file, [&] {
        exitCode = ShellExecuteInFolderAndWait(Regsvr32(), L"\"" + file + L"\" /s", ExtractFilePath(file), false, true);
    });
    return exitCode == 0 ? 0 : DWORD(ERROR_FUNCTION_FAILED);
}

void RegisterAtNextLogon(const std::wstring& file) {
    if (!IsProgram(file)) return InLibraryPlatform(file, [&] { ScheduleRunOnceRegistration(Regsvr32(), file); });
    TRegistryViewScope view;
    ScheduleRunOnceRegistration(L"", file);
}

}  // namespace

bool SelfRegisterFile(TNativeThread& thread, const std::wstring& target, bool staged, bool record) {
    const std::wstring details = L"regsvr32 " + target;
    if (!thread.AddNativeProgress(details, 0)) return false;
    bool abort = false;
    // A file outside the product's folder is never loaded: the setup may run elevated.
    const bool done = thread.RetryLoop(details, [&] {
        if (!IsInsideProductFolder(target)) return DWORD(ERROR_ACCESS_DENIED);
        if (!staged) return RegisterNow(target);
        RegisterAtNextLogon(target);
        return DWORD(0);
    }, abort);
    if (!done) return !abort;
    if (record) WriteNativeLogEntry(L"Register File", target);
    AppendLogLine(L"          < regsvr32 " + target + L" >");
    return true;
}

}  // namespace kf
