#pragma once
// The script variables that choose and tune the native install engine,
// read at every use (nothing is cached), the engine's run flags, and the
// recording of install commands for Windows Installer when the native
// engine is off. A value "without regard to case" is compared whole: a
// leading blank makes it another value.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// "NATIVE_ENGINE" equals "TRUE" without regard to case; anything else,
// "-1" and the empty text included, is off.
bool IsNativeEngine();
// "DELAYUNTIL_APPLYCHANGES" equals "TRUE": queue operations until "Apply Changes".
bool IsDelayUntilApplyChanges();

// "NATIVE_OVERWRITE": exactly one of Never, Always and Prompt;
// "NATIVE_OVERWRITE_OLDER" sets Older besides.
struct TNativeOverwriteMode {
    bool Older = false, Never = false, Always = false, Prompt = false;
};
TNativeOverwriteMode GetNativeOverwriteMode();

// "NATIVE_ERROR": exactly one of the four.
struct TNativeErrorMode {
    bool Abort = false, Retry = false, Ignore = false, Prompt = false;
};
TNativeErrorMode GetNativeErrorMode();

// Set by "Apply Changes" after a completed install (and carried by the
// state file).
extern std::atomic<bool> ApplyInstallCalled;
// Set by this run's own completed install: what it changed is committed.
// A maintenance run loads ApplyInstallCalled with the state, but until it
// commits, what it changes is its own to take back.
extern std::atomic<bool> RunInstallCommitted;
// "NATIVE_ROLLBACK" is not "FALSE" and the run committed no install.
bool IsNativeRollbackEnabled();

// The commands recorded for Windows Installer while the native engine is
// off: name line, value line, ... with each CR LF as "$NEWLINE$". Lives for
// one script run (the run set-up empties it) and in the ".par" file.
std::vector<std::wstring>& DeferredCommandList();
void AddDeferredCommandLine(std::wstring_view text);

// The properties the next Windows Installer package gets in its Property
// table: names and values at the same positions, each value's CR LF as
// "$NEWLINE$". Absent until the first pair; the runner takes them.
struct TMsiStringPairs {
    std::vector<std::wstring> Names, Values;
};
std::optional<TMsiStringPairs>& PendingMsiStringPairs();
void AddMsiStringPair(std::wstring_view name, std::wstring_view value);
// The install commands' and the run set-up's way of recording a pair.
inline void AddDeferredMsiCommand(std::wstring_view name, std::wstring_view value) { AddMsiStringPair(name, value); }

// What "Advertised Shortcut" and "Advertised File Type" ask of the package's
// own rows: the row (the shortcuts of a Directory key, or a ProgId), its new
// name and its description. "Apply Changes" writes them into the package it
// runs; the run set-up empties both lists.
struct TMsiNameTriple {
    std::wstring Key, Name, Description;
};
std::vector<TMsiNameTriple>& ShortcutUpdateList();
std::vector<TMsiNameTriple>& ProgIdUpdateList();

}  // namespace kf
