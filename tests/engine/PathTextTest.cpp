#include "engine/core/PathText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kf;

TEST(PathText, OperationsTable) {
    struct Case {
        std::function<std::wstring(std::wstring_view)> op;
        const wchar_t* input;
        const wchar_t* expected;
    };
    auto include = [](std::wstring_view p) { return IncludeTrailingBackslash(p); };
    auto exclude = [](std::wstring_view p) { return ExcludeTrailingBackslash(p); };
    auto base = [](std::wstring_view p) { return ExtractFileBaseName(p); };
    auto ext = [](std::wstring_view p) { return ExtractFileExtNoDot(p); };
    auto drive = [](std::wstring_view p) { return ExtractFileDrive(p); };
    const Case cases[] = {
        {include, L"", L""},
        {include, L"C:", L"C:\\"},
        {include, L"C:\\", L"C:\\"},
        {exclude, L"C:\\dir\\\\", L"C:\\dir\\"},
        {exclude, L"", L""},
        {base, L"D:\\a\\archive.tar.gz", L"archive.tar"},
        {base, L"D:\\a.b\\README", L"README"},
        {base, L"D:\\a\\.config", L""},
        {ext, L"D:\\a\\archive.tar.gz", L"gz"},
        {ext, L"D:\\a.b\\README", L""},
        {drive, L"c:\\x\\y", L"c:"},
        {drive, L"\\\\server\\share\\dir\\f", L"\\\\server\\share"},
        {drive, L"relative\\f", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.op(c.input), c.expected) << c.input;
    EXPECT_EQ(ExtractFileNameIf(L"C:\\d\\f.txt", true), L"f.txt");
    EXPECT_EQ(ExtractFileNameIf(L"C:\\d\\f.txt", false), L"C:\\d\\f.txt");
}

TEST(PathText, ValidFileNameTestsOnlyTheNamePart) {
    EXPECT_TRUE(IsValidFileName(L"C:\\dir\\name.txt"));
    EXPECT_TRUE(IsValidFileName(L""));
    for (const wchar_t* bad : {L"dir/a", L"C:\\d\\a*b", L"a?", L"a\"b", L"a<b", L"a>b", L"a|b"})
        EXPECT_FALSE(IsValidFileName(bad)) << bad;
}
