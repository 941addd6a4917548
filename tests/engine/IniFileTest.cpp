#include "engine/platform/IniFile.h"

#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kf {
namespace {

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream(std::filesystem::path(path), std::ios::binary) << bytes;
}

// ASCII text in UTF-16 of either byte order, behind its mark.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return bytes;
}

TEST(IniFileTest, EditsKeepTheEncodingAndTheOtherLines) {
    test::TempDir dir;
    const struct {
        const char* Name;
        std::string Before, After;
    } cases[] = {
        {"ansi", "; note\r\n[S]\r\nk=\xE9t\xE9\r\n", "; note\r\n[S]\r\nk=new\r\n"},
        {"utf8", "\xEF\xBB\xBF[S]\nk=old\n", "\xEF\xBB\xBF[S]\r\nk=new\r\n"},
        {"utf16le", Utf16("[S]\r\nk=old\r\n", false), Utf16("[S]\r\nk=new\r\n", false)},
        {"utf16be", Utf16("[S]\r\nk=old\r\n", true), Utf16("[S]\r\nk=new\r\n", true)},
    };
    for (const auto& c : cases) {
        std::wstring file = dir / (std::wstring(c.Name, c.Name + strlen(c.Name)) + L".ini");
        WriteBytes(file, c.Before);
        EXPECT_EQ(WriteIniValue(file, L"s", L"K", L"new"), 0u) << c.Name;
        EXPECT_EQ(test::ReadBytes(file), c.After) << c.Name;
    }
    std::wstring made = dir / L"made.ini";
    EXPECT_EQ(WriteIniValue(made, L"New", L"a", L"1"), 0u);
    EXPECT_EQ(ReadIniValue(made, L"new", L"A"), L"1");
    EXPECT_EQ(WriteIniValue(made, L"New", L"a", std::nullopt), 0u);
    EXPECT_EQ(test::ReadBytes(made), "[New]\r\n");
}

TEST(IniFileTest, ALineBreakInAValueIsRefusedAndTheFileStays) {
    test::TempDir dir;
    std::wstring file = dir / L"app.ini";
    WriteBytes(file, "[S]\r\nk=v\r\n");
    EXPECT_EQ(WriteIniValue(file, L"S", L"k", L"x\r\n[Evil]\r\ny=1"), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(test::ReadBytes(file), "[S]\r\nk=v\r\n");
}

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
