// The bytes a text command leaves, compared whole with what a sound tool
// leaves: "Write to Text File", "Read from Text File", "Edit INI File" and
// the multi-string items of "Write Registry" over files in every encoding
// the engine reads, either line end, a last line with and without its end,
// an empty file and none at all. A file keeps its encoding, byte-order mark
// and line ends, gains only what was asked, and an install's removal gives
// back the bytes it found.
#include "engine/core/ScriptVariables.h"
#include "engine/platform/LongPath.h"
#include "engine/records/NativeLog.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"
#include "tests/interpreter/ScriptRunner.h"
#include "workers/NativeSpooler.h"
#include "workers/NativeThread.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kf::test {
namespace {

constexpr wchar_t kBytesKey[] = L"Software\\KfTextBytes";

std::string U16(std::u32string_view text) { return UnicodeBytes(text, TUnicodeForm::Utf16Le); }
std::string U16Be(std::u32string_view text) { return UnicodeBytes(text, TUnicodeForm::Utf16Be); }
std::string U32(std::u32string_view text) { return UnicodeBytes(text, TUnicodeForm::Utf32Le); }
std::string U32Be(std::u32string_view text) { return UnicodeBytes(text, TUnicodeForm::Utf32Be); }

// A multi-string value's bytes (REG_MULTI_SZ): its UTF-16 units, little-endian.
std::string Sz(std::wstring_view units) {
    std::string bytes;
    for (const wchar_t unit : units) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

enum class TOp { Append, AtTop, ReadAll, IniRead, IniKey, IniSection, ItemAppend, ItemPrepend };

bool IsItemCommand(TOp op) { return op == TOp::ItemAppend || op == TOp::ItemPrepend; }
bool IsInstallCommand(TOp op) { return op >= TOp::IniKey; }

// The case's file ("t.ini" for the INI edits) or its value's raw bytes;
// nothing when there is none.
class TPlace {
public:
    TPlace(TOp command, const TempDir& dir) : registry_(IsItemCommand(command)), file_(dir / L"t.ini") {}

    std::optional<std::string> Bytes() const {
        if (!registry_) return FileExists(file_) ? std::optional(ReadBytes(file_)) : std::nullopt;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kBytesKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
        DWORD type = 0, size = 0;
        std::optional<std::string> bytes;
        if (RegQueryValueExW(key, L"List", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            bytes.emplace(size, '\0');
            RegQueryValueExW(key, L"List", nullptr, &type, reinterpret_cast<BYTE*>(bytes->data()), &size);
        }
        RegCloseKey(key);
        return bytes;
    }

    void Put(const std::optional<std::string>& bytes) const {
        if (!registry_) {
            if (bytes) WriteBytes(file_, *bytes);
            return;
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, kBytesKey);
        if (bytes)
            RegSetKeyValueW(HKEY_CURRENT_USER, kBytesKey, L"List", REG_MULTI_SZ, bytes->data(), DWORD(bytes->size()));
    }

private:
    bool registry_;
    std::wstring file_;
};

TLine BytesCommandLine(TOp command, const std::wstring& text, const TempDir& dir) {
    const std::wstring file = dir / L"t.ini";
    switch (command) {
        case TOp::Append: return {L"Write to Text File", {file, text, L"FALSE"}};
        case TOp::AtTop: return {L"Write to Text File", {file, text, L"TRUE"}};
        case TOp::ReadAll: return {L"Read from Text File", {L"#READALL\\" + file, L"LINE", L"EOF"}};
        case TOp::IniRead: return {L"Get INI File Settings", {L"LINE", file, L"s", text}};
        case TOp::IniKey: return {L"Edit INI File", {dir.Path(), L"t.ini", L"0", L"s", L"k", text}};
        case TOp::IniSection: return {L"Edit INI File", {dir.Path(), L"t.ini", L"0", L"t", L"k", text}};
        case TOp::ItemAppend: return {L"Write Registry", {L"", L"1", kBytesKey, L"List", text, L"FALSE", L"APPEND"}};
        case TOp::ItemPrepend:
            return {L"Write Registry", {L"", L"1", kBytesKey, L"List", text, L"FALSE", L"PREPEND"}};
    }
    return {};
}

struct TBytesCase {
    const char* Name;
    TOp Command;
    const wchar_t* Text;  // the line, the INI value or the item
    std::optional<std::string> Before, After;  // nothing: no file or value
    const wchar_t* Read = L"";  // what a read gives
    // The bytes the install's removal leaves, when they are not those before.
    std::optional<std::string> Undone = std::nullopt;
    bool Refused = false;  // a runtime error of the command, which says why
};

const std::string kBom = "\xEF\xBB\xBF";

const TBytesCase kBytesCases[] = {
    {"ASCII, CR LF", TOp::Append, L"c", "a\r\nb\r\n", "a\r\nb\r\nc\r\n"},
    {"ASCII, LF", TOp::Append, L"c", "a\nb\n", "a\nb\nc\n"},
    {"ASCII, last line unended", TOp::Append, L"c", "a\r\nb", "a\r\nb\r\nc"},
    {"ASCII, LF, at the top of an unended last line", TOp::AtTop, L"c", "a\nb", "c\na\nb"},
    {"ASCII, a blank last line", TOp::Append, L"c", "a\r\n\r\n", "a\r\n\r\nc\r\n"},
    {"ASCII taking a character past it: UTF-8", TOp::Append, L"\u00E9", "a\n", "a\n\xC3\xA9\n"},
    {"UTF-8", TOp::Append, L"\u20AC", "caf\xC3\xA9\r\n", "caf\xC3\xA9\r\n\xE2\x82\xAC\r\n"},
    {"UTF-8 with its mark, LF", TOp::Append, L"\u20AC", kBom + "caf\xC3\xA9\n",
     kBom + "caf\xC3\xA9\n\xE2\x82\xAC\n"},
    {"UTF-16 LE", TOp::Append, L"\u00E9", U16(U"a\r\n"), U16(U"a\r\n\u00E9\r\n")},
    {"UTF-16 BE, LF, last line unended", TOp::Append, L"c", U16Be(U"a\nb"), U16Be(U"a\nb\nc")},
    {"UTF-32 LE, LF", TOp::Append, L"\U0001F600", U32(U"a\n"), U32(U"a\n\U0001F600\n")},
    {"UTF-32 BE, at the top", TOp::AtTop, L"c", U32Be(U"a\r\n"), U32Be(U"c\r\na\r\n")},
    {"Windows-1252, LF", TOp::Append, L"\u20AC", "caf\xE9\n", "caf\xE9\n\x80\n"},
    {"empty", TOp::Append, L"c", "", "c\r\n"},
    {"none yet", TOp::Append, L"c", std::nullopt, kBom + "c\r\n"},
    // Each line keeps its own end; a new one ends as most lines do, as the
    // first of equally common kinds does, CR LF in a file without one.
    {"mixed ends, LF most", TOp::Append, L"d", "a\nb\r\nc\n", "a\nb\r\nc\nd\n"},
    {"mixed ends, CR LF most, at the top", TOp::AtTop, L"z", "a\r\nb\nc\r\n", "z\r\na\r\nb\nc\r\n"},
    {"mixed ends as often: the first kind", TOp::Append, L"c", "a\nb\r\n", "a\nb\r\nc\n"},
    {"CR alone", TOp::Append, L"c", "a\rb\r", "a\rb\rc\r"},
    {"CR alone and LF, last line unended", TOp::Append, L"d", "a\rb\nc", "a\rb\nc\rd"},
    {"UTF-16 LE, mixed ends", TOp::Append, L"d", U16(U"a\rb\nc\r\nx\r"), U16(U"a\rb\nc\r\nx\rd\r")},
    {"a NUL byte", TOp::Append, L"c", std::string("a\0b\n", 4), std::string("a\0b\nc\n", 6)},
    {"a mark alone", TOp::Append, L"c", kBom, kBom + "c\r\n"},
    {"UTF-16 LE, a mark alone", TOp::AtTop, L"c", U16(U""), U16(U"c\r\n")},
    {"UTF-16 LE, an odd byte count: left", TOp::Append, L"c", U16(U"a\r\n") + "x", U16(U"a\r\n") + "x", L"",
     std::nullopt, true},
    {"a long line", TOp::Append, L"c", std::string(1 << 22, 'x') + "\n", std::string(1 << 22, 'x') + "\nc\n"},

    {"read UTF-16 BE, last line unended", TOp::ReadAll, L"", U16Be(U"a\r\nb"), U16Be(U"a\r\nb"),
     L"a$NEWLINE$b"},
    {"read UTF-32 LE, LF", TOp::ReadAll, L"", U32(U"\u00E9\n\nb\n"), U32(U"\u00E9\n\nb\n"),
     L"\u00E9$NEWLINE$$NEWLINE$b"},
    {"read UTF-8 with its mark", TOp::ReadAll, L"", kBom + "\xE2\x82\xAC\r\n", kBom + "\xE2\x82\xAC\r\n",
     L"\u20AC"},
    {"read UTF-16 LE", TOp::ReadAll, L"", U16(U"caf\u00E9\r\n"), U16(U"caf\u00E9\r\n"), L"caf\u00E9"},
    {"read UTF-32 BE", TOp::ReadAll, L"", U32Be(U"caf\u00E9\r\n"), U32Be(U"caf\u00E9\r\n"), L"caf\u00E9"},
    {"read UTF-8", TOp::ReadAll, L"", "caf\xC3\xA9\n", "caf\xC3\xA9\n", L"caf\u00E9"},
    {"read Windows-1252", TOp::ReadAll, L"", "caf\xE9\nx", "caf\xE9\nx", L"caf\u00E9$NEWLINE$x"},
    {"read empty", TOp::ReadAll, L"", "", "", L""},
    {"read none", TOp::ReadAll, L"", std::nullopt, std::nullopt, L""},
    // Readers take the lines writers keep: CR alone ends one too.
    {"read mixed ends", TOp::ReadAll, L"", "a\rb\nc\r\n\rd", "a\rb\nc\r\n\rd",
     L"a$NEWLINE$b$NEWLINE$c$NEWLINE$$NEWLINE$d"},
    {"read INI, CR alone", TOp::IniRead, L"k", "[s]\ra=1\rk=v\r", "[s]\ra=1\rk=v\r", L"v"},
    {"read INI, mixed ends", TOp::IniRead, L"k", "[t]\r\nk=x\n[s]\rk=v", "[t]\r\nk=x\n[s]\rk=v", L"v"},

    {"INI, ASCII, CR LF", TOp::IniKey, L"v", "[s]\r\na=1\r\n", "[s]\r\na=1\r\nk=v\r\n"},
    {"INI, ASCII, LF", TOp::IniKey, L"v", "[s]\na=1\n", "[s]\na=1\nk=v\n"},
    {"INI, last line unended", TOp::IniKey, L"v", "[s]\na=1", "[s]\na=1\nk=v"},
    {"INI, new section after an unended last line", TOp::IniSection, L"v", "[s]\na=1", "[s]\na=1\n\n[t]\nk=v"},
    {"INI, ASCII taking a character past it: the code page", TOp::IniKey, L"\u00E9", "[s]\r\n",
     "[s]\r\nk=\xE9\r\n"},
    {"INI, UTF-8, LF", TOp::IniKey, L"\u20AC", "[s]\na=\xC3\xA9\n", "[s]\na=\xC3\xA9\nk=\xE2\x82\xAC\n"},
    {"INI, UTF-8 with its mark", TOp::IniKey, L"\u20AC", kBom + "[s]\r\n", kBom + "[s]\r\nk=\xE2\x82\xAC\r\n"},
    {"INI, UTF-16 LE, LF", TOp::IniKey, L"\u00E9", U16(U"[s]\n"), U16(U"[s]\nk=\u00E9\n")},
    {"INI, UTF-16 BE", TOp::IniKey, L"v", U16Be(U"[s]\r\n"), U16Be(U"[s]\r\nk=v\r\n")},
    {"INI, UTF-32 LE", TOp::IniKey, L"v", U32(U"[s]\r\n"), U32(U"[s]\r\nk=v\r\n")},
    {"INI, UTF-32 BE, last line unended", TOp::IniKey, L"v", U32Be(U"[s]"), U32Be(U"[s]\r\nk=v")},
    {"INI, Windows-1252", TOp::IniKey, L"\u20AC", "[s]\r\na=\xE9\r\n", "[s]\r\na=\xE9\r\nk=\x80\r\n"},
    {"INI, empty", TOp::IniKey, L"v", "", "[s]\r\nk=v\r\n"},
    {"INI, none yet", TOp::IniKey, L"v", std::nullopt, "[s]\r\nk=v\r\n"},
    {"INI, mixed ends", TOp::IniKey, L"v", "[s]\na=1\r\nb=2\r\n", "[s]\na=1\r\nb=2\r\nk=v\r\n"},
    {"INI, mixed ends, a key changed", TOp::IniKey, L"v", "[s]\r\nk=old\nb=2\r\n", "[s]\r\nk=v\nb=2\r\n", L"",
     "[s]\r\nb=2\r\n"},
    {"INI, CR alone", TOp::IniKey, L"v", "[s]\ra=1\r", "[s]\ra=1\rk=v\r"},
    {"INI, new section in a file of mixed ends", TOp::IniSection, L"v", "[s]\r\na=1\nb=2\n",
     "[s]\r\na=1\nb=2\n\n[t]\nk=v\n"},
    {"INI, UTF-16 LE, mixed ends, last line unended", TOp::IniKey, L"v", U16(U"[s]\ra=1\r\nb=2"),
     U16(U"[s]\ra=1\r\nb=2\rk=v")},
    {"INI, a NUL byte", TOp::IniKey, L"v", std::string("[s]\r\na=\0\r\n", 10),
     std::string("[s]\r\na=\0\r\nk=v\r\n", 15)},
    {"INI, a mark alone", TOp::IniKey, L"v", kBom, kBom + "[s]\r\nk=v\r\n"},
    // The code page lacks the character: the profile functions read UTF-16
    // behind its mark, and nothing of the file is lost; the removal gives
    // the ASCII file back.
    {"INI, ASCII taking a character the code page lacks: UTF-16", TOp::IniKey, L"\u03A9", "[s]\na=1\n",
     U16(U"[s]\na=1\nk=\u03A9\n")},

    {"multi-string append", TOp::ItemAppend, L"c", Sz({L"a\0b\0\0", 5}), Sz({L"a\0b\0c\0\0", 7})},
    {"multi-string prepend", TOp::ItemPrepend, L"c", Sz({L"a\0b\0\0", 5}), Sz({L"c\0a\0b\0\0", 7})},
    {"multi-string prepend of nothing", TOp::ItemPrepend, L"", Sz({L"a\0b\0\0", 5}),
     Sz({L"a\0b\0\0", 5})},
    // The removal gives back the bytes the install found, a list's end and
    // what followed an empty item that ended it too.
    {"multi-string append to an empty list", TOp::ItemAppend, L"c", Sz({L"\0", 1}), Sz({L"c\0\0", 3})},
    {"multi-string prepend to a list with one null at its end", TOp::ItemPrepend, L"c", Sz({L"a\0b\0", 4}),
     Sz({L"c\0a\0b\0\0", 7})},
    {"multi-string append to a list an empty item ends", TOp::ItemAppend, L"c", Sz({L"a\0\0b\0\0", 6}),
     Sz({L"a\0c\0\0", 5})},
    {"multi-string append to none", TOp::ItemAppend, L"\u00E9", std::nullopt, Sz({L"\u00E9\0\0", 3})},
};

class TextBytesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PendingNativeLog().Clear();
        SetSilent(true);
    }
    void TearDown() override {
        SetSilent(false);
        PendingNativeLog().Clear();
        RegDeleteTreeW(HKEY_CURRENT_USER, kBytesKey);
    }

    // The command alone, or as an install applied with its removal logged.
    void Run(const TBytesCase& c, const TempDir& dir, const std::wstring& logBase) {
        TScriptRunner runner;
        // A silent run waits for the engine without the cancel watchdog,
        // and a failed install shows nothing that waits for a user; the
        // runner starts and ends a run that is not.
        SetSilent(true);
        const TLine line = BytesCommandLine(c.Command, c.Text, dir);
        if (!IsInstallCommand(c.Command)) {
            EXPECT_EQ(runner.RunLines({{L"Set Variable", {L"LINE", L""}}, line}).ExitCode, c.Refused ? 11 : 0);
            return;
        }
        ForceDirectoriesLongPath(dir / L"logs");
        ASSERT_TRUE(EnsureNativeLogFiles(logBase, true));
        runner.RunLines({{L"Set Variable", {L"NATIVE_ENGINE", L"TRUE"}},
                         {L"Set Variable", {L"DELAYUNTIL_APPLYCHANGES", L"TRUE"}},
                         {L"Set Variable", {L"NATIVE_ERROR", L"ABORT"}},
                         {L"Set Variable", {L"NATIVE_LOGGING", logBase}},
                         line,
                         {L"Apply Changes", {L"TRUE", L"RESULT", L"", L""}}});
        EXPECT_EQ(TScriptRunner::Var(L"RESULT"), L"SUCCESS");
    }
};

TEST_F(TextBytesTest, EveryByteIsAsASoundToolLeavesIt) {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is not Windows-1252";
    for (const TBytesCase& c : kBytesCases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const TPlace place(c.Command, dir);
        place.Put(c.Before);
        const std::wstring logBase = dir / L"logs\\P";
        Run(c, dir, logBase);
        EXPECT_EQ(place.Bytes(), c.After);
        if (c.Command == TOp::ReadAll || c.Command == TOp::IniRead) {
            EXPECT_EQ(TScriptRunner::Var(L"LINE"), c.Read);
        }
        if (!IsInstallCommand(c.Command)) continue;
        SetScriptVariable(L"NATIVE_LOGGING", logBase, L"test");
        SetSilent(true);
        RunNativeSpooler(L"UNINSTALL", {}, nullptr, false, 0);
        EXPECT_EQ(NativeResult, 1);
        EXPECT_EQ(place.Bytes(), c.Undone ? c.Undone : c.Before) << "after the removal";
    }
}

}  // namespace
}  // namespace kf::test
