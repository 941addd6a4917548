#include "engine/records/SwidTags.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/core/TraceLog.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ShellFolders.h"
#include "tests/engine/SecurityText.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestLinks.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace kf {
namespace {

TEST(SwidTags, TagIsWrittenEscapedIntoBothFoldersAndRemovedWithThem) {
    test::TempDir dir;
    auto& constants = Engine().Script.BuildConstants;
    constants = TTextList();
    std::wstring target = dir / L"Program";
    SetScriptVariable(L"TARGETDIR", target, L"test");
    EXPECT_EQ(GetSwidRegId(), L"");
    CreateSwidTags();
    EXPECT_FALSE(IsExistingFolder(target)) << "no tag and no folder without a regid";
    constants.Add(L"SWID");
    constants.Add(L"regid.2020-01.com.example");
    SetScriptVariable(L"TITLE", L"Tools & <More>", L"test");
    SetScriptVariable(L"VERSION", L"4.5", L"test");
    SetScriptVariable(L"COMPANY", L"Example", L"test");

    CreateSwidTags();
    std::wstring name = L"regid.2020-01.com.example_Tools & <More>.swidtag";
    EXPECT_FALSE(IsExistingFile(target + L"\\" + name));  // "<" makes the file name invalid
    SetScriptVariable(L"TITLE", L"Tools & More", L"test");
    CreateSwidTags();
    name = L"regid.2020-01.com.example_Tools & More.swidtag";
    std::wstring common = GetSwidTagFolder(false);
    ASSERT_TRUE(IsExistingFile(target + L"\\" + name));
    ASSERT_TRUE(IsExistingFile(common + name));
    auto lines = LoadUtf8Lines(target + L"\\" + name);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[2], L"  <swid:entitlement_required_indicator>false</swid:entitlement_required_indicator>");
    EXPECT_EQ(lines[3], L"  <swid:product_title>Tools &amp; More</swid:product_title>");
    EXPECT_EQ(lines[8], L"      <swid:minor>5</swid:minor>");
    EXPECT_EQ(lines[10], L"      <swid:review>0</swid:review>");
    EXPECT_EQ(lines[15], L"    <swid:regid>regid.2020-01.com.example</swid:regid>");
    EXPECT_EQ(test::ReadBytes(target + L"\\" + name).substr(0, 5), "<?xml");

    RemoveSwidTags(TTitleHolder::ThisBuild);
    EXPECT_FALSE(IsExistingFolder(target));
    EXPECT_FALSE(IsExistingFile(common + name));
    constants = TTextList();
}

// Anyone may make folders in the common application data: a tag folder that
// is a link, another account's folder or a file, made there before the setup
// ran, is neither written through nor removed from. The install folder's tag
// is written and removed all the same, and the trace says why the other is
// left out.
TEST(SwidTags, ACommonFolderNotTheSetupsOwnLeavesOutItsTagAloneAndSaysWhy) {
    test::TempDir dir;
    const std::wstring regId = L"regid.2026-12.test.kf" + std::to_wstring(GetCurrentProcessId());
    const std::wstring common = IncludeTrailingBackslash(GetShellFolder(CSIDL_COMMON_APPDATA)) + regId;
    const std::wstring tag = regId + L"_Refused.swidtag";
    auto& constants = Engine().Script.BuildConstants;
    constants = TTextList();
    constants.Add(L"SWID");
    constants.Add(regId);
    SetScriptVariable(L"TITLE", L"Refused", L"test");
    SetScriptVariable(L"TARGETDIR", dir / L"Program", L"test");
    // Each puts something of theirs in the common folder's place; a folder
    // there holds a tag of theirs.
    const struct {
        const wchar_t* kind;
        bool (*plant)(const std::wstring& common, const std::wstring& theirs);
        bool holdsFiles;
    } cases[] = {
        {L"a link",
         [](const std::wstring& common, const std::wstring& theirs) {
             const std::wstring above = ExcludeTrailingBackslash(ExtractFilePath(common));
             return test::MakeFolderLink(above, ExtractFileName(common), theirs);
         },
         true},
        {L"another account's folder",
         [](const std::wstring& common, const std::wstring&) {
             return CreateDirectoryW(common.c_str(), nullptr) && test::SetAccessList(common, test::kEveryoneMayWrite);
         },
         true},
        {L"a file",
         [](const std::wstring& common, const std::wstring&) {
             test::WriteBytes(common, "theirs");
             return IsExistingFile(common);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::wstring trace = dir / (std::wstring(c.kind) + L".log"), theirs = dir / L"theirs";
        Trace().SetFileName(trace);
        CreateDirectoryW(theirs.c_str(), nullptr);
        ASSERT_TRUE(c.plant(common, theirs));
        EXPECT_EQ(GetSwidTagFolder(false), L"");
        CreateSwidTags();
        EXPECT_TRUE(IsExistingFile(dir / (L"Program\\" + tag))) << "the install folder's tag is written";
        EXPECT_FALSE(IsExistingFile(theirs + L"\\" + tag));
        const std::string bytes = test::ReadBytes(trace);
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        EXPECT_NE(text.find(L"Software tag folder not used, it is not the setup's own ("), std::wstring::npos);
        EXPECT_NE(text.find(L"): " + common), std::wstring::npos);

        if (c.holdsFiles) test::WriteBytes(common + L"\\" + tag, "theirs");
        RemoveSwidTags(TTitleHolder::ThisBuild);
        EXPECT_FALSE(IsExistingFolder(dir / L"Program")) << "the install folder's tag and folder are removed";
        EXPECT_EQ(IsExistingFile(common + L"\\" + tag), c.holdsFiles) << "nothing of theirs is removed";
        DeleteFileW((common + L"\\" + tag).c_str());
        test::SetAccessList(common, test::kEveryoneMayWrite);
        test::RemoveLeftoverLink(common);
        RemoveDirectoryW(common.c_str());
        DeleteFileW(common.c_str());
        RemoveDirectoryW(theirs.c_str());
    }
    Trace().SetFileName(L"");
    constants = TTextList();
}

// Other programs read the tag: a value reads back from it as itself (a CR
// as a reference, where a reader reads a literal one as LF), and a value
// no XML file may hold, or a title that names no file, leaves the tag out,
// the trace saying why, rather than making a tag no reader reads.
TEST(SwidTags, AValueReadsBackAsItselfAndOneNoXmlFileHoldsLeavesTheTagOutSayingWhy) {
    test::TempDir dir;
    const std::wstring regId = L"regid.2026-12.test.kfvalues" + std::to_wstring(GetCurrentProcessId());
    auto& constants = Engine().Script.BuildConstants;
    constants = TTextList();
    constants.Add(L"SWID");
    constants.Add(regId);
    const std::wstring program = dir / L"Program", trace = dir / L"trace.log";
    SetScriptVariable(L"TARGETDIR", program, L"test");
    SetScriptVariable(L"TITLE", L"Tools", L"test");
    const std::wstring tag = program + L"\\" + regId + L"_Tools.swidtag";
    Trace().SetFileName(trace);
    const auto traced = [&] {
        const std::string bytes = test::ReadBytes(trace);
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    };

    SetScriptVariable(L"COMPANY", L"Kestrel\rLabs", L"test");
    CreateSwidTags();
    EXPECT_NE(test::ReadBytes(tag).find("<swid:name>Kestrel&#13;Labs</swid:name>"), std::string::npos);
    RemoveSwidTags(TTitleHolder::ThisBuild);

    SetScriptVariable(L"COMPANY", L"Kestrel\x0007Labs", L"test");
    CreateSwidTags();
    EXPECT_FALSE(IsExistingFile(tag));
    EXPECT_NE(traced().find(L"Software tag not written (The character &#x7; cannot be written in an XML document.): " +
                            tag),
              std::wstring::npos);

    SetScriptVariable(L"COMPANY", L"Kestrel Labs", L"test");
    SetScriptVariable(L"TITLE", L"Tools <More>", L"test");
    CreateSwidTags();
    EXPECT_NE(traced().find(L"Software tag not written (the title names no file): " + program), std::wstring::npos);
    RemoveSwidTags(TTitleHolder::ThisBuild);
    Trace().SetFileName(L"");
    constants = TTextList();
}

}  // namespace
}  // namespace kf
