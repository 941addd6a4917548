// The designers' message road (the application's loop for mpEvent
// designers, the thread's hook for mpHook ones) hands each message to the
// active designers in turn; a designer that an earlier one's handler
// deactivated or destroyed is not called any more.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>

#include "designer/FormDesigner.h"
#include "ui/Application.h"
#include "ui/Form.h"

using namespace kf;

namespace {

constexpr UINT kEndOther = WM_APP + 47;

struct TRouteLog {
    bool laterDesignerGone = false;
    bool calledWhenGone = false;
    int handled = 0;
};
TRouteLog routeLog;

// The first designer ends Other when it sees kEndOther; the later one notes
// a call that reaches it after that.
class TRoutingDesigner : public TFormDesigner {
public:
    using TFormDesigner::TFormDesigner;
    std::function<void()> EndOther;
    bool ProcessMessage(MSG& msg) override {
        if (msg.message != kEndOther) return TFormDesigner::ProcessMessage(msg);
        if (routeLog.laterDesignerGone) routeLog.calledWhenGone = true;
        ++routeLog.handled;
        if (EndOther) EndOther();
        return false;
    }
};

TEST(DesignerRouting, ADesignerEndedByAnEarlierOnesHandlerIsNotCalled) {
    const struct {
        const char* Name;
        bool Destroy;
        TMessageProcessor Road;
    } cases[] = {
        {"deactivated, mpEvent", false, TMessageProcessor::mpEvent},
        {"destroyed, mpEvent", true, TMessageProcessor::mpEvent},
        {"deactivated, mpHook", false, TMessageProcessor::mpHook},
        {"destroyed, mpHook", true, TMessageProcessor::mpHook},
    };
    for (const auto& c : cases) {
        routeLog = {};
        TForm first(nullptr), later(nullptr);
        first.Show();
        later.Show();
        auto* firstDesigner = new TRoutingDesigner(&first);
        auto* laterDesigner = new TRoutingDesigner(&later);
        firstDesigner->SetMessageProcessor(c.Road);
        laterDesigner->SetMessageProcessor(c.Road);
        firstDesigner->SetActive(true);
        laterDesigner->SetActive(true);
        firstDesigner->EndOther = [&] {
            routeLog.laterDesignerGone = true;
            if (c.Destroy)
                delete laterDesigner;
            else
                laterDesigner->SetActive(false);
        };
        PostMessageW(first.Handle(), kEndOther, 0, 0);
        Application().ProcessMessages();
        EXPECT_EQ(routeLog.handled, 1) << c.Name;
        EXPECT_FALSE(routeLog.calledWhenGone) << c.Name;
        firstDesigner->SetActive(false);
    }
}

}  // namespace
