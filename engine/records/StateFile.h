#pragma once
// The state file: what a setup run decided (component table, target folder,
// all-users choice, start-menu folder, kept variables, 64-bit mode, cache
// override, engine choice, whether an install was applied), so that a later
// run of the product starts from it. UTF-8 lines: six lists each closed by
// a line "$", four value lines, then name/value pairs.
#include "engine/records/ComponentTable.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kf {

// The names of the variables the state file carries (no repeats, case
// ignored). Main thread only.
std::vector<std::wstring>& PersistentVariables();
void AddPersistentVariable(std::wstring_view name);

// The engine values of the trailer that do not live in variables.
struct TStateTrailer {
    std::wstring SetupPlatform = L"Win32";
    bool ApplyInstallCalled = false;
};

// The values of a save besides the component lists.
struct TStateValues {
    std::wstring TargetDir, AllUsers, StartMenu;
    std::wstring ShortDataDir;  // empty for a save without source
    std::vector<std::pair<std::wstring, std::wstring>> Persistent;
    std::wstring OverrideCache, NativeEngine;
    TStateTrailer Trailer;
};

// A value with every line break (CR LF, CR or LF) as "$NEWLINE$", so that
// it stays one line.
std::wstring EncodeStateValue(std::wstring_view value);

// The lines of a whole file.
std::vector<std::wstring> FormatStateFile(const TComponentTable& table, const TStateValues& values);
// An old file's six lists and four value lines kept line for line, the
// rest rewritten from Values; an old file with fewer than six lists comes
// back unchanged.
std::vector<std::wstring> RewriteStateTail(const std::vector<std::wstring>& old, const TStateValues& values);

// A file read back: the six lists, the four value lines, the pairs.
struct TStateFileContent {
    std::vector<std::wstring> Lists[6];
    bool HasTail = false;
    std::wstring TargetDir, AllUsers, StartMenu;
    std::wstring ShortDataDir;  // the data folder the run had; only a maintenance run reads it
    std::vector<std::pair<std::wstring, std::wstring>> Pairs;
};
TStateFileContent ParseStateFile(const std::vector<std::wstring>& lines);

// Puts a read file into the engine: lists appended to the table (Merge off;
// OldData drops the sizes) or states merged by name and the deleted, hidden
// and locked lists replaced (Merge on); variables set with the context
// "LoadComponents"; the trailer's engine values into Trailer. A state list
// shorter than the names (appending: of another length), or appended sizes
// that are not pairs of a name and an integer, raise EEngineError before
// anything changes.
void ApplyStateFile(const TStateFileContent& content, bool merge, bool oldData, TComponentTable& table,
                    TStateTrailer& trailer);

// File level. Save: whole file (atomically) or, with WholeFile off, the
// tail of an existing file (nothing when it does not exist); I/O errors
// raise EEngineError. Load: nothing when the file does not exist; with
// Merge off a missing file is looked for as a cached setup's state file in
// its folder. It gives the data folder the file records (empty for none).
void SaveStateFile(std::wstring_view path, const TComponentTable& table, const TStateValues& values, bool wholeFile);
std::wstring LoadStateFile(std::wstring_view path, bool merge, bool oldData, TComponentTable& table,
                           TStateTrailer& trailer);

// The engine's calls: the component table, the variables ("TARGETDIR",
// "ALLUSERS", "STARTMENU", the kept ones, "OVERRIDECACHE", "NATIVE_ENGINE"),
// the 8.3 form of the data folder (none with NoSource; the installed
// product's when the run's holds no setup sources), the setup platform and
// whether an install was applied.
void SaveFeatureSelections(std::wstring_view path, bool noSource, bool wholeFile);
void LoadFeatureSelections(std::wstring_view path, bool merge, bool oldData);

// The installed product's files in the product cache folder of PackagePath:
// that folder followed by the setup base name (add ".dat", ".par", ".lnk").
std::wstring InstalledStateBase(std::wstring_view packagePath);
// Loads the installed product's state file (Merge off, OldData off: its
// lists are appended to the table's) and, when it exists, replaces the
// deferred command list with its ".par" file (an unreadable one raises) and
// the pin lists with its ".lnk" file. The data folder the install ran from
// goes to Startup().InstalledDataDir (empty when the file names none).
// Nothing is read from a folder the run's own rule refuses (FolderTrust.h).
void LoadInstalledProductState(std::wstring_view packagePath);
// Replaces the run's and the installed product's pin lists with the lines
// of a ".lnk" pin list file.
void LoadInstalledPins(std::wstring_view path);

}  // namespace kf
