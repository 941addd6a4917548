#pragma once
// A designed page read from a built fixture, with a linked inspector in a
// window beside it, driven by window messages.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DesignerSeams.h"
#include "PageProbes.h"
#include "TestPaths.h"
#include "designer/PageDesigner.h"

namespace kf::test {

class GridPageFixture : public testing::Test {
protected:
    void Open(const wchar_t* fixture) {
        probe::RegisterPageProbes();
        page.designer->LoadFormFromFile(Fixture(fixture), false);
        page.SetBounds(0, 0, 480, 360);
        page.Show();
        seams.emplace(page.Handle());
        page.designer->SetActive(true);
        side.SetBounds(490, 0, 260, 360);
        inspector->SetParent(&side);
        inspector->SetBounds(0, 0, 250, 330);
        inspector->SetDesigner(page.designer);
        side.Show();
        Pump();
    }
    void TearDown() override { seams.reset(); }

    TWinControl& Control(const wchar_t* name) { return *dynamic_cast<TWinControl*>(page.FindComponent(name)); }
    // A click on Control as the designer's message hook hands it over.
    void Click(TWinControl& control, WPARAM keys = 0) {
        for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            MSG msg{control.Handle(), message, keys | (message == WM_LBUTTONDOWN ? MK_LBUTTON : 0), MAKELPARAM(3, 3), 0, {}};
            if (!page.designer->ProcessMessage(msg)) DispatchMessageW(&msg);
        }
        Pump();
    }
    int Row(const std::wstring& name) {
        for (int i = 0; i < inspector->ItemCount(); ++i)
            if (inspector->Properties(i)->FullName() == name) return i;
        return -1;
    }
    std::vector<std::wstring> RowNames() {
        std::vector<std::wstring> names;
        for (int i = 0; i < inspector->ItemCount(); ++i) names.push_back(inspector->Properties(i)->FullName());
        return names;
    }
    // Selects the row by the list's own message.
    void SelectRow(const std::wstring& row) {
        ASSERT_GE(Row(row), 0) << row;
        SendMessageW(inspector->Handle(), LB_SETCURSEL, static_cast<WPARAM>(Row(row)), 0);
    }
    // Selects the row, types Text into the in-place editor and presses
    // Enter there.
    void Enter(const std::wstring& row, const std::wstring& text) {
        SelectRow(row);
        HWND editor = inspector->Editor().Handle();
        ASSERT_TRUE(IsWindowVisible(editor));
        SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
        Pump();
    }

    probe::TProbePage page{nullptr};
    TForm side{nullptr};
    TRFInspector* inspector = new TRFInspector(&side);
    std::optional<DesignerSeams> seams;
};

}  // namespace kf::test
