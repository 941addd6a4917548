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

// What stands where an edit is to write a key, which the edit's undo gives
// back: the key's line (with a value or without one), the section without
// the key, the file without the section (the edit adds the heading, below
// a blank line it adds after a last line that is not blank), or no file.
enum class TIniKeyPlace { Key, NoKey, NoSection, NoSectionBelowText, NoFile };

struct TIniKey {
    TIniKeyPlace Place = TIniKeyPlace::NoFile;
    // The value with blanks trimmed, the line as it stands and its place
    // among the section's lines (0 the line below the heading): a key's.
    std::wstring Value, Line;
    size_t Index = 0;
    // The file is ASCII text without a byte-order mark (or none yet), which
    // a character the code page lacks turns into UTF-16: an undo that leaves
    // it ASCII text again writes it back as it was.
    bool Plain = true;
};

// The key's value with blanks trimmed; empty when the file, the section or
// the key is missing. A system error code, 0 when read: the file is there
// but cannot be read (held without sharing, refused, a link an elevated
// run does not follow).
DWORD ReadIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key, std::wstring& value);
// The same, with where the key stands.
DWORD FindIniKey(std::wstring_view file, std::wstring_view section, std::wstring_view key, TIniKey& found);
// The entries (name=value lines, names and values trimmed) of the section;
// empty when the file or the section is missing.
std::vector<std::wstring> ReadIniSection(std::wstring_view file, std::wstring_view section);
// Sets the key (adding the section and key when missing) or, with no value,
// deletes it. A key that is there keeps its line's blanks around its value,
// and a deleted one leaves its section. A system error code, 0 on success: ERROR_NO_UNICODE_TRANSLATION
// when the file's encoding lacks a character of the new text,
// ERROR_INVALID_DATA when its bytes do not read as text in its encoding.
DWORD WriteIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key,
                    const std::optional<std::wstring>& value, bool plainBefore = false);
// Takes out a key an edit wrote where it found Place, giving back what it
// found: the key's line without a value where the line was there (a key
// gone since stays gone), and the heading the edit added (and the blank
// line it put before it) while nothing but blank lines stands in the
// section. Where the file was plain before (TIniKey) and is ASCII text
// again, it is written back without its mark. An error code as above.
DWORD RemoveIniKey(std::wstring_view file, std::wstring_view section, std::wstring_view key, TIniKeyPlace place,
                   bool plainBefore = false);
// Whether the file is there and holds no text (a byte-order mark at most):
// one an edit made goes then.
bool IsEmptyIniFile(std::wstring_view file);
// Puts a key's line back as FindIniKey found it: over the key's line, or
// where the key is gone at its place in the section (at the section's end
// where fewer lines stand in it now). An error code as above.
DWORD RestoreIniLine(std::wstring_view file, std::wstring_view section, std::wstring_view key, const TIniKey& found);

// A comma list without Item and its separator (the one after it, or
// before the last item, with their blanks), compared without regard to
// case: the first place where Item stands whole as an item, the separator
// it may hold included, never a part of another item. Empty when the list
// is Item alone; false when Item does not stand in the list.
bool RemoveFromIniList(std::wstring_view list, std::wstring_view item, std::wstring& result);

}  // namespace kf
