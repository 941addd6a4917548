#pragma once
// The native engine's undo record. Before each change to the system the
// engine writes one entry: the undo operation's name, its data items (one
// comma text), a progress weight and the setup platform in force. Entries
// collect in memory (the pending log) and are appended to four parallel
// UTF-8 files (in a script run at once, before the change is made:
// UndoRecordPlace.h) that share one base path: base + ".native.elements.log",
// ".native.data.log", ".native.weight.log" and ".native.bitness.log".
// Line N of the four files is entry N, oldest first.
#include "engine/platform/IniFile.h"
#include "engine/records/FolderTrust.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

struct TNativeLogLists {
    std::vector<std::wstring> Elements, Data, Weight, Bitness;
    size_t Count() const { return Elements.size(); }
    void Clear();
};

// An operation the engine performs and the undo written for it.
struct TNativeLogAction {
    std::wstring_view Operation;
    std::wstring_view Undo;
    long long Weight;
};
// The actions; null for a name outside the table (case significant).
// Besides the twelve of the log format: "Delete Registry" (the script
// command: root and computer, key, then the deleted entries as the
// registry tree's fields) is undone by "Restore Deleted Registry";
// "Replace File" (target, its backup, a staging file waiting for the next
// restart) by "Restore File"; "Move File" (target, source) by "Move File
// Back"; and a "Write Registry" over a value that exists by "Restore
// Registry" (root and computer, key, name, then the former value as the
// registry tree's fields); an "Edit INI File" that replaces or deletes a
// value by "Restore INI Entry" (file, section, key, the former value, and
// "TRUE" when an uninstall removes the key); a change of a service's
// configuration by "Restore Service" (the service name, then the former
// setting as ServiceSettingFields gives it); a user, group or share that
// the script created (server and name) by "Delete User", "Delete Group" or
// "Delete Share".
// A string value of a file association (root and computer, key, name, the
// data written) is logged as "Write Registry" is, except that over another
// program's value its undo is "Restore Association" (root and computer,
// key, name, the data written, then the former value as the registry
// tree's fields): a rollback puts the former value back, and so does an
// uninstall while the value still holds the data written.
constexpr std::wstring_view kReplaceAssociation = L"Replace Association";
// An item that "Write Registry" added to a multi-string ("APPEND" or
// "PREPEND": root and computer, key, name, the item, the type; the log adds
// "TRUE" and the former value as the registry tree's fields when the value
// was there before, else "FALSE" and the keys the write creates, deepest
// first) is undone by "Remove Registry Item", which takes that item out
// again and leaves the value's other items.
constexpr std::wstring_view kAddRegistryItem = L"Add Registry Item";
// A file an install writes or keeps that the system's restart queue would
// have taken away (the file, then each pair taken off the queue as its
// source and destination) is undone by "Queue File at Restart": a rollback
// queues those pairs again, so that a file a removal left to the restart's
// deletion goes at the restart still; an uninstall, which removes the file
// itself, leaves the queue.
constexpr std::wstring_view kKeepFileAtRestart = L"Keep File at Restart";
// A value written only where none was ("Edit INI File" mode 1, "Set
// Environment" mode 1) is the user's once changed: its entry carries this
// word and the value written ("Edit INI File": file, section, key, an empty
// item, the word, the value; "Set Environment": its items up to the
// "TRUE" of a variable set whole, then the word), and the undo takes the
// value out only while it still holds what was written.
constexpr std::wstring_view kWrittenWhereNoneWas = L"WHERE NONE WAS";
// An "Edit INI File" entry of a key the edit writes (items 4 and 5 as above,
// or empty) names in item 6 what stood where it wrote, which the removal
// gives back: the key's line, or the section, or the file, that the edit
// added. No item 6 (and an older build's entry): the section without the key.
std::wstring IniKeyPlaceWord(TIniKeyPlace place);
TIniKeyPlace IniKeyPlaceFromWord(std::wstring_view word);
// Item 7 of an "Edit INI File" or "Replace INI Entry" entry whose value
// holds a character past ASCII written into a file of ASCII text without a
// byte-order mark (TIniKey::Plain): its undo writes ASCII text back so.
constexpr std::wstring_view kIniFileWasAscii = L"WAS ASCII TEXT";
// A file "Install Files" put only where none was (its line keeps an
// existing file: the file, then the SHA-256 digest of what was installed)
// is undone by "Delete File Unless Changed", which removes it as "Delete
// File" does only while it still holds those bytes.
constexpr std::wstring_view kCreateFileWhereNoneWas = L"Create File Where None Was";
const TNativeLogAction* FindNativeLogAction(std::wstring_view operation);

// The root key handles as the log writes them: the handle value read as a
// signed 32-bit number (HKEY_LOCAL_MACHINE is -2147483646).
std::wstring RootKeyText(HKEY root);
// Null for a text that names none of the four predefined roots.
HKEY RootKeyFromText(std::wstring_view text);
std::wstring RootKeyName(HKEY root);

// What an entry depends on: the keys and folders that do not exist yet are
// the ones the operation will create. The default asks the system.
class INativeLogProbe {
public:
    virtual ~INativeLogProbe() = default;
    virtual bool RegistryKeyExists(HKEY root, std::wstring_view computer, std::wstring_view key) = 0;
    // The value's type and data; false when there is no such value.
    virtual bool ReadRegistryValue(HKEY root, std::wstring_view computer, std::wstring_view key,
                                   std::wstring_view name, DWORD& type, std::vector<uint8_t>& data) = 0;
    virtual bool FolderExists(std::wstring_view folder) = 0;
};
// Null restores the system probe (tests).
void SetNativeLogProbe(INativeLogProbe* probe);

// The entries written since the last append, as they stand: for a thread
// that knows no worker writes them meanwhile (tests). The calls below take
// the entries' lock: the end of a run that gave up on the native engine's
// worker takes them while that worker may still be writing.
TNativeLogLists& PendingNativeLog();
// The pending entries, which are pending no more.
TNativeLogLists TakePendingNativeLog();

// "NATIVE_LOGGING" equal to "FALSE" (any case) turns recording off.
bool IsNativeLoggingOff();
void WriteNativeLogEntry(std::wstring_view operation, std::wstring_view data);
// Whether the run changed the system through the native engine: an entry
// came since the last reset (recorded, or not with logging off).
bool NativeChangesMade();
void ResetNativeChangesMade();
// Drops the last entry (the operation did not take place): the last
// pending one, else the one the run wrote ahead of its change.
void RemoveLastNativeLogEntry();

// The four file names of a base.
std::vector<std::wstring> NativeLogFileNames(std::wstring_view base);

// The outermost of the folders that making the missing Folder creates,
// with a trailing backslash.
std::wstring OutermostMissingFolder(const std::wstring& folder);
// Whether entries are pending, and how many.
bool HasPendingNativeLog();
size_t PendingNativeLogCount();
// Appends the pending entries to Base's files (making its folder when
// there is something to write; CreatedFolder then names the outermost
// folder that was made) and takes them out of the pending lists once all
// four files took them (entries added meanwhile stay); then repairs the set.
// False when entries stay pending (a full disk). Where the run's record
// lives, and whether its folder may be used, is UndoRecordPlace's to say:
// the engine appends through it.
bool AppendNativeLogs(std::wstring_view base, std::wstring& createdFolder);
// Appends the pending entries to a set an append of this run made whole and
// checked, without reading or repairing it again (one entry at a time, as
// each is made): the number appended, 0 when the files are not all there
// or not all of them took the entries (then repaired; the entries stay
// pending for a full append).
size_t AppendToCheckedNativeLogs(std::wstring_view base);
// How the undo record's lines reach a file (AppendUtf8Lines by default).
// Replaced in tests, to fail as a full disk does; null restores the
// default. Gives the former one.
using TNativeLogAppend = bool (*)(std::wstring_view path, const std::vector<std::wstring>& lines);
TNativeLogAppend SetNativeLogAppend(TNativeLogAppend append);
// Reads the four files (missing ones as empty) and, when their line counts
// differ or a file ends inside a line (ReadNativeLogFile), writes them back
// trimmed, the trace naming each line cut short; checks the result once
// more. Nothing when a file that exists cannot be read or is no UTF-8 text.
// False when a file still ends inside a line (it could not be written).
bool RepairNativeLogFiles(std::wstring_view base, bool alreadyRepaired = false);
// Cuts every list to the shortest; true when their lengths differed.
bool TrimListsToCommonCount(TNativeLogLists& lists);
// True when the four files exist and, without Create, still hold what this
// process wrote to them (WrittenLogSets.h); with Create, makes all four
// when none exists (a partial set is never completed, and none is left
// behind when one of the four cannot be made).
bool EnsureNativeLogFiles(std::wstring_view base, bool create);
// A script's change of "NATIVE_LOGGING" to Value: the pending entries go to
// the set of the base in use before the change (for a new base path only
// once its four files exist). Returns the value to store: empty when the new
// base's files cannot be made, or its folder fails the check of a folder
// the script names (it is then left as it is).
std::wstring ChangeNativeLogging(std::wstring_view value);
// The entries a set holds now: its shortest file's line count (0 for a
// missing or unreadable file).
size_t NativeLogEntryCount(std::wstring_view base);
// One file's lines as every reader of a set takes them. Each line is
// appended with its line end, so a last line without one was cut short by
// a kill or a full disk in the middle of an append: it is no entry, and its
// text goes to Cut (when given). Every build wrote each line with its end.
// False when the file cannot be read (a missing one included).
bool ReadNativeLogFile(std::wstring_view file, std::vector<std::wstring>& lines, std::wstring* cut = nullptr);
// The four files' lines as they stand, untrimmed (a missing or unreadable
// file has none): what a removal finds before it repairs the set. Cuts
// receives each file's line cut short, or an empty text.
TNativeLogLists ReadNativeLogFiles(std::wstring_view base, std::vector<std::wstring>* cuts = nullptr);
// Reads a set (trimmed to a common count); a missing file, and a folder
// that the rule of its owner refuses (FolderTrust.h), raise EEngineError.
TNativeLogLists ReadNativeLogSet(std::wstring_view base, TFolderOwner owner = TFolderOwner::Run);
// Writes a set whole (with byte-order marks), then repairs it.
void WriteNativeLogSet(std::wstring_view base, const TNativeLogLists& lists);

// "Apply Changes" carries a product's set across the removal of its cache
// folder with these two: Load reads the set where the run's record lives
// (its four files must exist, in a folder its owner's rule allows:
// EEngineError otherwise), Save writes it into the place a record kept at a
// removal goes (UndoRecordPlace().KeptBase(): the revision code's cache
// folder where later runs look), made as a cache folder when missing; a set
// without entries is not written back. A folder that cannot be used gets
// nothing: Save then says so in the trace and returns false.
void LoadNativeLogs();
bool SaveNativeLogs();

bool HasNativeLogs(std::wstring_view productCode);
// The running setup's own product has its log set and registered cache.
bool IsNativeInstallPresent();
// Windows Installer's states: 5 installed, 2 absent.
inline constexpr int kProductInstalled = 5;
inline constexpr int kProductAbsent = 2;
inline constexpr int kProductAdvertised = 1;
int QueryNativeProductState(std::wstring_view productCode);
int QueryMsiProductState(std::wstring_view productCode);
int QueryProductStateAnyEngine(std::wstring_view productCode);

// The setup's Windows Installer package path in the support folder (support
// folder + setup base name + ".msi"), which decides the cache root.
std::wstring SetupPackagePath();

}  // namespace kf
