#pragma once
// How the interpreter and the engine services read the compiled script
// after start-up: parameters of a line, command headers, source and include
// references, translated parameters and the form file of a dialog.
#include "engine/core/TextList.h"

#include <string>
#include <string_view>

namespace kf {

inline constexpr std::wstring_view kMissingCommandHeaders =
    L"Unable to obtain command headers. Please rebuild your project.";

// Parameter Offset of the line whose parameter key is Key: the first list
// of the set that holds Key decides (each list finds Key its own way; the
// parameter store gives its last occurrence); Offset 0 is the key line as
// stored. Empty when no list holds Key; an Offset past the end of the list
// raises the list's index error.
std::wstring LookupScriptParameter(const ListSet& lists, std::wstring_view key, int offset);

// The payload header id of the install line at Line (from 0). Empty for a
// line that is no "Install ..." command while the native engine is on.
// Otherwise a missing header raises kMissingCommandHeaders, unless the run
// set-up's tolerant pass is on (EngineValues::HeaderLookupTolerant).
std::wstring GetCommandHeader(const TTextList& commands, long long line);

// The halves of a source or include reference "name*number". The name is
// empty without "*"; without Full it is the file name without folder and
// extension. The number is 0 without "*" or when it is no integer. Neither
// raises.
std::wstring GetSourceRefName(std::wstring_view ref, bool full) noexcept;
int GetSourceRefNumber(std::wstring_view ref) noexcept;

// The translation of Value, parameter N of the line whose localisation key
// (parameter 0) is Key, ruled by the build constant LOCMODE: "NEWONLY" (the
// default) translates only a value the script left as it was, "VARSONLY"
// only lines whose key carries the HALDRIXE markers, anything else always.
std::wstring LocalizeParameter(std::wstring_view value, std::wstring_view key, int n);

// Support folder + Name + ".dfm".
std::wstring GetDialogFormPath(std::wstring_view name);

}  // namespace kf
