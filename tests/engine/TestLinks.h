#pragma once
// Links to folders for tests of code that must not follow them: a junction
// where the system makes one, else under Wine a symbolic link of the host,
// which Wine reports as a reparse point.
#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"

#include <windows.h>
#include <winioctl.h>

#include <cstdio>
#include <string>

namespace kf::test {

// A junction through the system's mount-point call.
inline bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    struct MountPointBuffer {
        DWORD tag;
        WORD dataLength, reserved, substituteOffset, substituteLength, printOffset, printLength;
        wchar_t paths[1024];
    } buffer{};
    std::wstring substitute = L"\\??\\" + target;
    buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
    buffer.substituteLength = static_cast<WORD>(substitute.size() * 2);
    buffer.printOffset = static_cast<WORD>(buffer.substituteLength + 2);
    buffer.printLength = static_cast<WORD>(target.size() * 2);
    memcpy(buffer.paths, substitute.c_str(), buffer.substituteLength);
    memcpy(reinterpret_cast<char*>(buffer.paths) + buffer.printOffset, target.c_str(), buffer.printLength);
    buffer.dataLength = static_cast<WORD>(8 + buffer.printOffset + buffer.printLength + 2);
    CreateDirectoryW(link.c_str(), nullptr);
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD returned = 0;
    bool made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataLength + 8, nullptr, 0, &returned,
                                nullptr);
    CloseHandle(handle);
    if (!made) RemoveDirectoryW(link.c_str());
    return made;
}

inline std::string UnixPath(const std::wstring& path) {
    using TGetUnixName = char*(CDECL*)(const wchar_t*);
    auto getUnixName = reinterpret_cast<TGetUnixName>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* name = getUnixName ? getUnixName(path.c_str()) : nullptr;
    std::string result = name ? name : "";
    if (name) HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// Starts a command of the host (Wine runs its programs natively), such as
// "/bin/ln -s a b". For a program of the host, Wine's CreateProcess reports
// success with thread and process handles it never set: it resumes whatever
// handle the stack held there, and the caller closes it, which may be a
// handle the caller still uses (a lost cached registry key left every later
// COM object of a test program unreadable). Wine's start program runs the
// command in its own process, where that does no harm; the command's own
// end is not reported, so callers wait for its effect.
inline bool StartHostProgramOnce(const std::string& commandLine) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring start = std::wstring(system) + L"\\start.exe";
    std::wstring command = L"start.exe /unix " + Utf8ToWide(commandLine);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(start.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process)) {
        fprintf(stderr, "start.exe did not start (error %lu): %s\n", GetLastError(), commandLine.c_str());
        return false;
    }
    DWORD code = 1;
    const bool ended = WaitForSingleObject(process.hProcess, kFaultBoundMs) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!ended || code != 0) fprintf(stderr, "start.exe ended with %lu: %s\n", code, commandLine.c_str());
    return ended && code == 0;
}

// Making a host link failed once in a full parallel run, at once (195 ms),
// and not again in 200 tries under load: Wine's start of a process, like
// the one another test saw fail once, is tried up to three times, and each
// failure is printed with its error so that a recurrence names its cause.
inline bool StartHostProgram(const std::string& commandLine) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (StartHostProgramOnce(commandLine)) return true;
    return false;
}

inline bool IsLink(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Waits until Done holds, checking it again whenever a name in Folder
// changes (a host program's change reaches Wine's notifications too), with
// a bound only a fault reaches.
template <typename Done>
bool WaitForFolderChange(const std::wstring& folder, Done done) {
    HANDLE change = FindFirstChangeNotificationW(folder.c_str(), FALSE,
                                                 FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME);
    if (change == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "no change notification for the folder (error %lu)\n", GetLastError());
        return done();
    }
    bool reached = done();
    while (!reached && WaitForSingleObject(change, kFaultBoundMs) == WAIT_OBJECT_0) {
        reached = done();
        FindNextChangeNotification(change);
    }
    FindCloseChangeNotification(change);
    return reached || done();
}

inline bool WaitUntil(bool wanted, const std::wstring& link) {
    const std::wstring folder = link.substr(0, link.find_last_of(L'\\'));
    return WaitForFolderChange(folder, [&] { return IsLink(link) == wanted; });
}

// A symbolic link of the host named LinkName in LinkFolder, to Target. Wine
// cannot make junctions; such a link stands in for one (Wine reports a link
// to a folder as a reparse point without a tag, and shows a link to a file as
// that file).
inline bool MakeHostSymlink(const std::wstring& linkFolder, const std::wstring& linkName, const std::wstring& target) {
    const std::wstring path = linkFolder + L"\\" + linkName;
    std::string link = UnixPath(linkFolder) + "/" + WideToUtf8(linkName);
    return StartHostProgram("/bin/ln -s \"" + UnixPath(target) + "\" \"" + link + "\"") &&
           WaitForFolderChange(linkFolder, [&] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; });
}

// Wine cannot remove a link either; the host does it at the end of a test.
inline void RemoveLeftoverLink(const std::wstring& path) {
    if (IsLink(path) && StartHostProgram("/bin/rm \"" + UnixPath(path) + "\"")) WaitUntil(false, path);
}

// A host link to a file, which Wine shows as that file and cannot remove,
// removed by the host (its target must exist, so that the removal shows).
inline bool RemoveHostFileLink(const std::wstring& path) {
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    return StartHostProgram("/bin/rm -f \"" + UnixPath(path) + "\"") &&
           WaitForFolderChange(folder, [&] { return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

inline bool MakeFolderLink(const std::wstring& folder, const std::wstring& name, const std::wstring& target) {
    return MakeJunction(folder + L"\\" + name, target) ||
           (RunningUnderWine() && MakeHostSymlink(folder, name, target));
}

}  // namespace kf::test
