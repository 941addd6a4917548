#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "tests/ui/HeldKeys.h"
#include "PageProbes.h"
#include "TestPaths.h"
#include "designer/AlignmentPalette.h"
#include "designer/GrabHandles.h"
#include "tests/engine/TestFiles.h"
#include "ui/Screenshot.h"

using namespace kf;
using namespace kf::probe;
using namespace kf::test;

namespace {

RECT Bounds(const TControl& c) { return c.BoundsRect(); }

struct PaletteShowRecorder : TObject {
    void Showing(TObject*, TCustomForm* form) {
        shown = form;
        visibleThen = IsWindowVisible(form->Handle());
    }
    TCustomForm* shown = nullptr;
    bool visibleThen = true;
};

}  // namespace

TEST_F(DesignedPage, MouseAndKeysSelectMoveAndSizeAndTheSavedPageKeepsIt) {
    TWinControl& edit = Control(L"TargetEdit");
    Mouse(edit.Handle(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(edit.Handle(), WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(page.designer->SelectedControl(), &edit);
    // The handles sit around the edit (16, 80)-(316, 101), 5 pixels each.
    HWND leftTop = GrabWindow(1), rightBottom = GrabWindow(8);
    ASSERT_TRUE(leftTop && IsWindowVisible(leftTop) && IsWindowVisible(rightBottom));
    RECT r;
    GetWindowRect(leftTop, &r);
    MapWindowPoints(nullptr, page.Handle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.top, 78);

    DragBy(edit.Handle(), 5, 5, 20, 10);  // moved
    EXPECT_EQ(edit.Left(), 36);
    EXPECT_EQ(edit.Top(), 90);
    DragBy(GrabWindow(8), 2, 2, 30, 5);  // sized by the right-bottom handle
    EXPECT_EQ(edit.Width(), 330);
    EXPECT_EQ(edit.Height(), 26);
    {
        test::HeldKeys ctrl{VK_CONTROL};
        Key(VK_RIGHT);
    }
    EXPECT_EQ(edit.Left(), 37);
    {
        test::HeldKeys shiftCtrl{VK_SHIFT, VK_CONTROL};
        Key(VK_DOWN);
    }
    EXPECT_EQ(edit.Top(), 98);  // by GridStep
    {
        test::HeldKeys shift{VK_SHIFT};
        Key(VK_RIGHT);
    }
    EXPECT_EQ(edit.Width(), 331);
    Key(VK_RIGHT);  // no modifier: the next control
    EXPECT_EQ(page.designer->SelectedControl(), &Control(L"NextButton"));
    SaveWindowScreenshot(page.Handle(), Shot(L"designer-moved.png"));

    test::TempDir dir;
    page.designer->SaveFormToFile(dir / L"moved.dfm", false);
    TProbePage copy(nullptr);
    copy.designer->LoadFormFromFile(dir / L"moved.dfm", false);
    RECT saved = Bounds(edit), read = Bounds(*dynamic_cast<TControl*>(copy.FindComponent(L"TargetEdit")));
    EXPECT_TRUE(EqualRect(&saved, &read));
}

// Handles placed on a panel go with it when it is freed; the next
// selection gets handles of its own.
TEST_F(DesignedPage, HandlesFreedWithTheirParentAreMadeAnew) {
    TWinControl& logo = Control(L"Logo");
    Mouse(logo.Handle(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(logo.Handle(), WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(page.designer->SelectedControl(), &logo);
    ASSERT_EQ(GetParent(GrabWindow(1)), Control(L"Banner").Handle());

    delete &Control(L"Banner");
    TGrabHandles& grabs = Grabs();
    for (int position = 1; position <= 8; ++position) {
        TGrabHandle* handle = grabs.Handle(position);
        bool owned = false;
        for (int i = 0; i < grabs.ComponentCount(); ++i) owned = owned || grabs.Components(i) == handle;
        ASSERT_TRUE(!handle || owned) << "handle " << position << " freed with the panel and still listed";
    }
    TWinControl& edit = Control(L"TargetEdit");
    Mouse(edit.Handle(), WM_LBUTTONDOWN, 5, 5, MK_LBUTTON);
    Mouse(edit.Handle(), WM_LBUTTONUP, 5, 5);
    ASSERT_EQ(page.designer->SelectedControl(), &edit);
    for (int position = 1; position <= 8; ++position) {
        EXPECT_TRUE(IsWindowVisible(GrabWindow(position))) << position;
        EXPECT_EQ(GetParent(GrabWindow(position)), page.Handle()) << position;
    }
}

TEST_F(DesignedPage, NothingIsEditedWhileAnotherWindowIsActive) {
    TWinControl& edit = Control(L"TargetEdit");
    test::DesignerSeams::SetActive(page.designer->AlignmentPaletteForm().Handle());
    DragBy(edit.Handle(), 5, 5, 20, 10);
    EXPECT_EQ(page.designer->SelectedControl(), nullptr);
    EXPECT_EQ(edit.Left(), 16);
}

TEST_F(DesignedPage, TwoControlsAlignedWithThePalette) {
    TWinControl& next = Control(L"NextButton");
    TWinControl& edit = Control(L"TargetEdit");
    Mouse(next.Handle(), WM_LBUTTONDOWN, 3, 3, MK_LBUTTON);
    Mouse(next.Handle(), WM_LBUTTONUP, 3, 3);
    {
        test::HeldKeys shift{VK_SHIFT};
        Mouse(edit.Handle(), WM_LBUTTONDOWN, 3, 3, MK_LBUTTON | MK_SHIFT);
        Mouse(edit.Handle(), WM_LBUTTONUP, 3, 3);
    }
    ASSERT_EQ(page.designer->ControlCount(), 2);
    EXPECT_EQ(page.designer->SelectedControl(), &next);
    TfrmAlignmentPalette& palette = page.designer->AlignmentPaletteForm();
    PaletteShowRecorder showing;
    page.designer->OnShowAlignmentPalette = TFormEvent::Bind<&PaletteShowRecorder::Showing>(&showing);
    page.designer->ShowAlignmentPalette();
    EXPECT_EQ(showing.shown, &palette);
    EXPECT_FALSE(showing.visibleThen);  // told before it shows
    SetWindowPos(palette.Handle(), nullptr, 500, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    // The palette's first button aligns left edges on the primary.
    Mouse(palette.Handle(), WM_LBUTTONDOWN, 10, 10, MK_LBUTTON);
    Mouse(palette.Handle(), WM_LBUTTONUP, 10, 10);
    Pump();
    EXPECT_EQ(edit.Left(), next.Left());
    EXPECT_EQ(edit.Left(), 296);
    SaveWindowScreenshot(page.Handle(), Shot(L"designer-aligned.png"));
    SaveWindowScreenshot(palette.Handle(), Shot(L"designer-palette.png"));
}

TEST_F(DesignedPage, AlignmentModesAndGridSnapping) {
    auto place = [&](int left, int top, int width) {
        auto* c = new TProbeButton(&page);
        c->SetBounds(left, top, width, 20);
        c->SetParent(&page);
        c->HandleNeeded();
        return c;
    };
    struct Case {
        int horizontal;
        std::vector<int> lefts, widths, expected;
    } cases[] = {
        {1, {10, 40, 100}, {20, 20, 20}, {10, 10, 10}},
        {3, {10, 40, 100}, {20, 30, 40}, {10, 0, -10}},
        // Spaced in reverse selection order between the list's ends.
        {4, {30, 5, 7, 0}, {10, 10, 10, 10}, {30, 20, 10, 0}},
        {4, {31, 5, 7, 0}, {10, 10, 10, 10}, {30, 20, 10, 0}},  // the step is 31 div 3
        {5, {0}, {50}, {206}},  // the page's client is 462 wide
    };
    for (const Case& c : cases) {
        page.designer->ClearSelection();
        std::vector<TControl*> controls;
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            controls.push_back(place(c.lefts[i], 120, c.widths[i]));
            page.designer->AddToSelection(controls.back());
        }
        page.designer->AlignControls(c.horizontal, 0);
        for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(controls[i]->Left(), c.expected[i]) << c.horizontal << " " << i;
        for (TControl* control : controls) delete control;
    }
    for (auto [from, to] : {std::pair{POINT{13, 20}, POINT{16, 24}}, std::pair{POINT{11, 19}, POINT{8, 16}}}) {
        TControl* c = place(from.x, from.y, 20);
        page.designer->AlignToGrid(c);
        EXPECT_EQ(c->Left(), to.x);
        EXPECT_EQ(c->Top(), to.y);
        delete c;
    }
}

TEST_F(DesignedPage, LockedControlsStayAndGridDragsSnap) {
    TWinControl& edit = Control(L"TargetEdit");
    TWinControl& next = Control(L"NextButton");
    page.designer->Locked.Names.Add(page.Name() + L".NEXTBUTTON");
    EXPECT_TRUE(page.designer->IsLocked(&next));
    EXPECT_FALSE(page.designer->IsLocked(&edit));
    DragBy(next.Handle(), 3, 3, 30, 30);
    EXPECT_EQ(next.Left(), 296);
    page.designer->SnapToGrid = true;
    DragBy(edit.Handle(), 3, 3, 12, 0);  // frame mode: to the nearest step
    EXPECT_EQ(edit.Left(), 16 + 16);
    page.designer->DirectMove = true;
    DragBy(edit.Handle(), 3, 3, 12, 0);  // moved at once: truncated to a step
    EXPECT_EQ(edit.Left(), 32 + 8);
    EXPECT_THROW(page.designer->Controls(-1), EFormDesigner);
    EXPECT_THROW(page.designer->SetMessageProcessor(TMessageProcessor::mpHook), EFormDesigner);
    page.designer->SetGridStep(1);
    EXPECT_EQ(page.designer->GridStep(), 2);
    page.designer->SetGrabSize(40);
    EXPECT_EQ(page.designer->GrabSize(), 32);
}
