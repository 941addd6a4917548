#include "engine/platform/Processes.h"

#include "engine/core/PathText.h"
#include "engine/core/UniqueHandle.h"
#include "engine/core/WinHandle.h"

#include <tlhelp32.h>

#include <string>
#include <vector>

namespace kf {

namespace {

constexpr DWORD kRemoteExitWait = 3141;
constexpr DWORD kRemoteAccess = PROCESS_CREATE_THREAD | PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                                PROCESS_QUERY_INFORMATION;

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : c; }

bool SameAsciiText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

bool Contains(const wchar_t* text, std::wstring_view part) {
    return part.empty() || std::wstring_view(text).find(part) != std::wstring_view::npos;
}

bool IsOwnWindow(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId == GetCurrentProcessId();
}

struct TWindowSearch {
    std::wstring_view ClassPart, TitlePart;
    bool OthersOnly;
    HWND Found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TWindowSearch*>(data);
    wchar_t className[MAX_PATH] = L"", title[MAX_PATH] = L"";
    GetClassNameW(window, className, MAX_PATH);
    GetWindowTextW(window, title, MAX_PATH);
    if (!Contains(className, search.ClassPart) || !Contains(title, search.TitlePart)) return TRUE;
    if (search.OthersOnly && IsOwnWindow(window)) return TRUE;
    search.Found = window;
    return FALSE;
}

}  // namespace

bool IsProcessRunning(std::wstring_view exeName) { return FindProcessId(exeName) != 0; }

DWORD FindProcessId(std::wstring_view exeName) {
    std::vector<DWORD> ids = FindProcessIds(exeName);
    return ids.empty() ? 0 : ids.front();
}

std::vector<DWORD> FindProcessIds(std::wstring_view exeName) {
    std::vector<DWORD> ids;
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    if (!snapshot || !Process32FirstW(snapshot.Get(), &entry)) return ids;
    do {
        if (SameAsciiText(ExtractFileName(entry.szExeFile), exeName)) ids.push_back(entry.th32ProcessID);
    } while (Process32NextW(snapshot.Get(), &entry));
    return ids;
}

bool HasProcessEnded(DWORD processId) {
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    return !process || WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
}

bool TerminateProcessRemote(DWORD processId, UINT exitCode) {
    UniqueHandle opened(OpenProcess(kRemoteAccess, FALSE, processId));
    UniqueHandle process;
    if (!opened || !DuplicateHandle(GetCurrentProcess(), opened.Get(), GetCurrentProcess(), process.Receive(),
                                    PROCESS_ALL_ACCESS, FALSE, 0))
        return false;
    DWORD currentCode = 0;
    if (!GetExitCodeProcess(process.Get(), &currentCode)) return false;
    // Kernel32 lies at the same address in every process of one machine type.
    auto exitProcess = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "ExitProcess"));
    UniqueHandle thread(CreateRemoteThread(process.Get(), nullptr, 0, exitProcess,
                                           reinterpret_cast<void*>(static_cast<ULONG_PTR>(exitCode)), 0, nullptr));
    if (!thread) return false;
    WaitForSingleObject(process.Get(), kRemoteExitWait);
    return true;
}

int QueryServiceState(std::wstring_view machine, std::wstring_view service) {
    std::wstring machineName(machine);
    TServiceHandle manager(OpenSCManagerW(machineName.empty() ? nullptr : machineName.c_str(), nullptr,
                                          SC_MANAGER_CONNECT));
    TServiceHandle opened(manager ? OpenServiceW(manager.Get(), std::wstring(service).c_str(), SERVICE_QUERY_STATUS)
                                  : nullptr);
    SERVICE_STATUS status{};
    if (!opened || !QueryServiceStatus(opened.Get(), &status)) return -1;
    return static_cast<int>(status.dwCurrentState);
}

bool FindOrCloseWindow(std::wstring_view classPart, std::wstring_view titlePart, bool close, bool othersOnly) {
    if (classPart.empty() && titlePart.empty()) return false;
    TWindowSearch search{classPart, titlePart, othersOnly};
    // The system lists the windows first: a walk from window to window ended
    // early when another program closed the window it stood on.
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found && close) {
        PostMessageW(search.Found, WM_CANCELMODE, 0, 0);
        PostMessageW(search.Found, WM_CLOSE, 0, 0);
    }
    return search.Found != nullptr;
}

}  // namespace kf
