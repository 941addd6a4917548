#include "designer/GridInPlace.h"

#include <windowsx.h>

#include "designer/PropertyGrid.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr int MaxPopupRows = 8;


// A solid triangle of Rows rows, pointing down (or up), its tip at Tip.
void Triangle(HDC dc, POINT tip, int rows, bool down) {
    for (int i = 0; i < rows; ++i) {
        int y = down ? tip.y - i : tip.y + i;
        DrawSysLine(dc, COLOR_BTNTEXT, {tip.x - i, y}, {tip.x + i + 1, y});
    }
}

}  // namespace

bool NamesTrue(const std::wstring& text) { return _wcsicmp(text.c_str(), L"True") == 0; }

void DrawLine(HDC dc, COLORREF color, POINT from, POINT to) {
    TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color));
    TSelectObject use(dc, pen.Get());
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

void DrawSysLine(HDC dc, int colorIndex, POINT from, POINT to) { DrawLine(dc, GetSysColor(colorIndex), from, to); }

// ---- check box ----

const TClassInfo& TInspectorCheckBox::StaticClassInfo() {
    static const TClassInfo info{L"TInspectorCheckBox", &TCheckBox::StaticClassInfo()};
    return info;
}

TInspectorCheckBox::TInspectorCheckBox(TCustomInspector* grid) : TCheckBox(grid), grid_(grid) {
    SetColor(clWindow);
    SetVisible(false);
}

void TInspectorCheckBox::Click() {
    TCheckBox::Click();
    grid_->CheckBoxClicked();
}

// ---- row button ----

const TClassInfo& TInspectorButton::StaticClassInfo() {
    static const TClassInfo info{L"TInspectorButton", &TWinControl::StaticClassInfo()};
    return info;
}

TInspectorButton::TInspectorButton(TCustomInspector* grid) : TWinControl(grid), grid_(grid) {
    SetColor(clBtnFace);
    SetVisible(false);
}

void TInspectorButton::SetKind(TButtonType kind) {
    kind_ = kind;
    SetVisible(kind != TButtonType::btNone);
    Invalidate();
}

void TInspectorButton::SetPressed(bool pressed) {
    if (pressed == pressed_) return;
    pressed_ = pressed;
    Invalidate();
}

void TInspectorButton::Paint(HDC dc) {
    RECT r = ClientRect();
    --r.right, --r.bottom;
    if (pressed_) {
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.left, r.bottom}, {r.left, r.top});
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.left, r.top}, {r.right, r.top});
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.right, r.top}, {r.right, r.bottom});
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.right, r.bottom}, {r.left, r.bottom});
    } else {
        DrawSysLine(dc, COLOR_3DLIGHT, {r.left, r.bottom}, {r.left, r.top});
        DrawSysLine(dc, COLOR_3DLIGHT, {r.left, r.top}, {r.right, r.top});
        DrawSysLine(dc, COLOR_3DDKSHADOW, {r.right, r.top}, {r.right, r.bottom});
        DrawSysLine(dc, COLOR_3DDKSHADOW, {r.right, r.bottom}, {r.left - 1, r.bottom});
        DrawSysLine(dc, COLOR_BTNHIGHLIGHT, {r.left + 1, r.bottom - 1}, {r.left + 1, r.top + 1});
        DrawSysLine(dc, COLOR_BTNHIGHLIGHT, {r.left + 1, r.top + 1}, {r.right - 1, r.top + 1});
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1});
        DrawSysLine(dc, COLOR_BTNSHADOW, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1});
    }
    DrawGlyph(dc, r);
}

// Drawn centred, one pixel down and right while pressed.
void TInspectorButton::DrawGlyph(HDC dc, RECT r) const {
    int shift = pressed_ ? 1 : 0;
    POINT centre{(r.left + r.right) / 2 + shift, (r.top + r.bottom) / 2 + shift};
    switch (kind_) {
    case TButtonType::btDropDown: Triangle(dc, {centre.x, centre.y + 2}, 4, true); break;
    case TButtonType::btUpDown:
        Triangle(dc, {centre.x, centre.y - 4}, 3, false);
        Triangle(dc, {centre.x, centre.y + 4}, 3, true);
        break;
    case TButtonType::btDialog:
        for (int dot : {-3, 0, 3}) SetPixelV(dc, centre.x + dot, centre.y + 2, GetSysColor(COLOR_BTNTEXT));
        break;
    case TButtonType::btNone: break;
    }
}

void TInspectorButton::ButtonDown() {
    if (grid_->Popup().Showing()) {
        grid_->HidePopup();
        if (grid_->FocusInside()) {
            SetFocus(grid_->Handle());
            grid_->FocusEditor();
        }
        return;
    }
    SetPressed(true);
    SetCapture(Handle());
    if (!grid_->FocusInside()) {
        SetFocus(grid_->Handle());
        grid_->FocusEditor();
    }
    if (kind_ == TButtonType::btUpDown) ::SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
}

// The up-down button shifts the value by the pointer's distance above the
// button's middle.
void TInspectorButton::ButtonMove(POINT point) {
    if (kind_ != TButtonType::btUpDown) {
        RECT client = ClientRect();
        SetPressed(PtInRect(&client, point) != FALSE);
        return;
    }
    SetPressed(true);
    POINT middle{0, Height() / 2};
    ClientToScreen(Handle(), &middle);
    ClientToScreen(Handle(), &point);
    grid_->ShiftValue(grid_->ItemIndex(), middle.y - point.y);
}

void TInspectorButton::ButtonUp() {
    ReleaseCapture();
    if (!pressed_) return;
    SetPressed(false);
    switch (kind_) {
    case TButtonType::btDropDown: grid_->DropDown(); break;
    case TButtonType::btDialog:
        if (grid_->ActivateValue()) grid_->Update();
        break;
    case TButtonType::btUpDown:
        grid_->ApplyEdit();
        grid_->Update();
        break;
    case TButtonType::btNone: break;
    }
}

void TInspectorButton::DoubleClick() {
    SetPressed(false);
    ReleaseCapture();
    if (kind_ == TButtonType::btDropDown) grid_->HidePopup();
    if (kind_ != TButtonType::btUpDown && grid_->FocusInside()) {
        SetFocus(grid_->Handle());
        grid_->FocusEditor();
    }
}

LRESULT TInspectorButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: ButtonDown(); return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == Handle()) ButtonMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == Handle()) ButtonUp();
        return 0;
    case WM_LBUTTONDBLCLK: DoubleClick(); return 0;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

// ---- drop-down value list ----

const TClassInfo& TInspectorPopup::StaticClassInfo() {
    static const TClassInfo info{L"TInspectorPopup", &TListBox::StaticClassInfo()};
    return info;
}

TInspectorPopup::TInspectorPopup(TCustomInspector* grid) : TListBox(grid), grid_(grid) { SetVisible(false); }

// A top-level list owned by the grid's window, above every other window.
void TInspectorPopup::CreateParams(TCreateParams& params) {
    TListBox::CreateParams(params);
    params.Style = (params.Style & ~(WS_CHILD | LBS_SORT | LBS_NOINTEGRALHEIGHT)) | WS_POPUP | WS_BORDER | WS_VSCROLL |
                   LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY;
    params.ExStyle = (params.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

bool TInspectorPopup::Showing() const { return ExistingHandle() && IsWindowVisible(ExistingHandle()); }

void TInspectorPopup::HighlightAt(LPARAM point) {
    LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, point);
    RECT client = ClientRect();
    POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    int item = HIWORD(hit) == 0 && PtInRect(&client, p) ? LOWORD(hit) : -1;
    TListBox::WndProc(LB_SETCURSEL, static_cast<WPARAM>(item), 0);
}

LRESULT TInspectorPopup::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_BASE + WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.itemID == static_cast<UINT>(-1)) return TRUE;
        TCanvas canvas(item.hDC);
        canvas.Font().Assign(Font());
        bool selected = item.itemState & ODS_SELECTED;
        canvas.Brush().Color = selected ? clHighlight : clWindow;
        canvas.Font().SetColor(selected ? SystemColor(COLOR_HIGHLIGHTTEXT) : clWindowText);
        canvas.FillRect(item.rcItem);
        grid_->DrawPopupItem(canvas, *this, static_cast<int>(item.itemID), grid_->ItemIndex(), item.rcItem);
        return TRUE;
    }
    case WM_KEYDOWN:
        if (wParam == VK_TAB || wParam == VK_ESCAPE || wParam == VK_RETURN) {
            grid_->ClosePopup(wParam == VK_RETURN);
            return 0;
        }
        break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
        if (wParam & MK_LBUTTON) HighlightAt(lParam);
        if (message == WM_LBUTTONDOWN) SetCapture(Handle());
        return 0;
    case WM_LBUTTONUP: {
        ReleaseCapture();
        RECT client = ClientRect();
        grid_->ClosePopup(PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        return 0;
    }
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        if (Showing()) grid_->ClosePopup(false);
        break;
    }
    return TListBox::WndProc(message, wParam, lParam);
}

// ---- the grid's side ----

int TCustomInspector::GetPopupWidth(TListBox& list, int) {
    TCanvas canvas(GetDC(list.Handle()));
    canvas.Font().Assign(list.Font());
    int width = 0;
    for (int i = 0; i < list.Items().Count(); ++i) width = std::max<int>(width, canvas.TextExtent(list.Items().Get(i)).cx);
    ReleaseDC(list.Handle(), canvas.Handle());
    return width;
}

void TCustomInspector::DrawPopupItem(TCanvas& canvas, TListBox&, int item, int, RECT rect) {
    rect.left += 2;
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.DrawText(popup_->Items().Get(item), rect, DT_SINGLELINE | DT_VCENTER);
}

void TCustomInspector::DropDown() {
    int row = ItemIndex();
    if (row < 0 || row >= itemCount_ || !GetParentForm(this)) return;
    HidePopup();
    TListBox& list = *popup_;
    list.Items().Clear();
    list.SetSorted(GetSortValuesList(row));
    GetValuesList(row, &list.Items());
    PlacePopup();
    std::wstring selected = GetSelectedValue(row);
    int highlight = -1;
    for (int i = 0; i < list.Items().Count() && highlight < 0; ++i)
        if (_wcsicmp(list.Items().Get(i).c_str(), selected.c_str()) == 0) highlight = i;
    SendMessageW(list.Handle(), LB_SETCURSEL, static_cast<WPARAM>(highlight), 0);
    // The editor leaving the focus stores its edit and updates the grid,
    // which would close the list again.
    openingPopup_ = true;
    SetWindowPos(list.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    SetFocus(list.Handle());
    openingPopup_ = false;
}

// At most eight entries high under the row, at least as wide as the value
// column; above the row where the screen ends.
void TCustomInspector::PlacePopup() {
    TListBox& list = *popup_;
    int row = ItemIndex(), count = list.Items().Count(), height = RowHeight();
    SendMessageW(list.Handle(), LB_SETITEMHEIGHT, 0, height);
    int clientHeight = height * std::min(std::max(count, 1), MaxPopupRows);
    int width = GetPopupWidth(list, row) + 6;
    if (count > MaxPopupRows) width += GetSystemMetrics(SM_CXVSCROLL);
    width = std::max<int>(width, ClientRect().right - splitter_);
    RECT frame{0, 0, width, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(list.Handle(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(list.Handle(), GWL_EXSTYLE)));
    int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
    POINT at{splitter_, RowRect(row).bottom - 2};
    if (at.x + outerWidth > ClientRect().right) at.x = ClientRect().right - outerWidth;
    ClientToScreen(Handle(), &at);
    if (at.y + outerHeight > GetSystemMetrics(SM_CYSCREEN)) at.y -= height + outerHeight - 2;
    SetWindowPos(list.Handle(), HWND_TOPMOST, at.x, at.y, outerWidth, outerHeight, SWP_NOACTIVATE);
    ShowScrollBar(list.Handle(), SB_VERT, count > MaxPopupRows);
}

void TCustomInspector::HidePopup() {
    if (openingPopup_ || !popup_->Showing()) return;
    ShowWindow(popup_->Handle(), SW_HIDE);
    FocusEditor();
}

void TCustomInspector::ClosePopup(bool accepted) {
    if (!popup_->Showing()) return;
    ShowWindow(popup_->Handle(), SW_HIDE);
    int highlighted = popup_->ItemIndex();
    if (highlighted >= 0) {
        if (accepted) editor_->typed = true;
        SetValue(ItemIndex(), popup_->Items().Get(highlighted));
        Invalidate();
    }
    if (IsWindowVisible(Handle())) {
        SetFocus(Handle());
        FocusEditor();
    }
    UpdateEditors();
}

}  // namespace kf
