#pragma once
// A page loaded from a fixture form file, shown and taken for active, with
// its designer on; mouse and key input handed to the designer as its
// message hook does.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "DesignerSeams.h"
#include "PageProbes.h"
#include "TestPaths.h"
#include "designer/GrabHandles.h"
#include "ui/Application.h"

namespace kf::test {

class DesignedPage : public testing::Test {
protected:
    void SetUp() override { Open(L"welcome.dfm"); }
    void Open(const wchar_t* form) {
        probe::RegisterPageProbes();
        page.designer->LoadFormFromFile(Fixture(form), false);
        page.Show();
        seams.emplace(page.Handle());
        page.designer->SetActive(true);
        Pump();
    }
    void TearDown() override { seams.reset(); }
    TWinControl& Control(const wchar_t* name) { return *dynamic_cast<TWinControl*>(page.FindComponent(name)); }

    // Hands a mouse message at (X, Y) of Window's client area to the designer
    // as its message hook does, then to the window unless the designer
    // swallowed it. Not posted: the shared display's pointer would put moves
    // of its own (button up) between the messages of a drag.
    void Mouse(HWND window, UINT message, int x, int y, WPARAM keys = 0) {
        MSG msg{window, message, keys, MAKELPARAM(x, y), 0, {}};
        if (!page.designer->ProcessMessage(msg)) DispatchMessageW(&msg);
    }
    // Posted, and retrieved by the application's loop (the designer's
    // message road, mpEvent).
    void Key(WORD key) {
        PostMessageW(page.Handle(), WM_KEYDOWN, key, 0);
        PostMessageW(page.Handle(), WM_KEYUP, key, 0);
        Application().ProcessMessages();
        Pump();
    }
    void DragBy(HWND window, int x, int y, int dx, int dy) {
        Mouse(window, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(window, WM_MOUSEMOVE, x + dx / 2, y + dy / 2, MK_LBUTTON);
        Mouse(window, WM_MOUSEMOVE, x + dx, y + dy, MK_LBUTTON);
        Mouse(window, WM_LBUTTONUP, x + dx, y + dy);
        Pump();
    }
    TGrabHandles& Grabs() {
        TGrabHandles* grabs = nullptr;
        for (int i = 0; i < page.designer->ComponentCount() && !grabs; ++i)
            grabs = dynamic_cast<TGrabHandles*>(page.designer->Components(i));
        EXPECT_TRUE(grabs);
        return *grabs;
    }
    HWND GrabWindow(int position) { return Grabs().Handle(position)->Handle(); }

    probe::TProbePage page{nullptr};
    std::optional<test::DesignerSeams> seams;
};

}  // namespace kf::test
