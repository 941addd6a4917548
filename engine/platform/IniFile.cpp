#include "engine/platform/IniFile.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/TextLines.h"
#include "engine/core/TextListItem.h"
#include "engine/platform/GuardedRead.h"
#include "engine/platform/SystemError.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace kf {

namespace {

struct TIniText {
    TTextEncoding Encoding = TTextEncoding::Ansi;
    // No byte that needs an encoding (a missing or empty file, or ASCII
    // alone without a byte-order mark): its text reads the same in any.
    bool Plain = true;
    bool Found = false;
    // Each with its own line end, which a rewrite keeps.
    TTextLines Lines;
};

// A missing file reads as empty text; one that cannot be read fails, and
// so does a link when the file is to be rewritten (or read by an elevated
// run), or bytes that do not read back as themselves, which a rewrite
// would change. Text of ASCII alone is taken for the ANSI code page, which
// the profile functions write.
bool LoadIni(std::wstring_view file, TIniText& ini, DWORD& error, bool toRewrite = false) {
    std::string bytes;
    if (!(toRewrite ? ReadUnlinkedFile(file, bytes) : ReadGuardedFile(file, bytes))) {
        error = GetLastError();
        return IsMissingFileError(error) ? (error = 0, true) : false;
    }
    ini.Found = true;
    ini.Encoding = DetectTextEncoding(bytes);
    const std::optional<std::wstring> exact = DecodeTextExactly(bytes, ini.Encoding);
    if (toRewrite && !exact) {
        error = ERROR_INVALID_DATA;
        return false;
    }
    const std::wstring text = exact ? *exact : DecodeText(bytes, ini.Encoding);
    ini.Plain = !MarkedTextEncoding(bytes) && IsAsciiText(text);
    if (ini.Plain) ini.Encoding = TTextEncoding::Ansi;
    ini.Lines = TTextLines(text);
    return true;
}

// The lines in the file's encoding; nothing when it cannot hold one of
// their characters, which is never replaced by another. A plain file is
// written in the ANSI code page, as the profile functions write it, or in
// UTF-16 behind its mark (which they read too) when that code page lacks a
// character: they would read UTF-8 without a mark in the code page.
std::optional<std::string> EncodeIni(const TIniText& ini) {
    const std::wstring text = ini.Lines.Text();
    std::optional<std::string> bytes = EncodeText(text, ini.Encoding);
    if (!bytes && ini.Plain) bytes = EncodeText(text, TTextEncoding::Utf16Le);
    return bytes;
}

bool IsSectionLine(std::wstring_view line) {
    std::wstring trimmed = Trim(line);
    return trimmed.size() >= 2 && trimmed.front() == L'[' && trimmed.back() == L']';
}

bool IsSection(std::wstring_view line, std::wstring_view section) {
    std::wstring trimmed = Trim(line);
    return IsSectionLine(trimmed) && SameText(Trim(std::wstring_view(trimmed).substr(1, trimmed.size() - 2)), section);
}

bool IsKey(std::wstring_view line, std::wstring_view key) {
    size_t equals = line.find(L'=');
    return equals != std::wstring_view::npos && SameText(Trim(line.substr(0, equals)), key);
}

// The section's heading line and the line after its last entry; npos when missing.
std::pair<size_t, size_t> FindSection(const std::vector<std::wstring>& lines, std::wstring_view section) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!IsSection(lines[i], section)) continue;
        size_t end = i + 1, last = i + 1;
        for (; end < lines.size() && !IsSectionLine(lines[end]); ++end)
            if (!Trim(lines[end]).empty()) last = end + 1;
        return {i, last};
    }
    return {std::wstring::npos, std::wstring::npos};
}

size_t FindKey(const std::vector<std::wstring>& lines, std::pair<size_t, size_t> range, std::wstring_view key) {
    for (size_t i = range.first + 1; i < range.second; ++i)
        if (IsKey(lines[i], key)) return i;
    return std::wstring::npos;
}

// The key's line with another value: the key and the blanks around the "="
// and at the line's end stay as the file has them, so a value written back
// gives back the line's bytes.
std::wstring WithValue(std::wstring_view line, std::wstring_view value) {
    size_t from = line.find(L'=') + 1, to = line.size();
    while (from < to && line[from] <= L' ') ++from;
    while (to > from && line[to - 1] <= L' ') --to;
    return std::wstring(line.substr(0, from)) + std::wstring(value) + std::wstring(line.substr(to));
}

// False when nothing changes.
bool EditLines(TTextLines& text, std::wstring_view section, std::wstring_view key,
               const std::optional<std::wstring>& value) {
    const std::vector<std::wstring>& lines = text.Lines();
    auto range = FindSection(lines, section);
    size_t at = range.first == std::wstring::npos ? std::wstring::npos : FindKey(lines, range, key);
    std::wstring entry = value ? std::wstring(key) + L"=" + *value : L"";
    if (!value) {
        if (at == std::wstring::npos) return false;
        text.Erase(at);
    } else if (at != std::wstring::npos) {
        text.Set(at, WithValue(lines[at], *value));
    } else if (range.first != std::wstring::npos) {
        text.Insert(range.second, entry);
    } else {
        if (!lines.empty() && !Trim(lines.back()).empty()) text.Insert(lines.size(), L"");
        text.Insert(lines.size(), L"[" + std::wstring(section) + L"]");
        text.Insert(lines.size(), entry);
    }
    return true;
}

// The heading of a section an edit added, taken out while nothing but blank
// lines stands in the section, with the blank line the edit put before it.
bool RemoveAddedSection(TTextLines& text, std::wstring_view section, bool belowBlank) {
    const std::vector<std::wstring>& lines = text.Lines();
    const auto range = FindSection(lines, section);
    if (range.first == std::wstring::npos || range.second != range.first + 1) return false;
    text.Erase(range.first);
    if (belowBlank && range.first > 0 && Trim(lines[range.first - 1]).empty()) text.Erase(range.first - 1);
    return true;
}

// The file's lines changed by Edit (false when it changes nothing) and
// saved whole in the file's encoding.
// A file that was plain before (an undo's) and holds ASCII text again is
// written plain again.
template <typename TEdit>
DWORD RewriteIni(std::wstring_view file, TEdit edit, bool plainBefore = false) {
    TGuardedPath way(file);
    if (way.Error()) return way.Error();
    TIniText ini;
    DWORD error = 0;
    if (!LoadIni(file, ini, error, true)) return error ? error : ERROR_READ_FAULT;
    if (!edit(ini.Lines)) return 0;
    if (plainBefore && IsAsciiText(ini.Lines.Text())) {
        ini.Plain = true;
        ini.Encoding = TTextEncoding::Ansi;
    }
    const std::optional<std::string> bytes = EncodeIni(ini);
    if (!bytes) return ERROR_NO_UNICODE_TRANSLATION;
    try {
        SaveWholeFile(file, *bytes);
    } catch (const EEngineError&) {
        DWORD code = GetLastError();
        return code ? code : ERROR_WRITE_FAULT;
    }
    return 0;
}

}  // namespace

DWORD FindIniKey(std::wstring_view file, std::wstring_view section, std::wstring_view key, TIniKey& found) {
    found = TIniKey();
    TIniText ini;
    DWORD error = 0;
    if (!LoadIni(file, ini, error)) return error;
    if (!ini.Found) return 0;
    const std::vector<std::wstring>& lines = ini.Lines.Lines();
    auto range = FindSection(lines, section);
    found.Plain = ini.Plain;
    if (range.first == std::wstring::npos) {
        found.Place = lines.empty() || Trim(lines.back()).empty() ? TIniKeyPlace::NoSection
                                                                  : TIniKeyPlace::NoSectionBelowText;
        return 0;
    }
    const size_t at = FindKey(lines, range, key);
    found.Place = at == std::wstring::npos ? TIniKeyPlace::NoKey : TIniKeyPlace::Key;
    if (at == std::wstring::npos) return 0;
    found.Line = lines[at];
    found.Value = Trim(std::wstring_view(found.Line).substr(found.Line.find(L'=') + 1));
    found.Index = at - range.first - 1;
    return 0;
}

DWORD ReadIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key, std::wstring& value) {
    TIniKey found;
    const DWORD error = FindIniKey(file, section, key, found);
    value = found.Value;
    return error;
}

std::vector<std::wstring> ReadIniSection(std::wstring_view file, std::wstring_view section) {
    TIniText ini;
    DWORD error = 0;
    if (!LoadIni(file, ini, error)) return {};
    auto range = FindSection(ini.Lines.Lines(), section);
    std::vector<std::wstring> entries;
    if (range.first == std::wstring::npos) return entries;
    for (size_t i = range.first + 1; i < range.second; ++i) {
        const std::wstring& line = ini.Lines.Lines()[i];
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) continue;
        entries.push_back(Trim(std::wstring_view(line).substr(0, equals)) + L"=" +
                          Trim(std::wstring_view(line).substr(equals + 1)));
    }
    return entries;
}

DWORD WriteIniValue(std::wstring_view file, std::wstring_view section, std::wstring_view key,
                    const std::optional<std::wstring>& value, bool plainBefore) {
    // A line break would let a value add entries of its own.
    auto breaks = [](std::wstring_view text) { return text.find_first_of(L"\r\n") != std::wstring_view::npos; };
    if (section.empty() || key.empty() || key.find(L'=') != std::wstring_view::npos || breaks(section) ||
        breaks(key) || (value && breaks(*value)))
        return ERROR_INVALID_PARAMETER;
    return RewriteIni(file, [&](TTextLines& lines) { return EditLines(lines, section, key, value); }, plainBefore);
}

DWORD RemoveIniKey(std::wstring_view file, std::wstring_view section, std::wstring_view key, TIniKeyPlace place,
                   bool plainBefore) {
    if (place == TIniKeyPlace::Key) {
        TIniKey now;
        if (const DWORD error = FindIniKey(file, section, key, now)) return error;
        return now.Place == TIniKeyPlace::Key ? WriteIniValue(file, section, key, std::wstring(), plainBefore) : 0;
    }
    const bool added = place != TIniKeyPlace::NoKey;
    return RewriteIni(
        file,
        [&](TTextLines& lines) {
            const bool erased = EditLines(lines, section, key, std::nullopt);
            return (added && RemoveAddedSection(lines, section, place == TIniKeyPlace::NoSectionBelowText)) ||
                   erased;
        },
        plainBefore);
}

bool IsEmptyIniFile(std::wstring_view file) {
    TIniText ini;
    DWORD error = 0;
    return LoadIni(file, ini, error) && ini.Found && ini.Lines.Lines().empty();
}

DWORD RestoreIniLine(std::wstring_view file, std::wstring_view section, std::wstring_view key, const TIniKey& found) {
    // A line that is not the key's alone (a damaged record) gives its value.
    if (found.Line.find_first_of(L"\r\n") != std::wstring::npos || !IsKey(found.Line, key))
        return WriteIniValue(file, section, key, found.Value, found.Plain);
    return RewriteIni(
        file,
        [&](TTextLines& text) {
            const std::vector<std::wstring>& lines = text.Lines();
            const auto range = FindSection(lines, section);
            // A section gone since comes back as an edit adds one.
            if (range.first == std::wstring::npos) return EditLines(text, section, key, found.Value);
            const size_t at = FindKey(lines, range, key);
            if (at == std::wstring::npos)
                text.Insert(std::min(range.first + 1 + found.Index, range.second), found.Line);
            else if (lines[at] != found.Line)
                text.Set(at, found.Line);
            else
                return false;
            return true;
        },
        found.Plain);
}

bool RemoveFromIniList(std::wstring_view list, std::wstring_view item, std::wstring& result) {
    const size_t at = FindTextListItem(list, item, kIniListForm, false);
    if (at == std::wstring_view::npos) return false;
    auto skipBlanks = [&](size_t from) { return std::min(list.find_first_not_of(L' ', from), list.size()); };
    size_t from = at, to = skipBlanks(at + item.size());
    if (to < list.size() && list[to] == kIniListForm.Separator) {
        to = skipBlanks(to + 1);
    } else if (to == list.size()) {
        // The last item takes the separator before it along.
        while (from > 0 && list[from - 1] == L' ') --from;
        if (from > 0) --from;
    }
    result = std::wstring(list.substr(0, from)) + std::wstring(list.substr(to));
    return true;
}

}  // namespace kf
