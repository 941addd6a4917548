#pragma once
// How a command handler reads the parameters of its line and writes its
// result variable. Parameter N is the N-th line after the line's key in the
// compiled script's parameter store (parameter 0 is the localisation key);
// each handler treats the raw text as one of the kinds below.
#include "engine/core/TextParts.h"
#include "interpreter/ScriptRun.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The raw text of parameter N of the current line.
std::wstring Param(const TScriptRun& run, int n);
// Variable references expanded.
std::wstring ParamText(const TScriptRun& run, int n);
// Expanded, then expanded as a path (doubled backslashes folded).
std::wstring ParamPath(const TScriptRun& run, int n);
// Expanded as a path only.
std::wstring ParamPathOnce(const TScriptRun& run, int n);
// Value, a password a command takes, kept from the trace and Windows
// Installer's log wherever it is copied to (SecretValues.h).
std::wstring Secret(std::wstring value);
// Raises a runtime error, before anything of the line runs, unless Path is
// a full path. A relative one would be wherever the setup happens to stand,
// and the uninstall, started elsewhere, would not find what went there: it
// is always a mistake, most often a misspelt or unset variable, which stays
// in the text as it stands. What names the path in the message ("file",
// "folder").
void RequireFullPath(const TScriptRun& run, const std::wstring& path, std::wstring_view what);
// Raises a runtime error, before anything of the line runs, when a part of
// Text, the parameter as written, is made only of variable references that
// come out empty (EmptiedVariablePart): "C:\Data\$SUB$" with SUB empty names
// C:\Data, and a command would delete, move, overwrite or change the rights
// of the folder, key or value above the one the script means, with all
// that is in it. What names the path in the message.
void RequireNamedParts(const TScriptRun& run, std::wstring_view text, std::wstring_view what);
// The readers of a parameter that names what the command deletes, moves,
// renames, writes or changes: ParamPath and ParamPathOnce, after
// RequireNamedParts.
std::wstring ParamNamedPath(const TScriptRun& run, int n, std::wstring_view what);
std::wstring ParamNamedPathOnce(const TScriptRun& run, int n, std::wstring_view what);
// The same for a file or folder, which must also be a full path.
std::wstring ParamFullPath(const TScriptRun& run, int n, std::wstring_view what);
std::wstring ParamFullPathOnce(const TScriptRun& run, int n, std::wstring_view what);
// "TRUE" in any letter case or "-1", not expanded.
bool ParamFlag(const TScriptRun& run, int n);
// A decimal integer, not expanded; EConvertError when it is none.
long long ParamNumber(const TScriptRun& run, int n);
// A text shown to the user: translated while a language is loaded (Offset
// counts the line's translatable texts from 1), then expanded.
std::wstring ParamLocalized(const TScriptRun& run, int n, int offset);
// A translated path of what the command deletes or changes (an object, a
// task, a share), expanded as a path after RequireNamedParts; when Full, it
// must be a full path too.
std::wstring ParamNamedLocalizedPath(const TScriptRun& run, int n, int offset, std::wstring_view what,
                                     bool full = false);

// The items of a list value: its lines ("$NEWLINE$" or CR LF between
// them), empty lines left out.
std::vector<std::wstring> ListItems(const std::wstring& text);

// EConvertError "'Text' is not a valid integer value" unless Text is a
// decimal integer.
long long TextToNumber(std::wstring_view text);

// The variable a parameter names: the name inside "$" marks, or the text
// itself when it has none.
std::wstring VariableName(std::wstring_view parameter);
// The write context of the current command: its name and " Action".
std::wstring ActionContext(const TScriptRun& run);
// Creates the variable empty (upper-cased name, the action context) when it
// does not exist yet.
void CreateResultVariable(const TScriptRun& run, std::wstring_view name);
// A missing variable is created empty, then the value is written through
// the command-line protection; nothing for an empty name.
void SetCommandResult(const TScriptRun& run, std::wstring_view name, std::wstring_view value);
// A line of the trace file under the current command's name. A secret is
// masked in the note's values, not in the engine's own words.
void TraceCommandNote(const TScriptRun& run, TTextPart note);
void TraceCommandNote(const TScriptRun& run, std::initializer_list<TTextPart> note);
// A failed command: "ERROR" as its result, and why in the trace file.
void ReportCommandFailure(const TScriptRun& run, std::wstring_view name, TTextPart why);
void ReportCommandFailure(const TScriptRun& run, std::wstring_view name, std::initializer_list<TTextPart> why);
// A failure the script goes on after: why, in the trace file and in the
// variable "LASTERROR".
void ReportCommandError(const TScriptRun& run, TTextPart why);
void ReportCommandError(const TScriptRun& run, std::initializer_list<TTextPart> why);
// "LASTERROR" set to Text with every secret the run knows masked: the
// script may show it or write it anywhere.
void SetLastErrorText(const TScriptRun& run, std::wstring_view text);

// The handler frame of commands that work with files: WOW64 file-system
// redirection off while the handler runs, back on however it ends.
class TRedirectionOffFrame {
public:
    TRedirectionOffFrame();
    ~TRedirectionOffFrame();
    TRedirectionOffFrame(const TRedirectionOffFrame&) = delete;
    TRedirectionOffFrame& operator=(const TRedirectionOffFrame&) = delete;
};

// The handler frame of commands that read the registry: the view that the
// setup's platform selects while the handler runs, the 32-bit view after.
class TRegistryViewFrame {
public:
    TRegistryViewFrame();
    ~TRegistryViewFrame();
    TRegistryViewFrame(const TRegistryViewFrame&) = delete;
    TRegistryViewFrame& operator=(const TRegistryViewFrame&) = delete;
};

}  // namespace kf
