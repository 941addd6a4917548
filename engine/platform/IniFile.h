#pragma once
// Editing one key of an INI file. The file keeps its encoding (UTF-16 or
// UTF-32 with a byte-order mark, UTF-8 with or without one, or the ANSI
// code page), or is left as it is when that cannot hold the new text; a
// file of ASCII alone without a mark takes the code page, or UTF-16 behind
// its mark when the code page cannot hold the new text. Each untouched line
// keeps its own line end. The file is replaced atomically: the new text is
// written beside the old file and moved over it, so a failure leaves the
// old file whole. Sections and keys are found without regard to case.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The key's value with blanks trimmed; empty when the file, the section or
// the key is missing. A system error code, 0 when read: the file is there
// but cannot be read (held without sharing, refused, a link an elevated
// run does not follow).
DWORD ReadIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key, std::wstring& value);
// The entries (name=value lines, names and values trimmed) of the section;
// empty when the file or the section is missing.
std::vector<std::wstring> ReadIniSection(std::wstring_view file, std::wstring_view section);
// Sets the key (adding the section and key when missing) or, with no value,
// deletes it. A system error code, 0 on success: ERROR_NO_UNICODE_TRANSLATION
// when the file's encoding lacks a character of the new text,
// ERROR_INVALID_DATA when its bytes do not read as text in its encoding.
DWORD WriteIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key,
                    const std::optional<std::wstring>& value);

// A comma list without Item and its separator (the one after it, or
// before the last item, with their blanks), compared without regard to
// case: the first place where Item stands whole as an item, the separator
// it may hold included, never a part of another item. Empty when the list
// is Item alone; false when Item does not stand in the list.
bool RemoveFromIniList(std::wstring_view list, std::wstring_view item, std::wstring& result);

}  // namespace kf
