// A download plug-in for the download thread's tests. A URL that contains
// "plugin-ok" is "downloaded": the file gets the URL's text, the progress
// callback hears "plugin text" at 60 and then "$VRYN$" at 40, and the answer is 0. One
// that contains "plugin-crash" ends in an access violation the plug-in does not
// handle. One that contains "plugin-endless" calls the progress callback
// until it answers stop, as a plug-in that follows a mirror's redirects for
// ever would, and then fails with 2. One that contains "plugin-silent" never
// calls it and returns 3 only once the event "kf-download-plugin-release-PID"
// is set, as a plug-in that follows a mirror's redirects for ever without
// asking would never return. Any other URL fails with 1. Every call appends its URL and resume
// flag to the file named like the target with ".calls" added.
#include <windows.h>

#include <cstdint>
#include <string>

using TProgress = unsigned char(__stdcall*)(int32_t percent, const wchar_t* text);

namespace {

void Append(const std::wstring& path, const std::wstring& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

// The event that lets a "plugin-silent" call return: one of this process's.
std::wstring ReleaseEventName() { return L"kf-download-plugin-release-" + std::to_wstring(GetCurrentProcessId()); }

}  // namespace

extern "C" __declspec(dllexport) int32_t __stdcall RunTimeDownloadW(HWND, const wchar_t* url, const wchar_t* target,
                                                                     const wchar_t*, const wchar_t*, const wchar_t*,
                                                                     const wchar_t*, const wchar_t* extra,
                                                                     uint32_t resume, TProgress progress) {
    const std::wstring address = url;
    Append(std::wstring(target) + L".calls", address + L" " + std::to_wstring(resume) + L" " + extra + L"\n");
    if (address.find(L"plugin-crash") != std::wstring::npos) RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
    if (address.find(L"plugin-endless") != std::wstring::npos) {
        // Yields rather than waits: the test waits for the limit, not for time.
        while (progress(10, L"redirected again")) SwitchToThread();
        return 2;
    }
    if (address.find(L"plugin-silent") != std::wstring::npos) {
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, ReleaseEventName().c_str());
        WaitForSingleObject(release, INFINITE);
        CloseHandle(release);
        return 3;
    }
    if (address.find(L"plugin-ok") == std::wstring::npos) return 1;
    progress(60, L"plugin text");
    progress(40, L"$VRYN$");
    DeleteFileW(target);
    Append(target, address);
    return 0;
}
