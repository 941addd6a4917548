#pragma once
// Windows Installer's messages while the engine runs a package: its own
// dialogs are off, and every message comes here instead. Errors, warnings
// and questions become message boxes over the shown page (none in a silent
// run, which takes the stated default answers), the progress messages
// become one position and range that a callback publishes in the variable
// store, and that callback's "stop" turns every next message into a cancel.
#include "workers/MsiProgress.h"

#include <windows.h>
#include <msi.h>

#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Returns false to cancel the installation.
using TMsiProgressCallback = bool (*)(const std::wstring& text, int64_t minimum, int64_t total, int64_t position);

// Set by the runner before a run; the handlers alone touch it during a run
// (on the installer's calling thread).
struct TMsiUiState {
    bool SuppressBoxes = false;
    std::wstring Caption;
    HWND PageWindow = nullptr;
    TMsiProgressState Progress;
    std::wstring LastErrorMessage;
};
TMsiUiState& MsiUi();

// The text handler's answer for one message (MessageType with its box
// style bits in the low 24 bits).
int HandleMsiMessage(UINT messageType, std::wstring_view message, TMsiProgressCallback callback);
// The files-in-use box of the record handler: the formatted record, then
// each field that is neither empty nor a number on a line of its own.
int HandleFilesInUse(const std::wstring& formatted, const std::vector<std::wstring>& fields);

// The handlers given to Windows Installer; Context is the progress callback.
INT CALLBACK MsiUIHandler(LPVOID context, UINT messageType, LPCWSTR message);
INT CALLBACK MsiUIRecordHandler(LPVOID context, UINT messageType, MSIHANDLE record);

// Publishes the progress in the thread variables; true while
// "VRYN_thCancelled" is exactly "FALSE".
bool MsiProgressCallback(const std::wstring& text, int64_t minimum, int64_t total, int64_t position);

// The message filters the runner registers the handlers with.
inline constexpr DWORD kMsiUiFilter = 0x1B007FFF;
inline constexpr DWORD kMsiUiFilterWithoutRestartManager = 0x7FDF;

}  // namespace kf
