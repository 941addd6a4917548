#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PageDisplay.h"
#include "dialogs/PageForm.h"
#include "dialogs/PagePreparation.h"
#include "engine/core/EngineValues.h"
#include "tests/controls/FakeComposition.h"
#include "ui/ComCtrls.h"
#include "ui/Edit.h"
#include "ui/FileControls.h"
#include "ui/ListView.h"

namespace kf {
namespace {

using test::TFakeComposition;

class PageBuffering : public test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
        page = GetDialogPage(L"0");
    }
    void TearDown() override {
        HideDialogPage(L"temp");
        Engine().Script.BuildConstants.Clear();
        PageTest::TearDown();
    }
    template <typename T>
    T& Add() {
        auto* control = new T(page);
        control->SetParent(page);
        return *control;
    }
    // Glass drawn by the window manager (the page's frame, composition on)
    // and the build's forcing constant, on Build.
    void Given(bool glass, bool forced, DWORD build) {
        fake.Composited = glass;
        fake.Build = build;
        page->GlassFrame().SetEnabled(glass);
        Engine().Script.BuildConstants.Clear();
        if (!forced) return;
        Engine().Script.BuildConstants.Add(L"FORCE_DOUBLEBUFFER");
        Engine().Script.BuildConstants.Add(L"tRUE");
    }
    HWND ShowModeless() {
        PrepareDialogPage(L"0");
        std::wstring action;
        return reinterpret_cast<HWND>(ShowDialogPage(L"0", action, false));
    }

    TFakeComposition fake;
    TPoolTemplate* page = nullptr;
};

constexpr DWORD Windows10 = 19045, Windows11 = 22621;

// Edits follow glass or the build, rich edits and progress bars only the
// build, masked edits only glass, combo boxes only the build on Windows 11;
// list views always; a filter combo box keeps the page's value.
TEST_F(PageBuffering, PreparationBuffersEachClassByItsRule) {
    auto& edit = Add<TEdit>();
    auto& rich = Add<TRichEdit>();
    auto& bar = Add<TProgressBar>();
    auto& mask = Add<TMaskEdit>();
    auto& combo = Add<TComboBox>();
    auto& view = Add<TListView>();
    auto& filter = Add<TFilterComboBox>();
    struct {
        bool Glass, Forced;
        DWORD Build;
        bool Edit, Rich, Bar, Mask, Combo;
    } cases[] = {
        {false, false, Windows10, false, false, false, false, false},
        {true, false, Windows10, true, false, false, true, true},
        {false, true, Windows10, true, true, true, false, true},
        {true, false, Windows11, true, false, false, true, false},
        {false, true, Windows11, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        Given(c.Glass, c.Forced, c.Build);
        PrepareDialogPage(L"0");
        std::string when = "glass " + std::to_string(c.Glass) + " forced " + std::to_string(c.Forced) + " build " +
                           std::to_string(c.Build);
        EXPECT_EQ(edit.DoubleBuffered(), c.Edit) << when;
        EXPECT_EQ(rich.DoubleBuffered(), c.Rich) << when;
        EXPECT_EQ(bar.DoubleBuffered(), c.Bar) << when;
        EXPECT_EQ(mask.DoubleBuffered(), c.Mask) << when;
        EXPECT_EQ(combo.DoubleBuffered(), c.Combo) << when;
        EXPECT_TRUE(view.DoubleBuffered()) << when;
        EXPECT_TRUE(filter.ParentDoubleBuffered()) << when;
    }
}

// Shown, the page is double buffered exactly when its glass is drawn or the
// build forces it; a constant other than "True" forces nothing.
TEST_F(PageBuffering, TheShownPageIsBufferedOnGlassOrWhenForced) {
    struct {
        bool Glass, Forced, Buffered;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& c : cases) {
        Given(c.Glass, c.Forced, Windows10);
        ShowModeless();
        EXPECT_EQ(page->DoubleBuffered(), c.Buffered) << c.Glass << c.Forced;
        HideDialogPage(L"temp");
    }
    Given(false, false, Windows10);
    Engine().Script.BuildConstants.Add(L"FORCE_DOUBLEBUFFER");
    Engine().Script.BuildConstants.Add(L"yes");
    ShowModeless();
    EXPECT_FALSE(page->DoubleBuffered());
}

// Shown again while on screen (no new OnShow), the page takes what it
// needs now.
TEST_F(PageBuffering, APageShownAgainFollowsTheChange) {
    Given(false, false, Windows10);
    ShowModeless();
    EXPECT_FALSE(page->DoubleBuffered());
    Given(true, false, Windows10);
    ShowModeless();
    EXPECT_TRUE(page->DoubleBuffered());
    Given(false, false, Windows10);
    ShowModeless();
    EXPECT_FALSE(page->DoubleBuffered());
}

}  // namespace
}  // namespace kf
