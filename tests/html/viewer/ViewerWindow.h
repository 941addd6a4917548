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
#include "tests/html/paint/Pixels.h"

namespace kf::test {

class ViewerWindow : public ShownViewer {
protected:
    void SetUp() override {
        viewer.SetParent(&form);
        form.SetBounds(0, 0, 420, 260);
        viewer.SetBounds(0, 0, 400, 220);
        form.Show();
        DispatchPendingMessages();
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
    int HorzPosition() { return GetScrollPos(viewer.Handle(), SB_HORZ); }
    // Client rows Top to Bottom under the characters [Caret, Caret + Count)
    // of one line, counted from the line's top.
    RECT CellOf(int caret, int count, int top, int bottom) {
        ThtScreenDevice device;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        EXPECT_TRUE(DocumentCaretToPoint(*viewer.Document().Tree, device, caret, x0, y0));
        EXPECT_TRUE(DocumentCaretToPoint(*viewer.Document().Tree, device, caret + count, x1, y1));
        const int dx = HorzPosition(), dy = y0 - ScrollPosition();
        return {x0 - dx, dy + top, x1 - dx, dy + bottom};
    }
};

// How many pixels of Rect have Color.
inline int CountIn(const TBitmap& picture, const RECT& rect, TColor color) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) count += PixelAt(picture, x, y) == color;
    return count;
}

}  // namespace kf::test
