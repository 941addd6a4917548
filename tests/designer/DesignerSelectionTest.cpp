// Selecting components (those that are no controls through their
// containers), the form's windows, and the hint that names the component
// under the pointer after the application's hint pause.
#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "designer/AlignmentPalette.h"
#include "designer/ComponentContainer.h"
#include "designer/DesignerHint.h"
#include "ui/Application.h"
#include "ui/Screenshot.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::test;

namespace {

class HintPauses {
public:
    HintPauses(unsigned pause, unsigned hidePause)
        : pause_(std::exchange(Application().HintPause, pause)),
          hidePause_(std::exchange(Application().HintHidePause, hidePause)) {}
    ~HintPauses() {
        Application().HintPause = pause_;
        Application().HintHidePause = hidePause_;
    }
    HintPauses(const HintPauses&) = delete;
    HintPauses& operator=(const HintPauses&) = delete;

private:
    unsigned pause_, hidePause_;
};

class SelectedPage : public DesignedPage {
protected:
    void SetUp() override {
        RegisterStandardClasses();
        Open(L"components.dfm");
    }
    bool HintShown() {
        TDesignerHintWindow& hint = page.designer->HintWindow();
        return hint.HandleAllocated() && IsWindowVisible(hint.Handle());
    }
};

struct Marker : TObject {
    void Marked(TObject*, TComponent*, std::wstring& text) { text += L" (design)"; }
} marker;

}  // namespace

TEST_F(SelectedPage, ComponentsSelectThroughTheirContainers) {
    TComponent* tick = page.FindComponent(L"Tick");
    page.designer->SelectComponent(tick);
    EXPECT_EQ(page.designer->SelectedControl(), page.designer->FindContainer(tick));
    EXPECT_EQ(page.designer->SelectedComponent(), tick);
    TWinControl& next = Control(L"NextButton");
    page.designer->SelectComponent(&next);
    EXPECT_EQ(page.designer->SelectedComponent(), &next);
    page.designer->SelectComponent(page.FindComponent(L"OpenItem"));  // a menu item has no container
    EXPECT_EQ(page.designer->ControlCount(), 0);

    EXPECT_EQ(page.designer->FindControlByHandle(next.Handle()), &next);
    EXPECT_EQ(page.designer->FindControlByHandle(page.Handle()), nullptr);
    EXPECT_TRUE(page.designer->IsFormWindow(page.Handle()));
    EXPECT_TRUE(page.designer->IsFormWindow(next.Handle()));
    EXPECT_FALSE(page.designer->IsFormWindow(page.designer->AlignmentPaletteForm().Handle()));
}

TEST_F(SelectedPage, SelectingAControlTakesTheFocusFromTheForm) {
    TWinControl& next = Control(L"NextButton");
    SetFocus(next.Handle());
    ASSERT_EQ(GetFocus(), next.Handle());
    page.designer->SelectComponent(page.FindComponent(L"Tick"));
    EXPECT_EQ(GetFocus(), page.Handle());
}

TEST_F(SelectedPage, SwitchingToUnselectWithAControlFocusedClearsTheSelection) {
    TWinControl& next = Control(L"NextButton");
    const struct {
        const char* What;
        HWND Focus;
        TProtectMode From;
        int Left;
    } cases[] = {
        {"focus on a control", next.Handle(), TProtectMode::pmLockKeyboard, 0},
        {"focus on the form", page.Handle(), TProtectMode::pmLockKeyboard, 1},
        {"no switch", next.Handle(), TProtectMode::pmUnselect, 1},
    };
    for (const auto& c : cases) {
        page.designer->SetProtectMode(c.From);
        page.designer->SelectComponent(&next);
        SetFocus(c.Focus);
        ASSERT_EQ(GetFocus(), c.Focus) << c.What;
        page.designer->SetProtectMode(TProtectMode::pmUnselect);
        EXPECT_EQ(page.designer->ControlCount(), c.Left) << c.What;
    }
}

TEST_F(SelectedPage, ComponentHintFollowsThePointerAfterThePause) {
    // The pointer is the desktop's, which a program that ran before in this
    // prefix may have left elsewhere than this program's display has it, and
    // Wine answers with the one or the other: it is put in one place first,
    // off the page.
    const POINT pointer{100, 600};
    ASSERT_TRUE(SetCursorPos(pointer.x, pointer.y));
    HintPauses pauses(10, 600000);
    page.designer->OnComponentHint = TComponentTextEvent::Bind<&Marker::Marked>(&marker);
    TWinControl& next = Control(L"NextButton");
    Mouse(next.Handle(), WM_MOUSEMOVE, 5, 5);
    Pump();
    EXPECT_FALSE(HintShown());  // off by default
    page.designer->SetShowComponentHint(true);
    Mouse(page.Handle(), WM_MOUSEMOVE, 5, 5);  // nothing under the pointer
    Mouse(next.Handle(), WM_MOUSEMOVE, 5, 5);
    ASSERT_TRUE(PumpMessagesUntil([&] { return HintShown(); }));
    EXPECT_EQ(page.designer->HintWindow().Text(), L"NextButton: TProbeButton (design)");
    RECT shown;
    GetWindowRect(page.designer->HintWindow().Handle(), &shown);
    EXPECT_EQ(shown.left, pointer.x);
    EXPECT_EQ(shown.top, pointer.y + 24);
    SaveWindowScreenshot(page.designer->HintWindow().Handle(), Shot(L"designer-component-hint.png"));

    // While a hint shows, the next component's hint comes at once.
    HWND tick = page.designer->FindContainer(page.FindComponent(L"Tick"))->Handle();
    Mouse(tick, WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(page.designer->HintWindow().Text(), L"Tick: TTimer (design)");
    EXPECT_TRUE(HintShown());
    page.designer->SetShowComponentHint(false);
    EXPECT_FALSE(HintShown());
    EXPECT_EQ(page.designer->GetComponentHint(nullptr), L"");
}
