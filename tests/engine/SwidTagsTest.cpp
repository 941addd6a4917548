#include "engine/records/SwidTags.h"

#include "engine/core/EngineValues.h"
#include "engine/core/ScriptVariables.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"
#include "engine/platform/ShellFolders.h"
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
    EXPECT_EQ(GetSwidRegId(), L"");
    EXPECT_FALSE(CanWriteSwidTags());
    constants.Add(L"SWID");
    constants.Add(L"regid.2020-01.com.example");
    SetScriptVariable(L"TITLE", L"Tools & <More>", L"test");
    SetScriptVariable(L"VERSION", L"4.5", L"test");
    SetScriptVariable(L"COMPANY", L"Example", L"test");
    std::wstring target = dir / L"Program";
    SetScriptVariable(L"TARGETDIR", target, L"test");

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

    RemoveSwidTags();
    EXPECT_FALSE(IsExistingFolder(target));
    EXPECT_FALSE(IsExistingFile(common + name));
    constants = TTextList();
}

// Anyone may make folders in the common application data: a tag folder that
// is a link made there before the setup ran is not written through.
TEST(SwidTags, ALinkInPlaceOfTheCommonFolderIsNotWrittenThrough) {
    test::TempDir dir;
    const std::wstring regId = L"regid.2026-12.test.kf" + std::to_wstring(GetCurrentProcessId());
    const std::wstring common = GetShellFolder(CSIDL_COMMON_APPDATA);
    ASSERT_TRUE(test::MakeFolderLink(common, regId, dir.Path()));
    auto& constants = Engine().Script.BuildConstants;
    constants = TTextList();
    constants.Add(L"SWID");
    constants.Add(regId);
    SetScriptVariable(L"TITLE", L"Linked", L"test");
    SetScriptVariable(L"TARGETDIR", dir / L"Program", L"test");
    EXPECT_EQ(GetSwidTagFolder(false), L"");
    CreateSwidTags();
    EXPECT_FALSE(IsExistingFile(dir / (regId + L"_Linked.swidtag")));
    constants = TTextList();
    test::RemoveLeftoverLink(common + L"\\" + regId);
    RemoveDirectoryW((common + L"\\" + regId).c_str());
}

}  // namespace
}  // namespace kf
