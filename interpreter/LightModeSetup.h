#pragma once
// "Run Light Mode Setup" turns a light-mode setup data file into a setup
// program by putting this engine in front of it, and puts the user's file
// back afterwards. Nothing of the user's is overwritten or deleted: the
// archive library is placed beside the file only when none is there (and
// only that copy is removed again), and the user's file, kept under
// File + ".nox" while the joined setup runs, gets its name back after the
// setup ended when it still runs: before the run ends, or at the next
// restart when the setup outlives the run.
#include <windows.h>

#include <string>

namespace kf {

class TLightModeSetup {
public:
    // False, and nothing changed, when File cannot be joined.
    bool Prepare(const std::wstring& file);
    // Puts the user's file back and removes the library it placed. False
    // while the joined setup still runs (its file is in use): ask again later.
    // A user's file that cannot get its name back stays under ".nox", and the
    // trace says so.
    bool TryRestore();
    // Leaves the restore to the next restart: the joined file and the placed
    // library are deleted then and the user's file gets its name back. False
    // when the restart cannot be asked to (it needs an administrator).
    bool RestoreAtRestart() const;
    const std::wstring& File() const { return file_; }

private:
    std::wstring file_;
    std::wstring placedLibrary_;  // empty: the library beside the file is not ours
};

// Restores Setup in the background once the setup started from it has ended.
void RestoreWhenEnded(TLightModeSetup setup);
// The run's end: waits for the background restores, at most the bound. A
// setup still running then keeps the user's file under ".nox"; the trace
// says so, and the restart puts it back.
void FinishLightModeRestores();
// How long the run's end waits (30 s unless a test sets another); gives
// the former bound.
DWORD SetLightModeRestoreBound(DWORD milliseconds);

}  // namespace kf
