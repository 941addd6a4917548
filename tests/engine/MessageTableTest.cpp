#include "engine/core/MessageTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FakeUiLanguage.h"
#include "TestFiles.h"
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"

using namespace kf;

namespace {

// A language file in its source form: line N of a block reads "<tag> N".
struct LanguageFile {
    std::vector<std::string> lines;

    LanguageFile& Block(const std::string& tag, int count = kMessageBlockLines) {
        for (int n = 1; n <= count; ++n) lines.push_back(tag + " " + std::to_string(n));
        return *this;
    }
    LanguageFile& Named(const std::string& name, const std::string& tag, int count = kMessageBlockLines) {
        lines.push_back(name);
        return Block(tag, count);
    }
    std::string Bytes(std::string_view lineEnd = "\r\n", bool byteOrderMark = false) const {
        std::string out = byteOrderMark ? "\xEF\xBB\xBF" : "";
        for (const std::string& line : lines) out += line + std::string(lineEnd);
        return out;
    }
};

std::wstring Tagged(const std::string& tag, int line) { return Utf8ToWide(tag + " " + std::to_string(line)); }

class MessageTableTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::wstring file = dir / L"lang.loc";
    TMessageTable table;

    void Load(const std::string& bytes, std::wstring_view language = L"English") {
        test::WriteBytes(file, bytes);
        table.Load(file, language);
    }
};

}  // namespace

TEST_F(MessageTableTest, StartsWithTheEnglishDefaults) {
    EXPECT_EQ(table.Text(kMsgSetupResourceNotFound), L"Setup resource not found");
    EXPECT_EQ(table.Text(kMsgSetupCancelled), L"Setup cancelled");
    EXPECT_EQ(table.Text(kMsgNoVersionInformation), L"<no version information>");
    EXPECT_EQ(table.Text(kMsgDownloadStatus0), L"");
    EXPECT_EQ(table.Text(kMsgDownloadStatus0 + 1), L"Locating resource");
    EXPECT_EQ(table.Text(kMsgDownloadStatus0 + kDownloadStatusCount - 1), L"Accept ranges");
    for (int line : {0, 91, 100, 111, 127}) EXPECT_EQ(table.Text(line), L"") << line;
    EXPECT_EQ(MessageText(kMsgStartupCaption), L"Kestrelforge Wizard");
}

TEST_F(MessageTableTest, ByteOrderMarkAndLineEndsReadTheSame) {
    std::string tag = "Gr\xC3\xBC\xC3\x9F" "e";  // UTF-8 text survives the decoding
    for (bool bom : {false, true}) {
        for (std::string_view lineEnd : {"\r\n", "\n"}) {
            SCOPED_TRACE(testing::Message() << "bom " << bom << ", LF only " << (lineEnd == "\n"));
            table = TMessageTable();
            Load(LanguageFile().Block(tag).Bytes(lineEnd, bom));
            for (int line : {1, 2, 90, 112, 126}) EXPECT_EQ(table.Text(line), Tagged(tag, line));
        }
    }
}

TEST_F(MessageTableTest, TheIgnoredLinesKeepTheirPlacesButChangeNothing) {
    Load(LanguageFile().Block("Base").Bytes());
    for (int line = 91; line <= 111; ++line) EXPECT_EQ(table.Text(line), L"") << line;
    EXPECT_EQ(table.Text(90), Tagged("Base", 90));
    EXPECT_EQ(table.Text(112), Tagged("Base", 112));
}

TEST_F(MessageTableTest, AShortFileKeepsTheTextsItDoesNotReach) {
    Load("");
    EXPECT_EQ(table.Text(kMsgSetupResourceNotFound), L"Setup resource not found");

    table = TMessageTable();
    Load(LanguageFile().Block("Base", 20).Bytes());
    EXPECT_EQ(table.Text(20), Tagged("Base", 20));
    EXPECT_EQ(table.Text(21), L"% complete");
    EXPECT_EQ(table.Text(kMsgSetupCancelled), L"Setup cancelled");

    // The last line needs no line end.
    table = TMessageTable();
    Load("One\r\nTwo");
    EXPECT_EQ(table.Text(2), L"Two");
    EXPECT_EQ(table.Text(3), L"Setup resource decompression failure");
}

TEST_F(MessageTableTest, AnExplicitlyEmptyLineEmptiesItsText) {
    Load("One\r\n\r\nThree\r\n\r\n");
    EXPECT_EQ(table.Text(1), L"One");
    EXPECT_EQ(table.Text(2), L"");
    EXPECT_EQ(table.Text(3), L"Three");
    EXPECT_EQ(table.Text(4), L"");
    EXPECT_EQ(table.Text(5), L"Runtime error in install: ");
}

TEST_F(MessageTableTest, AShortNamedBlockKeepsTheFirstBlocksTexts) {
    Load(LanguageFile().Block("Base").Named("English", "Eng", 10).Bytes());
    EXPECT_EQ(table.Text(10), Tagged("Eng", 10));
    EXPECT_EQ(table.Text(11), Tagged("Base", 11));
    EXPECT_EQ(table.Text(126), Tagged("Base", 126));
}

TEST_F(MessageTableTest, AFileThatIsNoLanguageFileIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"invalid UTF-8", "One\r\nTw\xC3\x28o\r\n"},
        {"a cut multi-byte sequence", "One\r\nTwo\xE2\x82"},
        {"binary data", std::string("\x00\xFF\xFE\x01\x80\r\n\x9F", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteBytes(file, c.bytes);
        EXPECT_THROW(table.Load(file, L"English"), EEngineError);
        EXPECT_EQ(table.Text(1), DefaultMessageText(1));
    }

    std::filesystem::resize_file(std::filesystem::path(file), 17u << 20);
    EXPECT_THROW(table.Load(file, L"English"), EEngineError);
    try {
        table.Load(dir / L"missing.loc", L"English");
        ADD_FAILURE() << "a missing file loaded";
    } catch (const EEngineError& e) {
        EXPECT_NE(e.Message().find(L"missing.loc"), std::wstring::npos) << WideToUtf8(e.Message());
    }
    EXPECT_EQ(table.Text(1), DefaultMessageText(1));
}

TEST_F(MessageTableTest, TheLanguageModeChoosesTheBlock) {
    std::string bytes = LanguageFile()
                            .Block("Base")
                            .Named("French", "Fr")
                            .Named("german", "De")
                            .Named("Portuguese (Brazil)", "PtBr")
                            .Named("ENGLISH", "Eng")
                            .Bytes();
    struct Case {
        const wchar_t* mode;
        const wchar_t* defaultLanguage;
        unsigned short windowsLanguage;
        const char* tag;
    } cases[] = {
        {L"USER", L"", 1031, "De"},
        {L"user", L"", 1041, "Base"},  // Japanese: no block of its own
        {L"USER", L"", 2055, "De"},    // German of Switzerland
        {L"USER", L"", 1081, "Eng"},   // Hindi: not in the language table
        {L"INSTALL", L"", 1036, "Fr"},
        {L"", L"Portugese (Brazil)", 1031, "PtBr"},
        {L"SCRIPT", L"Klingon", 1031, "Eng"},
    };
    test::FakeUiLanguageQueries fake;
    test::WriteBytes(file, bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(c.mode) << " " << c.windowsLanguage);
        fake.userDefault = fake.systemDefault = c.windowsLanguage;
        SetLanguageChoice(c.mode, c.defaultLanguage);
        Messages() = TMessageTable();
        LoadMessageTable(file);
        EXPECT_EQ(MessageText(1), Tagged(c.tag, 1));
        EXPECT_EQ(MessageText(126), Tagged(c.tag, 126));
    }
    SetLanguageChoice(L"", L"");
    Messages() = TMessageTable();
}

TEST(WizardTitle, CombinesTitleAndProductUnlessNoLogo) {
    struct Case {
        const wchar_t* title;
        const wchar_t* noLogo;
        const wchar_t* caption;
    } cases[] = {
        {L"My App", L"", L"My App - Kestrelforge Wizard"},
        {L"", L"", L"Kestrelforge Wizard"},
        {L"My App", L"FALSE", L"My App - Kestrelforge Wizard"},
        {L"My App", L"true", L"My App"},
        {L"", L"TRUE", L""},
        {L"My App", L"1", L"My App - Kestrelforge Wizard"},
    };
    for (const Case& c : cases) {
        SetTitleState(c.title, c.noLogo);
        EXPECT_EQ(GetWizardTitle(), c.caption) << WideToUtf8(c.title) << "/" << WideToUtf8(c.noLogo);
    }
    EXPECT_EQ(GetWizardTitleSuffix(), L" - Kestrelforge Wizard");
    SetTitleState(L"", L"");
}
