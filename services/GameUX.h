#pragma once
// Game Explorer registration through the helper library that the setup
// carries (its resource "GAMEUX"), written once per run into the support
// folder under a name of its own, so that it never stands in for the
// system's own Game Explorer library. The helper is called on a thread of
// its own while the caller waits with its window messages handled, within
// a time-out and until the caller stops waiting.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kf {

// The result when the helper's export was not called (no helper, not
// loadable, no such export).
inline constexpr int32_t kGameExplorerNotCalled = 0x7FFFFFFF;
// The result when the wait gave up on the call: the time-out passed, the
// caller stopped it, or the thread could not be waited for.
inline constexpr int32_t kGameExplorerNoAnswer = 0x7FFFFFFE;

// Writes the helper into Folder on the first call of the run: true when it
// was written now. A failed write is not tried again. Module holds the
// resource (null: the setup executable).
bool ExtractGameExplorerHelper(const std::wstring& folder, HMODULE module = nullptr);
// The helper's path once it was asked for; empty before.
const std::wstring& GameExplorerHelperPath();
// Forgets the helper (a new run, or a test).
void ResetGameExplorerHelper();

// GameExplorerInstallA(first path, second path, scope) and
// GameExplorerUninstallA(path) of the helper, called on the calling thread.
int32_t CallGameExplorerInstall(const std::wstring& path1, const std::wstring& path2, int32_t scope);
int32_t CallGameExplorerUninstall(const std::wstring& path);

// True when the caller no longer waits (the user cancelled).
using TGameExplorerStop = std::function<bool()>;

// The same on a thread of their own, waited for here with the window
// messages handled, until the call ends, Stop answers true or the time-out
// passes. A call given up on runs on by itself.
int32_t InstallGameExplorerEntry(const std::wstring& path1, const std::wstring& path2, int32_t scope,
                                 const TGameExplorerStop& stop = {});
int32_t UninstallGameExplorerEntry(const std::wstring& path, const TGameExplorerStop& stop = {});
// How long a call may take (two minutes unless a test sets another); gives
// the former time-out.
DWORD SetGameExplorerTimeout(DWORD milliseconds);
// A call given up on still runs: its helper stays loaded, so neither the
// helper nor the folder it was written into can be deleted meanwhile.
bool IsGameExplorerCallRunning();

}  // namespace kf
