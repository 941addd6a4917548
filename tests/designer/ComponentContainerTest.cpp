// Components that are no controls show on an active designer's form as
// 28 x 28 containers with their class picture and caption; moving one
// moves its component's design position, which the saved form keeps.
#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "designer/ComponentContainer.h"
#include "designer/DesignerHint.h"
#include "tests/engine/TestFiles.h"
#include "ui/Application.h"
#include "ui/Menus.h"
#include "ui/Screenshot.h"
#include "ui/StdClasses.h"
#include "ui/Timer.h"

using namespace kf;
using namespace kf::test;

namespace {

class ContainerPage : public DesignedPage {
protected:
    void SetUp() override {
        RegisterStandardClasses();
        Open(L"components.dfm");
    }
    TComponentContainer* ContainerOf(const wchar_t* name) {
        return page.designer->FindContainer(page.FindComponent(name));
    }
    int ContainerCount() {
        int count = 0;
        for (int i = 0; i < page.ComponentCount(); ++i) count += dynamic_cast<TComponentContainer*>(page.Components(i)) != nullptr;
        return count;
    }
};

struct Handlers : TObject {
    void Refuse(TObject*, TComponent* component, bool& editable) { editable = component->Name() != L"Menu"; }
    void Rename(TObject*, TComponent*, std::wstring& text) { text = L"<" + text + L">"; }
} handlers;

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.ScanLine(y)[x] != b.ScanLine(y)[x]) return false;
    return true;
}

POINT DesignPosition(const TComponent& c) {
    auto info = static_cast<uint32_t>(c.DesignInfo());
    return {static_cast<int16_t>(info & 0xFFFF), static_cast<int16_t>(info >> 16)};
}

}  // namespace

TEST_F(ContainerPage, EachComponentThatIsNoControlGetsItsPictureAtItsPlace) {
    EXPECT_EQ(ContainerCount(), 3);  // not the menu item, the button or the designer
    struct {
        const wchar_t* component;
        const wchar_t* picture;
        POINT at;
    } cases[] = {{L"Tick", L"TTIMER", {40, 100}}, {L"Menu", L"TPOPUPMENU", {100, 100}}, {L"Probe", L"CONTAINER", {160, 100}}};
    for (const auto& c : cases) {
        TComponentContainer* container = ContainerOf(c.component);
        ASSERT_TRUE(container) << c.component;
        RECT window;
        GetWindowRect(container->Handle(), &window);
        MapWindowPoints(nullptr, page.Handle(), reinterpret_cast<POINT*>(&window), 2);
        EXPECT_EQ(window.left, c.at.x) << c.component;
        EXPECT_EQ(window.top, c.at.y) << c.component;
        EXPECT_EQ(window.right - window.left, 28);
        EXPECT_EQ(window.bottom - window.top, 28);
        TBitmap expected;
        ASSERT_TRUE(LoadBitmapResource(expected, c.picture));
        EXPECT_TRUE(SamePixels(container->Picture(), expected)) << c.component;
    }
    EXPECT_FALSE(page.designer->FindContainer(page.FindComponent(L"OpenItem")));
    page.designer->SetShowNonVisual(false);
    EXPECT_EQ(ContainerCount(), 0);
    page.designer->SetShowNonVisual(true);
    EXPECT_EQ(ContainerCount(), 3);
    page.designer->SetActive(false);
    EXPECT_EQ(ContainerCount(), 0);
}

TEST_F(ContainerPage, MovedContainerMovesTheDesignPositionAndKeepsItsSize) {
    TComponentContainer* container = ContainerOf(L"Tick");
    DragBy(container->Handle(), 5, 5, 10, 20);
    EXPECT_EQ(page.designer->SelectedControl(), container);
    POINT at = DesignPosition(*page.FindComponent(L"Tick"));
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 120);
    // Dragged by its right-bottom handle, and sized directly: still 28 x 28.
    DragBy(GrabWindow(8), 2, 2, 30, 30);
    SetWindowPos(container->Handle(), nullptr, 0, 0, 60, 60, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(container->Handle(), &client);
    EXPECT_EQ(client.right, 28);
    EXPECT_EQ(client.bottom, 28);
    EXPECT_EQ(container->Width(), 28);

    // The saved form keeps the new place and holds no container.
    TempDir dir;
    page.designer->SaveFormToFile(dir / L"moved.dfm", true);
    probe::TProbePage copy(nullptr);
    copy.designer->LoadFormFromFile(dir / L"moved.dfm", true);
    at = DesignPosition(*copy.FindComponent(L"Tick"));
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 120);
    for (int i = 0; i < copy.ComponentCount(); ++i)
        EXPECT_FALSE(dynamic_cast<TComponentContainer*>(copy.Components(i)));
}

TEST_F(ContainerPage, CaptionsNameTheComponentUnderItsContainer) {
    page.designer->OnComponentCaption = TComponentTextEvent::Bind<&Handlers::Rename>(&handlers);
    page.designer->SetShowComponentCaptions(true);
    TComponentContainer* container = ContainerOf(L"Tick");
    TStaticText& caption = container->Caption();
    EXPECT_EQ(caption.Text(), L"<Tick>");
    EXPECT_EQ(caption.Parent(), &page);
    EXPECT_EQ(caption.Top(), 100 + 28 + 2);
    EXPECT_EQ(caption.Left() + caption.Width() / 2, 40 + 14);
    // A component added while active, without a name: captioned with its class.
    auto* unnamed = new TTimer(&page);
    unnamed->SetEnabled(false);
    unnamed->SetDesignInfo(MAKELONG(220, 40));
    PostMessageW(page.Handle(), WM_NULL, 0, 0);  // the designer's next message
    Application().ProcessMessages();
    ASSERT_TRUE(page.designer->FindContainer(unnamed));
    EXPECT_EQ(page.designer->FindContainer(unnamed)->Caption().Text(), L"<TTimer>");
    EXPECT_EQ(GetComponentCaption(page.designer, nullptr), L"<[none]>");
    SaveWindowScreenshot(page.Handle(), Shot(L"designer-containers.png"));
    // Freeing a component frees its container, selected or not.
    page.designer->Select(page.designer->FindContainer(unnamed));
    delete unnamed;
    EXPECT_EQ(ContainerCount(), 3);
    EXPECT_EQ(page.designer->ControlCount(), 0);
}

// A component added while active in the same step as another goes has its
// container all the same.
TEST_F(ContainerPage, AComponentAddedAsAnotherGoesGetsItsContainer) {
    delete page.FindComponent(L"NextButton");
    auto* added = new TTimer(&page);
    added->SetEnabled(false);
    PostMessageW(page.Handle(), WM_NULL, 0, 0);  // the designer's next message
    Application().ProcessMessages();
    EXPECT_TRUE(page.designer->FindContainer(added));
}

// A designer that its form does not own hears of nothing through the form:
// it and its containers hear of the end of each component they point to
// from the component itself.
TEST_F(ContainerPage, ADesignerTheFormDoesNotOwnKeepsNoPointerToWhatIsFreed) {
    page.designer->SetActive(false);
    TComponent holder(nullptr);
    auto* designer = new TFormDesigner(&holder);
    designer->SetDesignedForm(&page);
    designer->SetActive(true);
    ASSERT_EQ(ContainerCount(), 3);

    // A freed timer takes its container along, selected or not.
    TComponent* tick = page.FindComponent(L"Tick");
    designer->SelectComponent(tick);
    delete tick;
    EXPECT_EQ(ContainerCount(), 2);
    EXPECT_EQ(designer->ControlCount(), 0);
    designer->UpdateContainerCaptions();

    // The control under the pointer, freed while the hint waits for its pause.
    designer->SetShowComponentHint(true);
    TWinControl& next = Control(L"NextButton");
    MSG move{next.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {}};
    designer->ProcessMessage(move);
    TTimer* hintTimer = nullptr;
    for (int i = 0; i < designer->ComponentCount() && !hintTimer; ++i)
        hintTimer = dynamic_cast<TTimer*>(designer->Components(i));
    ASSERT_TRUE(hintTimer && hintTimer->Enabled());
    delete &next;
    EXPECT_FALSE(hintTimer->Enabled());
    hintTimer->OnTimer(hintTimer);
    TDesignerHintWindow& hint = designer->HintWindow();
    EXPECT_FALSE(hint.HandleAllocated() && IsWindowVisible(hint.Handle()));

    // Freed while active: its containers leave the form, which stays.
    delete designer;
    EXPECT_EQ(ContainerCount(), 0);
    Pump();
}

TEST_F(ContainerPage, ComponentEditableMayRefuseAContainer) {
    page.designer->OnComponentEditable = TComponentEditableEvent::Bind<&Handlers::Refuse>(&handlers);
    page.designer->SetShowNonVisual(false);
    page.designer->SetShowNonVisual(true);
    EXPECT_FALSE(ContainerOf(L"Menu"));
    EXPECT_TRUE(ContainerOf(L"Tick"));
}
