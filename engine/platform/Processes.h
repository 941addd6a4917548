#pragma once
// Other processes, services and windows: finding a process by its
// executable's file name, ending one, asking a service's state, and finding
// or closing a top-level window.
#include <windows.h>

#include <string_view>
#include <vector>

namespace kf {

// Executable file names (setup.exe) compared without regard to the case of
// ASCII letters.
bool IsProcessRunning(std::wstring_view exeName);
// The id of the first such process; 0 when there is none.
DWORD FindProcessId(std::wstring_view exeName);
// The ids of all such processes, in the system's order.
std::vector<DWORD> FindProcessIds(std::wstring_view exeName);
// True when the process has ended or no longer exists.
bool HasProcessEnded(DWORD processId);
// Ends the process by a thread started inside it at ExitProcess, so that it
// ends itself with ExitCode; waits up to 3141 ms for it. False, with the
// reason as the last error, when the process cannot be reached.
bool TerminateProcessRemote(DWORD processId, UINT exitCode);

// The service's current state (1 stopped ... 7 paused), or -1 when it cannot
// be asked. An empty Machine is the local one.
int QueryServiceState(std::wstring_view machine, std::wstring_view service);

// The first top-level window whose class name contains ClassPart and whose
// title contains TitlePart (case-sensitive; an empty part matches all); with
// Close it is asked to close. OthersOnly passes over the windows of the
// engine's own process. False when both parts are empty or none matches.
bool FindOrCloseWindow(std::wstring_view classPart, std::wstring_view titlePart, bool close,
                       bool othersOnly = false);

}  // namespace kf
