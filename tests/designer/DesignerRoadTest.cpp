// How messages reach a designer (the application's loop with mpEvent, the
// thread's hook with mpHook, OnMessage for one that arrives while it is
// busy), its idle work, the design state of the edited controls and the
// grid in its own colours.
#include <gtest/gtest.h>

#include "DesignedPage.h"
#include "designer/ComponentContainer.h"
#include "ui/Application.h"
#include "ui/Screenshot.h"
#include "ui/Timer.h"

using namespace kf;
using namespace kf::test;

namespace {

struct RoadRecorder : TObject {
    TCustomFormDesigner* designer = nullptr;
    std::vector<UINT> busyMessages;
    // A key the designer leaves alone: while it is handled, another message.
    void KeyDown(TObject*, uint16_t&, TShiftState) {
        MSG inner{designer->DesignedForm()->Handle(), WM_APP + 5, 0, 0, 0, {}};
        designer->ProcessMessage(inner);
    }
    void Message(TObject*, MSG& msg) { busyMessages.push_back(msg.message); }
} roadRecorder;

class RoadPage : public DesignedPage {
protected:
    void Tab() { PostMessageW(page.Handle(), WM_KEYDOWN, VK_TAB, 0); }
    void Restart(TMessageProcessor processor) {
        page.designer->SetActive(false);
        page.designer->SetMessageProcessor(processor);
        page.designer->SetActive(true);
    }
};

}  // namespace

TEST_F(RoadPage, EventDesignersSeeTheApplicationsLoopAndHookDesignersTheThread) {
    int earlier = 0;
    page.designer->SetActive(false);
    Application().OnMessage = [&](MSG&, bool&) { ++earlier; };
    page.designer->SetActive(true);
    Tab();
    test::DispatchPendingMessages();  // not the application's loop
    EXPECT_EQ(page.designer->SelectedControl(), nullptr);
    Tab();
    Application().ProcessMessages();
    EXPECT_NE(page.designer->SelectedControl(), nullptr);
    EXPECT_GT(earlier, 0);  // the handler the designer replaced still runs

    Restart(TMessageProcessor::mpHook);
    EXPECT_EQ(page.designer->SelectedControl(), nullptr);
    Tab();
    test::DispatchPendingMessages();
    EXPECT_NE(page.designer->SelectedControl(), nullptr);
    page.designer->SetActive(false);
    ASSERT_TRUE(Application().OnMessage);  // put back
    int before = earlier;
    MSG msg{};
    bool handled = false;
    Application().OnMessage(msg, handled);
    EXPECT_EQ(earlier, before + 1);
    Application().OnMessage = nullptr;
}

TEST_F(RoadPage, AMessageMetWhileBusyGoesToOnMessage) {
    roadRecorder.busyMessages.clear();
    roadRecorder.designer = page.designer;
    page.designer->OnKeyDown = TKeyEvent::Bind<&RoadRecorder::KeyDown>(&roadRecorder);
    page.designer->OnMessage = TDesignerMessageEvent::Bind<&RoadRecorder::Message>(&roadRecorder);
    MSG key{page.Handle(), WM_KEYDOWN, 'A', 0, 0, {}};
    page.designer->ProcessMessage(key);
    EXPECT_EQ(roadRecorder.busyMessages, std::vector<UINT>{WM_APP + 5});
}

TEST_F(RoadPage, IdleTimeGivesNewComponentsTheirContainers) {
    // The idle handler the designers' one replaced runs after it: it gives
    // the loop a message, so that it does not wait.
    page.designer->SetActive(false);
    bool earlierRan = false;
    Application().OnIdle = [&] {
        earlierRan = true;
        PostMessageW(page.Handle(), WM_NULL, 0, 0);
    };
    page.designer->SetActive(true);
    auto* timer = new TTimer(&page);
    timer->SetEnabled(false);
    test::DispatchPendingMessages();  // not the application's loop: no idle time
    EXPECT_FALSE(page.designer->FindContainer(timer));
    // Messages left from showing the page come first; idle time follows them.
    for (int i = 0; i < 100 && !page.designer->FindContainer(timer); ++i) Application().HandleMessage();
    EXPECT_TRUE(page.designer->FindContainer(timer));
    EXPECT_TRUE(earlierRan);
    page.designer->SetActive(false);
    EXPECT_TRUE(Application().OnIdle);  // put back
    Application().OnIdle = nullptr;
}

TEST_F(RoadPage, EditedControlsShowAndTakeInputWhateverTheirProperties) {
    TWinControl& cancel = Control(L"CancelButton");
    page.designer->SetActive(false);
    cancel.SetVisible(false);
    cancel.SetEnabled(false);
    EXPECT_FALSE(IsWindowVisible(cancel.Handle()));
    page.designer->SetActive(true);
    EXPECT_TRUE(cancel.InState(csDesigning));
    EXPECT_TRUE(IsWindowVisible(cancel.Handle()));
    EXPECT_TRUE(IsWindowEnabled(cancel.Handle()));
    EXPECT_FALSE(cancel.Visible());  // the properties stay
    page.designer->SetActive(false);
    EXPECT_FALSE(cancel.InState(csDesigning));
    EXPECT_FALSE(IsWindowVisible(cancel.Handle()));
    EXPECT_FALSE(IsWindowEnabled(cancel.Handle()));
}

TEST_F(RoadPage, TheGridHasItsOwnColours) {
    page.designer->DesignerColor = clWhite;
    page.designer->GridColor = clRed;
    page.designer->SetDisplayGrid(true);
    Pump();
    RECT client;
    GetClientRect(page.Handle(), &client);
    MapWindowPoints(page.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    auto shot = CaptureScreen(client);
    SaveCapture(*shot, Shot(L"designer-grid.png"));
    EXPECT_EQ(shot->ScanLine(112)[8] & 0xFFFFFF, 0xFF0000u);   // a grid point
    EXPECT_EQ(shot->ScanLine(112)[12] & 0xFFFFFF, 0xFFFFFFu);  // between points
}
