#pragma once
// "Run Light Mode Setup" turns a light-mode setup data file into a setup
// program by putting this engine in front of it, and puts the user's file
// back afterwards. Nothing of the user's is overwritten or deleted: the
// archive library is placed beside the file only when none is there (and
// only that copy is removed again), and the user's file, kept under
// File + ".nox" while the joined setup runs, always gets its name back,
// after the setup ended when it still runs.
#include <string>

namespace kf {

class TLightModeSetup {
public:
    // False, and nothing changed, when File cannot be joined.
    bool Prepare(const std::wstring& file);
    // Puts the user's file back and removes the library it placed. False
    // while the joined setup still runs (its file is in use): ask again later.
    bool TryRestore();

private:
    std::wstring file_;
    std::wstring placedLibrary_;  // empty: the library beside the file is not ours
};

// Restores Setup in the background once the setup started from it has ended.
void RestoreWhenEnded(TLightModeSetup setup);
// Waits until every background restore is done (the run's end).
void FinishLightModeRestores();

}  // namespace kf
