// The dialog page readers under hostile input: form files behind the
// 16-bit and the 32-bit resource header, built into page forms, and the
// side file's rules applied to a page.
#include "dialogs/PageForm.h"
#include "dialogs/PageRegistry.h"
#include "dialogs/PageRules.h"
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "tests/TestTrees.h"
#include "tests/engine/TestFiles.h"
#include "tests/hostile/HostileRun.h"

#include <gtest/gtest.h>

#include <set>

namespace kf::hostile {
namespace {

// The header's size fields and the stream's long texts and binary data are
// the numbers of a form file; offsets spread over it are its truncation
// points.
TSeed FormSeed(const wchar_t* name, bool header32) {
    TSeed seed{WideToUtf8(name), test::ReadBytes(std::wstring(KF_BUILT_FIXTURES) + L"\\" + name)};
    const std::string& s = seed.Bytes;
    const size_t stream = s.find("TPF0");
    if (header32) {
        seed.Numbers = {{32, 4}, {36, 4}};
    } else if (stream >= 4) {
        seed.Numbers = {{stream - 4, 4}};
    }
    for (size_t at = 0; at <= s.size(); at += 1 + s.size() / 96) seed.Boundaries.push_back(at);
    // vaLString, vaBinary, vaWString and vaUTF8String carry a 32-bit length.
    for (size_t at = stream; at + 5 <= s.size(); ++at)
        if (s[at] == 0x0C || s[at] == 0x0A || s[at] == 0x12 || s[at] == 0x14) seed.Numbers.push_back({at + 1, 4});
    return seed;
}

const char kRules[] =
    "IF (Accept.Checked = True)  THEN  NextButton.Enabled := True;\r\n"
    "IF (Accept.Checked <> True)  THEN  NextButton.Enabled := False;\r\n"
    "IF (TargetEdit.Text = )  THEN  Status.Caption := TargetEdit.Text;\r\n"
    "IF (Heading.Caption <> x)  THEN  Bar.Position := 42;\r\n"
    "\r\n";

class HostilePages : public ::testing::Test {
protected:
    void SetUp() override { InitDialogRuntime(dir.Path()); }
    void TearDown() override { FreeDialogRuntime(); }

    // Builds the page of the form file as the page registry does, with its rules.
    void LoadPage(const std::string& form, const std::string& rules) {
        test::WriteBytes(formFile, form);
        test::WriteBytes(formFile + L".zovf", rules);
        before = trees::ReadTree(dir.Path());
        page.reset();
        page = std::make_unique<TPoolTemplate>(formFile);
        page->Rules = LoadPageRulesFile(formFile);
        page->ApplyPageRules();
    }

    // A page's components have names unique among its components.
    void CheckPage() {
        ASSERT_TRUE(page);
        std::set<std::wstring> names;
        for (int i = 0; i < page->ComponentCount(); ++i) {
            std::wstring name = UpperCase(page->Components(i)->Name());
            EXPECT_TRUE(name.empty() || names.insert(name).second) << WideToUtf8(name);
        }
    }

    test::TempDir dir;
    std::wstring formFile = dir / L"licence.dfm";
    trees::Tree before;
    std::unique_ptr<TPoolTemplate> page;
};

TEST_F(HostilePages, FormFilesInBothHeaders) {
    const std::string rules = kRules;
    RunMutants<EEngineError>(
        "page file",
        {FormSeed(L"licence16.dfm", false), FormSeed(L"licence32.dfm", true), FormSeed(L"actions.dfm", false)},
        RandomMutationCount(20),
        [&](const std::string& bytes) { LoadPage(bytes, rules); },
        [&](const std::string&, bool refused) {
            if (!refused) CheckPage();
            if (refused) {
                EXPECT_EQ(trees::ReadTree(dir.Path()), before) << "files changed";
            }
        });
}

TEST_F(HostilePages, RulesFiles) {
    const std::string form = test::ReadBytes(std::wstring(KF_BUILT_FIXTURES) + L"\\licence16.dfm");
    RunMutants<EEngineError>(
        "page rules", {TextSeed("licence.dfm.zovf", kRules)}, RandomMutationCount(60),
        [&](const std::string& bytes) { LoadPage(form, bytes); },
        [&](const std::string&, bool refused) {
            CheckPage();
            if (refused) {
                EXPECT_EQ(trees::ReadTree(dir.Path()), before) << "files changed";
            }
        });
}

}  // namespace
}  // namespace kf::hostile
