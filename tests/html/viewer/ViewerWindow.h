#pragma once
// A viewer shown on a form, with files in a folder of their own, and the
// client points of its characters for mouse messages. The event recorders
// of the test files need names of their own: the linker keeps one event
// thunk of equally named classes, even in anonymous namespaces.
#include <gtest/gtest.h>

#include "html/DocumentCaret.h"
#include "html/HtmlDevice.h"
#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/ShownViewer.h"

namespace kf::test {

class ViewerWindow : public ShownViewer {
protected:
    void SetUp() override {
        viewer.SetParent(&form);
        form.SetBounds(0, 0, 420, 260);
        viewer.SetBounds(0, 0, 400, 220);
        form.Show();
        PumpMessagesFor(50);
    }
    void Load(const wchar_t* name, const std::string& html) {
        WriteBytes(folder / name, html);
        viewer.LoadFromFile(folder / name);
    }
    // The caret of the first match of Text in the shown document.
    int CaretOf(std::wstring_view text) {
        const int caret = DocumentFind(*viewer.Document().Tree, 0, text, true, false);
        EXPECT_GE(caret, 0) << testing::PrintToString(std::wstring(text));
        return caret;
    }
    // The client point on the left (or right) half of the character at Caret.
    LPARAM PointOf(int caret, bool rightHalf = false) {
        ThtScreenDevice device;
        int x0 = 0, x1 = 0, y = 0, y1 = 0;
        EXPECT_TRUE(DocumentCaretToPoint(*viewer.Document().Tree, device, caret, x0, y));
        EXPECT_TRUE(DocumentCaretToPoint(*viewer.Document().Tree, device, caret + 1, x1, y1));
        if (y1 != y) x1 = x0 + 6;  // the last character of its line
        const int x = rightHalf ? x1 - 1 : x0 + 1;
        return MAKELPARAM(x - GetScrollPos(viewer.Handle(), SB_HORZ), y + 4 - GetScrollPos(viewer.Handle(), SB_VERT));
    }
    void Send(UINT message, WPARAM keys, LPARAM at) { SendMessageW(viewer.Handle(), message, keys, at); }
    void Click(LPARAM at) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Send(WM_LBUTTONUP, 0, at);
    }
    void Drag(LPARAM from, LPARAM to) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
        Send(WM_MOUSEMOVE, MK_LBUTTON, to);
        Send(WM_LBUTTONUP, 0, to);
    }
    void DoubleClick(LPARAM at) {
        Click(at);
        Send(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        Send(WM_LBUTTONUP, 0, at);
    }
    int ScrollPosition() { return GetScrollPos(viewer.Handle(), SB_VERT); }
};

}  // namespace kf::test
