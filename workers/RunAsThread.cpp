#include "workers/RunAsThread.h"

#include <shellapi.h>
#include <objbase.h>

#include "engine/core/Text.h"
#include "engine/core/WinHandle.h"
#include "engine/platform/Platform.h"
#include "engine/platform/UserToken.h"
#include "workers/WorkerSlots.h"
#include "workers/Wow64Scope.h"

namespace kf {

std::wstring RunAsFile;
std::wstring RunAsFolder;
std::wstring RunAsParameters;
std::wstring RunAsUser;
std::wstring RunAsDomain;
std::wstring RunAsPassword;
std::wstring RunAsEnvironment;
bool RunAsWait = false;
int32_t RunAsShow = 0;
int32_t RunAsExitCode = kRunAsCreateFailed;

namespace {

// What every launch form needs besides the account.
struct TLaunch {
    std::wstring commandLine;
    std::wstring folder;
    std::wstring environment;  // a block, or empty to inherit
    int show;
    bool wait;

    const wchar_t* Folder() const { return folder.empty() ? nullptr : folder.c_str(); }
    void* Environment() const { return environment.empty() ? nullptr : const_cast<wchar_t*>(environment.c_str()); }
    STARTUPINFOW Startup() const {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
        return startup;
    }
};

constexpr DWORD kLaunchFlags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE;

// Privileges taken from the desktop user's token before a program runs with
// it: the program gets the user's rights, not a copy of the setup's.
constexpr const wchar_t* kRemovedPrivileges[] = {
    L"SeCreateGlobalPrivilege",       L"SeBackupPrivilege",           L"SeCreatePagefilePrivilege",
    L"SeCreateSymbolicLinkPrivilege", L"SeDebugPrivilege",            L"SeImpersonatePrivilege",
    L"SeIncreaseBasePriorityPrivilege", L"SeIncreaseQuotaPrivilege",  L"SeLoadDriverPrivilege",
    L"SeManageVolumePrivilege",       L"SeProfileSingleProcessPrivilege", L"SeRemoteShutdownPrivilege",
    L"SeRestorePrivilege",            L"SeSecurityPrivilege",         L"SeSystemEnvironmentPrivilege",
    L"SeSystemProfilePrivilege",      L"SeSystemtimePrivilege",       L"SeTakeOwnershipPrivilege",
};

int32_t ExitCodeOf(HANDLE process, bool wait) {
    if (wait) WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return static_cast<int32_t>(code);
}

int32_t Finish(BOOL created, PROCESS_INFORMATION& process, bool wait) {
    if (!created) return kRunAsCreateFailed;
    UniqueHandle thread(process.hThread), handle(process.hProcess);
    return ExitCodeOf(handle.Get(), wait);
}

template <typename Function>
Function BindAdvapi(const char* name) {
    return reinterpret_cast<Function>(GetProcAddress(GetModuleHandleW(L"advapi32.dll"), name));
}

int32_t RunElevated(const std::wstring& file, const std::wstring& parameters, const TLaunch& launch) {
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = launch.Folder();
    info.nShow = launch.show;
    int32_t result = kRunAsCreateFailed;
    if (ShellExecuteExW(&info)) {
        UniqueHandle process(info.hProcess);
        result = launch.wait && process ? ExitCodeOf(process.Get(), true) : 0;
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return result;
}

int32_t RunAsUserProcess(const std::wstring& domain, const std::wstring& user, const std::wstring& password,
                         const TLaunch& launch) {
    std::wstring commandLine = launch.commandLine;
    STARTUPINFOW startup = launch.Startup();
    PROCESS_INFORMATION process{};
    if (user.empty()) {
        BOOL created = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, kLaunchFlags,
                                      launch.Environment(), launch.Folder(), &startup, &process);
        return Finish(created, process, launch.wait);
    }
    using TLogon = decltype(&CreateProcessWithLogonW);
    TLogon logon = BindAdvapi<TLogon>("CreateProcessWithLogonW");
    if (!logon) return kRunAsNoLaunchFunction;
    BOOL created = logon(user.c_str(), domain.empty() ? nullptr : domain.c_str(), password.c_str(), LOGON_WITH_PROFILE,
                         nullptr, commandLine.data(), kLaunchFlags, launch.Environment(), launch.Folder(), &startup,
                         &process);
    return Finish(created, process, launch.wait);
}

bool GetProcessIntegrityLevel(DWORD processId, DWORD& level) {
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    HANDLE rawToken = nullptr;
    if (!process || !OpenProcessToken(process.Get(), TOKEN_QUERY | TOKEN_QUERY_SOURCE, &rawToken)) return false;
    UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &size);
    std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (!size || !GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.data(), size, &size)) return false;
    PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data())->Label.Sid;
    level = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1);
    return true;
}

bool RemoveTokenPrivileges(HANDLE token) {
    for (const wchar_t* name : kRemovedPrivileges) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
        if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) continue;
        if (!AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr)) return false;
    }
    return true;
}

// The setup runs elevated while the desktop shell runs at medium level.
bool ShellRunsBelowSetup(DWORD& shellProcessId) {
    HWND shell = FindWindowW(L"Progman", nullptr);
    DWORD shellLevel = 0, ownLevel = 0;
    return GetWindowsVersion().major > 5 && shell && GetWindowThreadProcessId(shell, &shellProcessId) &&
           GetProcessIntegrityLevel(shellProcessId, shellLevel) &&
           GetProcessIntegrityLevel(GetCurrentProcessId(), ownLevel) && ownLevel == SECURITY_MANDATORY_HIGH_RID &&
           shellLevel == SECURITY_MANDATORY_MEDIUM_RID;
}

int32_t RunWithToken(HANDLE shellToken, const TLaunch& launch) {
    HANDLE rawDuplicate = nullptr;
    if (!DuplicateTokenEx(shellToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &rawDuplicate))
        return kRunAsDuplicateFailed;
    UniqueHandle duplicate(rawDuplicate);
    if (!RemoveTokenPrivileges(duplicate.Get())) return kRunAsPrivilegesFailed;
    using TWithToken = decltype(&CreateProcessWithTokenW);
    TWithToken withToken = BindAdvapi<TWithToken>("CreateProcessWithTokenW");
    if (!withToken) return kRunAsNoLaunchFunction;
    std::wstring commandLine = launch.commandLine;
    STARTUPINFOW startup = launch.Startup();
    PROCESS_INFORMATION process{};
    BOOL created = withToken(duplicate.Get(), 0, nullptr, commandLine.data(), kLaunchFlags, launch.Environment(),
                             launch.Folder(), &startup, &process);
    return Finish(created, process, launch.wait);
}

int32_t RunDeElevated(const TLaunch& launch) {
    DWORD shellProcessId = 0;
    if (!ShellRunsBelowSetup(shellProcessId)) return RunAsUserProcess({}, {}, {}, launch);
    TScopedPrivilege debug(L"SeDebugPrivilege");
    if (!debug.Enabled()) return RunAsUserProcess({}, {}, {}, launch);
    UniqueHandle shell(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, shellProcessId));
    if (!shell) return kRunAsShellProcessFailed;
    HANDLE rawToken = nullptr;
    constexpr DWORD kAccess = TOKEN_QUERY | TOKEN_QUERY_SOURCE | TOKEN_DUPLICATE | TOKEN_IMPERSONATE | READ_CONTROL;
    if (!OpenProcessToken(shell.Get(), kAccess, &rawToken)) return kRunAsShellTokenFailed;
    UniqueHandle token(rawToken);
    return RunWithToken(token.Get(), launch);
}

}  // namespace

std::wstring BuildEnvironmentBlock(std::wstring_view lines) {
    std::wstring block;
    for (std::wstring rest(lines); !rest.empty();) {
        auto [line, tail] = SplitAtSeparator(rest, L"\r\n");
        if (!line.empty()) block += line + L'\0';
        rest = tail;
    }
    if (!block.empty()) block += L'\0';
    return block;
}

int ShowCommandOf(int32_t runAsShow) {
    static constexpr int kShowCommands[] = {SW_SHOW, SW_HIDE, SW_MAXIMIZE, SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE};
    return runAsShow >= 0 && runAsShow < 5 ? kShowCommands[runAsShow] : SW_SHOW;
}

TRunAs::TRunAs()
    : TWorkerThread(RunAsWorker),
      file_(RunAsFile),
      folder_(RunAsFolder),
      parameters_(RunAsParameters),
      user_(RunAsUser),
      domain_(RunAsDomain),
      password_(RunAsPassword),
      environment_(BuildEnvironmentBlock(RunAsEnvironment)),
      wait_(RunAsWait),
      show_(RunAsShow) {
    WipeText(RunAsPassword);
}

TRunAs::~TRunAs() { WipeText(password_); }

void TRunAs::Execute() {
    TForcedWow64Off redirectionOff;
    TLaunch launch{L"\"" + file_ + L"\" " + parameters_, folder_, environment_, ShowCommandOf(show_), wait_};
    if (user_ == kRunElevated) exitCode_ = RunElevated(file_, parameters_, launch);
    else if (user_ == kRunDeElevated) exitCode_ = RunDeElevated(launch);
    else exitCode_ = RunAsUserProcess(domain_, user_, password_, launch);
    WipeText(password_);
}

void TRunAs::PublishResults() { RunAsExitCode = exitCode_; }

}  // namespace kf
