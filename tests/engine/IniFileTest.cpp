#include "engine/platform/IniFile.h"

#include "tests/engine/TestFiles.h"
#include "tests/engine/UnicodeBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kf {
namespace {

std::wstring ReadValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::wstring value;
    EXPECT_EQ(ReadIniValue(file, section, key, value), 0u);
    return value;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

using test::TUnicodeForm;
using test::UnicodeBytes;

TEST(IniFileTest, EditsKeepTheEncodingAndTheOtherLines) {
    test::TempDir dir;
    const struct {
        const char* Name;
        std::string Before, After;
    } cases[] = {
        {"ansi", "; note\r\n[S]\r\nk=\xE9t\xE9\r\n", "; note\r\n[S]\r\nk=new\r\n"},
        {"utf8", "\xEF\xBB\xBF[S]\nk=old\n", "\xEF\xBB\xBF[S]\nk=new\n"},
        {"utf16le", UnicodeBytes(U"[S]\r\nk=old\r\n", TUnicodeForm::Utf16Le),
         UnicodeBytes(U"[S]\r\nk=new\r\n", TUnicodeForm::Utf16Le)},
        {"utf16be", UnicodeBytes(U"[S]\r\nk=old\r\n", TUnicodeForm::Utf16Be),
         UnicodeBytes(U"[S]\r\nk=new\r\n", TUnicodeForm::Utf16Be)},
        {"utf32le", UnicodeBytes(U"[S]\r\nk=\U0001F600\r\n", TUnicodeForm::Utf32Le),
         UnicodeBytes(U"[S]\r\nk=new\r\n", TUnicodeForm::Utf32Le)},
        {"utf32be", UnicodeBytes(U"[S]\r\nk=old\r\n", TUnicodeForm::Utf32Be),
         UnicodeBytes(U"[S]\r\nk=new\r\n", TUnicodeForm::Utf32Be)},
    };
    for (const auto& c : cases) {
        std::wstring file = dir / (std::wstring(c.Name, c.Name + strlen(c.Name)) + L".ini");
        WriteBytes(file, c.Before);
        EXPECT_EQ(WriteIniValue(file, L"s", L"K", L"new"), 0u) << c.Name;
        EXPECT_EQ(test::ReadBytes(file), c.After) << c.Name;
    }
    std::wstring made = dir / L"made.ini";
    EXPECT_EQ(WriteIniValue(made, L"New", L"a", L"1"), 0u);
    EXPECT_EQ(ReadValue(made, L"new", L"A"), L"1");
    EXPECT_EQ(WriteIniValue(made, L"New", L"a", std::nullopt), 0u);
    EXPECT_EQ(test::ReadBytes(made), "[New]\r\n");
}

// A character the file's encoding cannot hold is never written as another:
// the edit fails and the file stays; so does an edit of bytes that do not
// read as text in their encoding, which the rewrite would change. A new
// file, or one of ASCII alone without a mark, takes the code page, or
// UTF-16 behind its mark when the code page lacks a character: the
// system's profile functions read the character back from it.
TEST(IniFileTest, NoCharacterIsReplacedByAnother) {
    if (GetACP() != 1252) GTEST_SKIP() << "the system's code page is not Windows-1252";
    test::TempDir dir;
    const struct {
        const char* Name;
        std::optional<std::string> Before;
        DWORD Error;
        std::string After = {};
    } cases[] = {
        {"cp1252", "[S]\r\nk=caf\xE9\r\n", ERROR_NO_UNICODE_TRANSLATION},
        {"ascii", "[S]\r\nk=old\n", 0, UnicodeBytes(U"[S]\r\nk=\u03A9\n", TUnicodeForm::Utf16Le)},
        {"ascii with a UTF-8 mark", "\xEF\xBB\xBF[S]\r\n", 0, "\xEF\xBB\xBF[S]\r\nk=\xCE\xA9\r\n"},
        {"broken utf8", "\xEF\xBB\xBF[S]\r\nk=caf\xE9\r\n", ERROR_INVALID_DATA},
        {"cut utf16", UnicodeBytes(U"[S]\r\nk=old\r\n", TUnicodeForm::Utf16Le) + "x", ERROR_INVALID_DATA},
        {"utf16", UnicodeBytes(U"[S]\r\nk=old\r\n", TUnicodeForm::Utf16Le), 0,
         UnicodeBytes(U"[S]\r\nk=\u03A9\r\n", TUnicodeForm::Utf16Le)},
        {"new", std::nullopt, 0, UnicodeBytes(U"[S]\r\nk=\u03A9\r\n", TUnicodeForm::Utf16Le)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::wstring file = dir / (std::wstring(c.Name, c.Name + strlen(c.Name)) + L".ini");
        if (c.Before) WriteBytes(file, *c.Before);
        EXPECT_EQ(WriteIniValue(file, L"S", L"k", L"\u03A9"), c.Error);
        EXPECT_EQ(test::ReadBytes(file), c.Error ? *c.Before : c.After);
        if (c.Error != 0) continue;
        EXPECT_EQ(ReadValue(file, L"S", L"k"), L"\u03A9");
        wchar_t value[16] = {};
        GetPrivateProfileStringW(L"S", L"k", L"", value, 16, file.c_str());
        EXPECT_STREQ(value, L"\u03A9") << "as the profile functions read it";
    }
}

TEST(IniFileTest, ALineBreakInAValueIsRefusedAndTheFileStays) {
    test::TempDir dir;
    std::wstring file = dir / L"app.ini";
    WriteBytes(file, "[S]\r\nk=v\r\n");
    EXPECT_EQ(WriteIniValue(file, L"S", L"k", L"x\r\n[Evil]\r\ny=1"), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(test::ReadBytes(file), "[S]\r\nk=v\r\n");
}

// An item is taken out where it stands whole as an item, with the
// separators it holds, never out of another item that holds its text.
TEST(IniFileTest, RemovingFromACommaList) {
    const struct {
        std::wstring_view List, Item;
        bool Removed;
        std::wstring_view Result;
    } cases[] = {
        {L"a, b, c", L"b", true, L"a, c"},
        {L"a, B", L"b", true, L"a"},
        {L"a", L"a", true, L""},
        {L"a, b", L"x", false, L""},
        {L"ab", L"b", false, L""},
        {L"ab, b", L"b", true, L"ab"},
        {L"xa, c, a, b", L"a", true, L"xa, c, b"},
        {L"p, q, b", L"p, q", true, L"b"},
        {L"b, p, q", L"P, Q", true, L"b"},
        {L"p, qr, p, q", L"p, q", true, L"p, qr"},
        {L" a ", L"a", true, L""},
        {L"a,b", L"a", true, L"b"},
    };
    for (const auto& c : cases) {
        std::wstring result;
        EXPECT_EQ(RemoveFromIniList(c.List, c.Item, result), c.Removed) << std::wstring(c.List);
        if (c.Removed) {
            EXPECT_EQ(result, c.Result) << std::wstring(c.List);
        }
    }
}

}  // namespace
}  // namespace kf
