// The inspector grid's mouse: the splitter dragged, rows selected and
// dragged over, expand glyphs toggled.
#include <windowsx.h>

#include <algorithm>

#include "designer/PropertyGrid.h"

namespace kf {

namespace {

constexpr int MinSplitter = 32, MinValueWidth = 48;

}  // namespace

// Rows under the grid move the selection one row on per call.
void TCustomInspector::SelectRowAt(int y) {
    if (itemCount_ <= 0) return;
    int height = RowHeight();
    LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(0, std::max(y, 0)));
    int row = HIWORD(hit) == 0 && y >= 0 ? LOWORD(hit) : -1;
    if (row < 0) row = ClientRect().bottom / height * height < y ? ItemIndex() + 1 : ItemIndex() - 1;
    row = std::clamp(row, 0, itemCount_ - 1);
    if (row != ItemIndex()) SetItemIndex(row);
}

bool TCustomInspector::InExpandZone(int x) {
    int row = ItemIndex();
    if (row < 0 || GetExpandState(row) == TExpandState::esNone) return false;
    int level = GetLevel(row), indent = GetLevelIndent();
    return level * indent <= x && x <= (level + 1) * indent + 2;
}

// Drawn twice, the line is gone again.
void TCustomInspector::DrawSplitterLine() const {
    HWND window = ExistingHandle();
    RECT client;
    GetClientRect(window, &client);
    POINT top{dragX_, 0}, bottom{dragX_, client.bottom};
    ClientToScreen(window, &top);
    ClientToScreen(window, &bottom);
    HDC dc = GetDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    HGDIOBJ old = SelectObject(dc, pen);
    int mode = SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, top.x, top.y, nullptr);
    LineTo(dc, bottom.x, bottom.y);
    SetROP2(dc, mode);
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(nullptr, dc);
}

LRESULT TCustomInspector::MouseDown(WPARAM, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    HidePopup();
    FocusEditor();
    if (!FocusInside()) SetFocus(Handle());
    SetCapture(Handle());
    if (OnSplitter(x)) {
        mouseMode_ = TMouseMode::SplitterDrag;
        dragX_ = x;
        DrawSplitterLine();
        return 0;
    }
    SelectRowAt(y);
    if (InExpandZone(x)) ToggleRow(ItemIndex());
    else mouseMode_ = TMouseMode::RowDrag;
    return 0;
}

void TCustomInspector::MouseMove(WPARAM wParam, LPARAM lParam) {
    int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (mouseMode_) {
    case TMouseMode::RowDrag: SelectRowAt(y); break;
    case TMouseMode::SplitterDrag:
        DrawSplitterLine();
        dragX_ = std::clamp(x, MinSplitter, std::max<int>(MinSplitter, ClientRect().right - MinValueWidth));
        DrawSplitterLine();
        break;
    case TMouseMode::None: TListBox::WndProc(WM_MOUSEMOVE, wParam, lParam); break;
    }
}

LRESULT TCustomInspector::MouseUp(WPARAM wParam, LPARAM lParam) {
    LRESULT result = TListBox::WndProc(WM_LBUTTONUP, wParam, lParam);
    if (mouseMode_ == TMouseMode::SplitterDrag) {
        DrawSplitterLine();
        SetSplitter(dragX_);
    }
    if (GetCapture() == Handle()) ReleaseCapture();
    mouseMode_ = TMouseMode::None;
    return result;
}

}  // namespace kf
