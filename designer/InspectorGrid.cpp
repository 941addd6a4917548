#include "designer/InspectorGrid.h"

#include <windowsx.h>

#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

bool NamesTrue(const std::wstring& text) { return _wcsicmp(text.c_str(), L"True") == 0; }

// The three-dimensional lines of the classic look, in system colours.
void Line(HDC dc, int colorIndex, POINT from, POINT to) {
    TGdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, GetSysColor(colorIndex)));
    TSelectObject use(dc, pen.Get());
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
}

}  // namespace

const TClassInfo& TInspectorEdit::StaticClassInfo() {
    static const TClassInfo info{L"TInspectorEdit", &TCustomEdit::StaticClassInfo()};
    return info;
}

TInspectorEdit::TInspectorEdit(TCustomInspector* grid) : TCustomEdit(grid), grid_(grid) {
    SetBorderStyle(TBorderStyle::bsNone);
    SetVisible(false);
}

LRESULT TInspectorEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (grid_->EditorKey(static_cast<WORD>(wParam))) return 0;
        break;
    case WM_CHAR:
        typed = true;
        modified_ = true;
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;  // no beep
        break;
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_KILLFOCUS: {
        LRESULT result = TCustomEdit::WndProc(message, wParam, lParam);
        grid_->ApplyEdit();
        grid_->Update();
        modified_ = false;
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        LRESULT result = TCustomEdit::WndProc(message, wParam, lParam);
        grid_->ActivateValue();
        return result;
    }
    }
    return TCustomEdit::WndProc(message, wParam, lParam);
}

void TInspectorEdit::Change() {
    TCustomEdit::Change();
    grid_->ChangeValue(grid_->ItemIndex(), typed, Text());
    typed = false;
}

const TClassInfo& TCustomInspector::StaticClassInfo() {
    using I = TCustomInspector;
    static const TPropInfo props[] = {
        Prop<&I::Splitter, &I::SetSplitter>(L"Splitter", TypeInteger, 100),
        Prop<&I::OnGetName>(L"OnGetName", TypeGetStringEvent),
        Prop<&I::OnGetValue>(L"OnGetValue", TypeGetStringEvent),
        Prop<&I::OnGetNextValue>(L"OnGetNextValue", TypeGetStringEvent),
        Prop<&I::OnGetButtonType>(L"OnGetButtonType", TypeButtonTypeEvent),
        Prop<&I::OnGetInplaceEditorType>(L"OnGetInplaceEditorType", TypeInplaceEditorTypeEvent),
        Prop<&I::OnGetEnableExternalEditor>(L"OnGetEnableExternalEditor", TypeBooleanEvent),
        Prop<&I::OnGetReadOnly>(L"OnGetReadOnly", TypeBooleanEvent),
        Prop<&I::OnGetAutoApply>(L"OnGetAutoApply", TypeBooleanEvent),
        Prop<&I::OnGetExpandState>(L"OnGetExpandState", TypeExpandStateEvent),
        Prop<&I::OnGetLevel>(L"OnGetLevel", TypeIntegerEvent),
        Prop<&I::OnGetValuesList>(L"OnGetValuesList", TypeStringsEvent),
        Prop<&I::OnChangeValue>(L"OnChangeValue", TypeChangeValueEvent),
        Prop<&I::OnSelectItem>(L"OnSelectItem", TypeIndexNotifyEvent),
        Prop<&I::OnDeselectItem>(L"OnDeselectItem", TypeIndexNotifyEvent),
        Prop<&I::OnSelect>(L"OnSelect", TypeIndexNotifyEvent),
        Prop<&I::OnUpdate>(L"OnUpdate", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TCustomInspector", &TListBox::StaticClassInfo(), nullptr, props};
    return info;
}

TCustomInspector::TCustomInspector(TComponent* owner) : TListBox(owner), editor_(new TInspectorEdit(this)) {
    SetColor(clBtnFace);
    editor_->SetParent(this);
}

void TCustomInspector::CreateParams(TCreateParams& params) {
    TListBox::CreateParams(params);
    params.Style = (params.Style & ~LBS_SORT) | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_CLIPCHILDREN;
}

void TCustomInspector::CreateWnd() {
    TListBox::CreateWnd();
    SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, rowHeight_);
    int count = itemCount_;
    itemCount_ = -1;
    SetItemCount(count);
    UpdateEditors();
}

void TCustomInspector::FontChanged() {
    TListBox::FontChanged();
    rowHeight_ = std::abs(Font().Height()) * 3 / 2;
    if (HandleAllocated()) SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, rowHeight_);
    if (ItemIndex() >= 0) SetCurrentRow(ItemIndex(), true);
}

void TCustomInspector::SetSplitter(int splitter) {
    int clamped = std::max(splitter, 32);
    if (HandleAllocated()) clamped = std::min<int>(clamped, ClientRect().right - 48);
    if (clamped == splitter_) return;
    splitter_ = splitter;
    UpdateEditors();
    Invalidate();
}

void TCustomInspector::SetItemCount(int count) {
    if (HandleAllocated() && Items().Count() != count) {
        Items().Clear();
        for (int i = 0; i < count; ++i) Items().Add(GetName(i));
        HWND focus = GetFocus();
        currentRow_ = -1;
        if (count > 0) SetItemIndex(GetDefaultIndex());
        if (focus && GetFocus() != focus) SetFocus(focus);
    }
    itemCount_ = count;
}

void TCustomInspector::Update() {
    if (updateLock_ > 0) return;
    if (HandleAllocated()) {
        ::InvalidateRect(Handle(), nullptr, FALSE);
        if (int row = ItemIndex(); !fullRepaint_ && row >= 0) {
            RECT r;
            SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
            r.right = r.left + splitter_;
            ValidateRect(Handle(), &r);
        }
    }
    fullRepaint_ = false;
    UpdateEditors();
    OnUpdate(this);
}

bool TCustomInspector::EndUpdate() {
    if (updateLock_ <= 0) return false;
    --updateLock_;
    return true;
}

// ---- rows: the base answers ----

std::wstring TCustomInspector::GetName(int index) {
    std::wstring value;
    OnGetName(this, index, value);
    return value;
}

std::wstring TCustomInspector::GetValue(int index) {
    std::wstring value;
    OnGetValue(this, index, value);
    return value;
}

std::wstring TCustomInspector::GetNextValue(int index) {
    std::wstring value;
    OnGetNextValue(this, index, value);
    return value;
}

TButtonType TCustomInspector::GetButtonType(int index) {
    TButtonType value = TButtonType::btNone;
    OnGetButtonType(this, index, value);
    return value;
}

TInplaceEditorType TCustomInspector::GetInplaceEditorType(int index) {
    TInplaceEditorType value = TInplaceEditorType::ieEdit;
    OnGetInplaceEditorType(this, index, value);
    return value;
}

bool TCustomInspector::GetEnableExternalEditor(int index) {
    bool value = false;
    OnGetEnableExternalEditor(this, index, value);
    return value;
}

bool TCustomInspector::GetReadOnly(int index) {
    bool value = false;
    OnGetReadOnly(this, index, value);
    return value;
}

bool TCustomInspector::GetAutoApply(int index) {
    bool value = false;
    OnGetAutoApply(this, index, value);
    return value;
}

TExpandState TCustomInspector::GetExpandState(int index) {
    TExpandState value = TExpandState::esNone;
    OnGetExpandState(this, index, value);
    return value;
}

int TCustomInspector::GetLevel(int index) {
    int value = 0;
    OnGetLevel(this, index, value);
    return value;
}

void TCustomInspector::GetValuesList(int index, TStrings* strings) {
    if (!strings || !OnGetValuesList) return;
    strings->Clear();
    OnGetValuesList(this, index, strings);
}

TColor TCustomInspector::GetNameColor(int) { return Color(); }
TColor TCustomInspector::GetValueColor(int) { return Color(); }
// The glyph is 9 pixels wide.
int TCustomInspector::GetLevelIndent() { return 9; }

// ---- painting ----

void TCustomInspector::DrawName(TCanvas& canvas, int index, RECT r) {
    canvas.Brush().Color = GetNameColor(index);
    canvas.FillRect(r);
    int level = GetLevel(index), indent = GetLevelIndent();
    if (TExpandState state = GetExpandState(index); state != TExpandState::esNone) {
        int top = r.top + (r.bottom - r.top - 9) / 2, left = r.left + level * indent + 2;
        RECT box{left, top, left + 9, top + 9};
        canvas.Brush().Color = clWindow;
        canvas.Pen().Color = SystemColor(COLOR_BTNSHADOW);
        canvas.Rectangle(box);
        canvas.Pen().Color = clWindowText;
        canvas.MoveTo(left + 2, top + 4);
        canvas.LineTo(left + 7, top + 4);
        if (state == TExpandState::esExpand) {
            canvas.MoveTo(left + 4, top + 2);
            canvas.LineTo(left + 4, top + 7);
        }
        canvas.Brush().Color = GetNameColor(index);
    }
    r.left += (level + 1) * indent + 4;
    canvas.Brush().Style = TBrushStyle::Clear;
    std::wstring name = GetName(index);
    canvas.DrawText(name, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

void TCustomInspector::DrawValue(TCanvas& canvas, int index, RECT r) {
    canvas.Brush().Color = GetValueColor(index);
    canvas.FillRect(r);
    --r.bottom;
    std::wstring value = GetValue(index);
    canvas.Brush().Style = TBrushStyle::Clear;
    if (GetInplaceEditorType(index) == TInplaceEditorType::ieCheckBox) {
        int side = GetSystemMetrics(SM_CXMENUCHECK);
        int top = r.top + (r.bottom - r.top - side + 1) / 2;
        RECT box{r.left + 1, top, r.left + 1 + side, top + side};
        DrawFrameControl(canvas.Handle(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | (NamesTrue(value) ? DFCS_CHECKED : 0));
        return;
    }
    r.left += 1;
    canvas.DrawText(value, r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void TCustomInspector::DrawRow(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return;
    int index = static_cast<int>(item.itemID);
    const RECT& row = item.rcItem;
    {
        TCanvas canvas(item.hDC);
        SaveDC(item.hDC);
        canvas.Font().Assign(Font());
        canvas.Font().SetColor(clWindowText);
        DrawName(canvas, index, RECT{row.left, row.top, row.left + splitter_, row.bottom});
        RECT value{row.left + splitter_ + 1, row.top, row.right, row.bottom};
        canvas.Font().SetColor(static_cast<TColor>(0x800000));
        if (index == ItemIndex() && GetInplaceEditorType(index) != TInplaceEditorType::ieNone) {
            canvas.Brush().Color = clWindow;
            canvas.FillRect(RECT{value.left, value.top, value.right, value.bottom - 1});
        } else {
            DrawValue(canvas, index, value);
        }
        RestoreDC(item.hDC, -1);
    }
    DrawLines(item.hDC, index, row);
}

// The dotted separator under the row, the divider and the sunken frame of
// the selected row (whose top lies over the previous row's separator).
void TCustomInspector::DrawLines(HDC dc, int index, const RECT& r) {
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int x = r.left; x < r.right; x += 2) SetPixel(dc, x, r.bottom - 1, shadow);
    bool selected = index == ItemIndex();
    int bottom = selected ? r.bottom - 2 : r.bottom;
    Line(dc, COLOR_BTNSHADOW, {splitter_ - 1, r.top}, {splitter_ - 1, bottom});
    Line(dc, COLOR_BTNHIGHLIGHT, {splitter_, r.top}, {splitter_, bottom});
    if (!selected) return;
    auto [left, top, right, bottom2] = r;
    HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    TSelectObject use(dc, black);
    MoveToEx(dc, left, bottom2 - 1, nullptr);
    LineTo(dc, left, top - 2);
    LineTo(dc, right, top - 2);
    Line(dc, COLOR_BTNHIGHLIGHT, {right, top - 2}, {right, bottom2 - 1});
    Line(dc, COLOR_BTNHIGHLIGHT, {right, bottom2 - 1}, {left - 1, bottom2 - 1});
    Line(dc, COLOR_BTNSHADOW, {left + 1, bottom2 - 3}, {left + 1, top - 1});
    Line(dc, COLOR_BTNSHADOW, {left + 1, top - 1}, {right, top - 1});
    Line(dc, COLOR_3DLIGHT, {left + 2, bottom2 - 2}, {right, bottom2 - 2});
}

// ---- in-place editing ----

void TCustomInspector::UpdateEditors() {
    if (!HandleAllocated() || itemCount_ <= 0 || currentRow_ < 0) {
        editor_->SetVisible(false);
        return;
    }
    HWND focus = GetFocus();
    bool focusInside = focus == ExistingHandle() || (editor_->HandleAllocated() && focus == editor_->ExistingHandle());
    RECT row;
    SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(currentRow_), reinterpret_cast<LPARAM>(&row));
    editor_->SetBounds(splitter_ + 2, row.top + 1, row.right - 1 - (splitter_ + 2), row.bottom - 2 - (row.top + 1));
    bool typed = editor_->typed;
    editor_->SetText(GetValue(currentRow_));
    editor_->typed = typed;
    editor_->SetModified(false);
    editor_->SetReadOnly(GetReadOnly(currentRow_));
    editor_->SetVisible(GetInplaceEditorType(currentRow_) == TInplaceEditorType::ieEdit);
    SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
    if (focusInside && editor_->Visible()) SetFocus(editor_->Handle());
    editor_->Invalidate();
}

void TCustomInspector::FocusEditor() {
    if (!HandleAllocated() || !IsWindowVisible(Handle()) || currentRow_ < 0) return;
    if (GetInplaceEditorType(currentRow_) == TInplaceEditorType::ieEdit && editor_->Visible()) {
        SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
        SetFocus(editor_->Handle());
        editor_->Invalidate();
    }
}

void TCustomInspector::ApplyEdit() {
    if (currentRow_ < 0 || GetInplaceEditorType(currentRow_) != TInplaceEditorType::ieEdit || !editor_->Modified())
        return;
    SetValue(currentRow_, editor_->Text());
    editor_->SetModified(false);
}

void TCustomInspector::RevertEdit() {
    if (currentRow_ < 0) return;
    if (GetInplaceEditorType(currentRow_) == TInplaceEditorType::ieEdit) editor_->SetText(GetValue(currentRow_));
    editor_->SetModified(false);
}

void TCustomInspector::SetCurrentRow(int row, bool forced) {
    if (!forced && (row == currentRow_ || row == -1)) return;
    if (row != -1 && currentRow_ >= 0 && currentRow_ < itemCount_ && !GetReadOnly(currentRow_) &&
        GetAutoApply(currentRow_)) {
        try {
            ApplyEdit();
        } catch (...) {
            if (HandleAllocated()) TListBox::WndProc(LB_SETCURSEL, static_cast<WPARAM>(currentRow_), 0);
            throw;
        }
    }
    currentRow_ = row;
    fullRepaint_ = true;
    UpdateEditors();
    OnSelect(this, row);
}

void TCustomInspector::SetEditText(const std::wstring& text) {
    editor_->typed = true;
    editor_->SetText(text);
    editor_->SetModified(true);
    SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
}

bool TCustomInspector::ActivateValue() {
    int row = ItemIndex();
    if (row < 0 || row >= itemCount_) return false;
    bool result = false;
    if (GetEnableExternalEditor(row)) {
        result = CallEditor(row);
    } else if (!GetReadOnly(row)) {
        result = true;
        SetValue(row, GetNextValue(row));
    }
    FocusEditor();
    if (result) {
        if (currentRow_ >= 0 && GetAutoApply(currentRow_)) ApplyEdit();
        Update();
    }
    return result;
}

void TCustomInspector::ToggleRow(int row) {
    switch (GetExpandState(row)) {
    case TExpandState::esExpand: {
        int before = itemCount_;
        Expand(row);
        int top = row + (itemCount_ - before) - ClientRect().bottom / rowHeight_ + 1;
        if (HandleAllocated() && SendMessageW(Handle(), LB_GETTOPINDEX, 0, 0) < top)
            SendMessageW(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
        break;
    }
    case TExpandState::esCollapse:
        Collapse(row);
        SetCurrentRow(row, true);
        break;
    case TExpandState::esNone: break;
    }
}

// Keys of the in-place editor; true when handled.
bool TCustomInspector::EditorKey(WORD key) {
    bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int row = ItemIndex();
    switch (key) {
    case VK_RETURN:
        if (alt || ctrl) {
            if (ctrl && row >= 0 && GetButtonType(row) == TButtonType::btDialog) ActivateValue();
            return true;
        }
        editor_->SetModified(true);
        ApplyEdit();
        Update();
        editor_->SetModified(false);
        return true;
    case VK_ESCAPE:
        RevertEdit();
        Update();
        return true;
    case VK_UP:
        if (row > 0) SetItemIndex(row - 1);
        return true;
    case VK_DOWN:
        if (!alt && row >= 0 && row + 1 < itemCount_) SetItemIndex(row + 1);
        return true;
    default: return false;
    }
}

void TCustomInspector::SelectionChanged() {
    int row = ItemIndex();
    if (row != currentRow_) {
        if (currentRow_ >= 0) DeselectItem(currentRow_);
        SetCurrentRow(row, false);
        Invalidate();
        SelectItem(row);
    }
    TListBox::SelectionChanged();
}

LRESULT TCustomInspector::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_BASE + WM_DRAWITEM: DrawRow(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case LB_SETCURSEL: {
        int old = currentRow_, row = static_cast<int>(static_cast<LPARAM>(wParam));
        if (old >= 0 && old < itemCount_) DeselectItem(old);
        SetCurrentRow(row, false);
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        ::InvalidateRect(Handle(), nullptr, TRUE);
        UpdateEditors();
        if (row >= 0) SelectItem(row);
        return result;
    }
    case WM_LBUTTONDBLCLK: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (ItemIndex() >= 0) {
            if (GET_X_LPARAM(lParam) < splitter_) ToggleRow(ItemIndex());
            else ActivateValue();
        }
        return result;
    }
    case WM_SETFOCUS: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        FocusEditor();
        return result;
    }
    case WM_KEYDOWN:
        if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9')) return 0;
        break;
    case WM_CHAR: return 0;
    case WM_SIZE: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        int splitter = splitter_;
        splitter_ = -1;
        SetSplitter(splitter);
        fullRepaint_ = true;
        Update();
        return result;
    }
    }
    return TListBox::WndProc(message, wParam, lParam);
}

}  // namespace kf
