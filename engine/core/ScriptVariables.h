#pragma once
// The script-level variable operations every subsystem calls: writes with a
// context and command-line protection, reads, expansion for plain use, for
// expressions and for paths, comma text for plug-ins, and the small text
// conventions ("TRUE"/"FALSE", "$NEWLINE$") that sit on top of variables.
// All of them work on the one process-wide store.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TVariableManager;

// The process-wide store (names without regard to case, reads locked).
TVariableManager& GlobalVariables();

// Filled by the main block from the command line: pairs of upper-cased name
// (even positions) and value (odd positions). NAME=VALUE and NAME:VALUE.
extern std::vector<std::wstring> CommandLineOverrides;
extern std::vector<std::wstring> CommandLineOverridesEx;
// The process-wide silent flag ("s"/"qn" switches, re-read from "SILENT").
bool IsSilent();
void SetSilent(bool silent);

// A line break inside a variable's value.
inline constexpr std::wstring_view kNewlineToken = L"$NEWLINE$";
// Joins the name of "Set Variable" and whether the state file keeps it
// (NAME$VRYN$VRYN$TRUE).
inline constexpr std::wstring_view kKeepMarker = L"$VRYN$VRYN$";

inline constexpr std::wstring_view kInjectOverrideContext = L"Inject Override Command Line";
inline constexpr std::wstring_view kInjectOverrideExContext = L"Inject Override Command Line Ex";

std::wstring GetScriptVariable(std::wstring_view name);
void SetScriptVariable(std::wstring_view name, std::wstring_view value, std::wstring_view context);
void OverrideScriptVariable(std::wstring_view name, std::wstring_view value, std::wstring_view context);
void DeleteScriptVariable(std::wstring_view name);
bool ScriptVariableExists(std::wstring_view name);
// Run set-up: the command-line overrides written through the protection.
void InjectCommandLineOverrides();

std::wstring StripVariableMarks(std::wstring_view text);
std::wstring GetExpandedVariable(std::wstring_view nameOrReference);
std::wstring GetVariableForDialog(std::wstring_view nameOrReference);
std::wstring ExpandScriptVariables(std::wstring_view text);
std::wstring ExpandVariablesQuoted(std::wstring_view text);
std::wstring ExpandScriptPath(std::wstring_view text);
// The first part of Text, between "\" or "/", that is made only of variable
// references ("$SUB$", "$A$$B$") and expands to nothing, or to blanks,
// dots and separators alone, which Windows drops from a name's end, reads
// as the folder itself or one above it, or folds into the separator before
// them ("\\"), or whose last reference adds only those after a separator the
// ones before it ended with ("$DIR$$SUB$", DIR "C:\Data\"); empty when there
// is none. With such a part "C:\Data\$SUB$" names C:\Data. A part with
// literal text beside a reference ("Co$X$") or a reference to no variable
// (it stays as written) names something still.
std::wstring EmptiedVariablePart(std::wstring_view text);
// Variables expanded after "[" and "]" became "$": the form of a parameter
// whose "$" the compiler would have taken (ODBC attributes).
std::wstring ExpandBracketedVariables(std::wstring_view text);

std::wstring ExportVariablesCommaText();
void ImportVariablesCommaText(std::wstring_view text);
void ClearAllVariables();

// Delimited text of a list of items and back: an item holding the
// delimiter, a quote, a space or a control character is quoted (inner
// quotes doubled); a single empty item is written as "". Reading skips
// blanks around items, and a NUL outside quotes ends the text.
std::wstring ToDelimitedText(const std::vector<std::wstring>& items, wchar_t delimiter);
std::vector<std::wstring> FromDelimitedText(std::wstring_view text, wchar_t delimiter);
// The same with commas.
std::wstring ToCommaText(const std::vector<std::wstring>& items);
std::vector<std::wstring> FromCommaText(std::wstring_view text);
std::wstring SafeCommaText(std::wstring_view text);

bool IsTrueText(std::wstring_view text);
std::wstring BoolToText(bool flag);
std::wstring NewlineTokensToCrlf(std::wstring_view text);
std::wstring CrlfToNewlineTokens(std::wstring_view text);

}  // namespace kf
