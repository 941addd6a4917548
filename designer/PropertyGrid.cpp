#include "designer/PropertyGrid.h"

#include <windowsx.h>

#include "ui/Canvas.h"

namespace kf {

namespace {

constexpr std::wstring_view PaintStyleNames[] = {L"psClassic", L"psTree", L"psVarnoth"};

}  // namespace

const TTypeInfo TypePaintStyle = EnumType(L"TPaintStyle", PaintStyleNames);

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
    case WM_CHAR: {
        typed = true;
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) return 0;  // no beep
        if (!grid_->ValidateChar(grid_->ItemIndex(), static_cast<wchar_t>(wParam))) {
            MessageBeep(MB_OK);
            return 0;
        }
        modified_ = true;
        break;
    }
    case WM_LBUTTONDOWN: grid_->HidePopup(); break;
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
        Prop<&I::PaintStyle, &I::SetPaintStyle>(L"PaintStyle", TypePaintStyle, 0),
        Prop<&I::CheckBoxes, &I::SetCheckBoxes>(L"CheckBoxes", TypeBoolean, 0),
        Prop<&I::OnValidateChar>(L"OnValidateChar", TypeValidateCharEvent),
        Prop<&I::OnValueDoubleClick>(L"OnValueDoubleClick", TypeIndexEnableEvent),
        Prop<&I::OnGetSortValuesList>(L"OnGetSortValuesList", TypeBooleanEvent),
        Prop<&I::OnGetSelectedValue>(L"OnGetSelectedValue", TypeGetStringEvent),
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

TCustomInspector::TCustomInspector(TComponent* owner)
    : TListBox(owner), editor_(new TInspectorEdit(this)), checkBox_(new TInspectorCheckBox(this)),
      button_(new TInspectorButton(this)), popup_(new TInspectorPopup(this)) {
    SetColor(clBtnFace);
    for (TWinControl* child : std::initializer_list<TWinControl*>{editor_, checkBox_, button_, popup_}) child->SetParent(this);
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

// A shown grid is hidden and shown again, so that everything repaints.
void TCustomInspector::SetPaintStyle(TPaintStyle style) {
    if (style == paintStyle_) return;
    paintStyle_ = style;
    if (!Visible()) return;
    SetVisible(false);
    SetVisible(true);
}

void TCustomInspector::SetCheckBoxes(bool checkBoxes) {
    if (checkBoxes == checkBoxes_) return;
    checkBoxes_ = checkBoxes;
    Update();
    Invalidate();
}

void TCustomInspector::SetItemCount(int count) {
    if (HandleAllocated() && Items().Count() != count) {
        Items().BeginUpdate();
        Items().Clear();
        for (int i = 0; i < count; ++i) Items().Add(GetName(i));
        Items().EndUpdate();
        HWND focus = GetFocus();
        currentRow_ = -1;
        if (count > 0) SetItemIndex(GetDefaultIndex());
        if (focus && GetFocus() != focus) SetFocus(focus);
    }
    itemCount_ = count;
}

void TCustomInspector::Update() {
    if (updateLock_ > 0) return;
    HidePopup();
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

bool TCustomInspector::ValidateChar(int index, wchar_t key) {
    bool accept = true;
    OnValidateChar(this, index, key, accept);
    return accept;
}

bool TCustomInspector::GetSortValuesList(int index) {
    bool sort = false;
    OnGetSortValuesList(this, index, sort);
    return sort;
}

std::wstring TCustomInspector::GetSelectedValue(int index) {
    std::wstring value = GetValue(index);
    OnGetSelectedValue(this, index, value);
    return value;
}

// ---- in-place editing ----

RECT TCustomInspector::RowRect(int row) {
    RECT r{};
    SendMessageW(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return r;
}

bool TCustomInspector::FocusInside() const {
    HWND focus = GetFocus();
    if (!focus) return false;
    for (const TWinControl* window : std::initializer_list<const TWinControl*>{this, editor_, checkBox_, button_})
        if (window->ExistingHandle() == focus) return true;
    return false;
}

void TCustomInspector::UpdateEditors() {
    if (!HandleAllocated() || itemCount_ <= 0 || currentRow_ < 0) {
        editor_->SetVisible(false);
        checkBox_->SetVisible(false);
        button_->SetKind(TButtonType::btNone);
        return;
    }
    bool focusInside = FocusInside();
    RECT row = RowRect(currentRow_);
    PlaceButton(row);
    PlaceEditor(row, focusInside);
    PlaceCheckBox(row, focusInside);
    if (focusInside && !FocusInside() && IsWindowVisible(Handle())) SetFocus(Handle());
}

// A square at the right end of the row.
void TCustomInspector::PlaceButton(const RECT& row) {
    int side = row.bottom - 1 - row.top;
    button_->SetBounds(row.right - side, row.top, side, side);
    button_->SetKind(GetButtonType(currentRow_));
}

void TCustomInspector::PlaceEditor(const RECT& row, bool focusInside) {
    editor_->Font().Assign(Font());
    GetValueFont(currentRow_, editor_->Font());
    int right = row.right - 1 - (button_->Visible() ? button_->Width() : 0);
    editor_->SetBounds(splitter_ + 2, row.top + 1, right - (splitter_ + 2), row.bottom - 2 - (row.top + 1));
    editor_->SetText(GetValue(currentRow_));
    editor_->SetModified(false);
    editor_->SetReadOnly(GetReadOnly(currentRow_));
    editor_->SetVisible(GetInplaceEditorType(currentRow_) == TInplaceEditorType::ieEdit);
    SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
    if (editor_->Visible()) SendMessageW(editor_->Handle(), EM_SETPASSWORDCHAR, GetPasswordChar(currentRow_), 0);
    if (focusInside && editor_->Visible()) SetFocus(editor_->Handle());
    editor_->Invalidate();
}

void TCustomInspector::PlaceCheckBox(const RECT& row, bool focusInside) {
    bool isCheckBox = GetInplaceEditorType(currentRow_) == TInplaceEditorType::ieCheckBox;
    int right = row.right - 1 - (button_->Visible() ? button_->Width() : 0);
    checkBox_->SetBounds(splitter_ + 2, row.top + 1, right - (splitter_ + 2), row.bottom - 2 - (row.top + 1));
    if (isCheckBox) checkBox_->SetChecked(NamesTrue(GetValue(currentRow_)));
    checkBox_->SetEnabled(!GetReadOnly(currentRow_));
    checkBox_->SetVisible(isCheckBox && checkBoxes_);
    if (focusInside && checkBox_->Visible()) SetFocus(checkBox_->Handle());
    checkBox_->Invalidate();
}

void TCustomInspector::FocusEditor() {
    if (!HandleAllocated() || !IsWindowVisible(Handle()) || currentRow_ < 0 || popup_->Showing()) return;
    TInplaceEditorType type = GetInplaceEditorType(currentRow_);
    if (type == TInplaceEditorType::ieEdit && editor_->Visible() && editor_->Enabled()) {
        SendMessageW(editor_->Handle(), EM_SETSEL, 0, -1);
        SetFocus(editor_->Handle());
        editor_->Invalidate();
    } else if (type == TInplaceEditorType::ieCheckBox && checkBox_->Visible() && checkBox_->Enabled()) {
        SetFocus(checkBox_->Handle());
        checkBox_->Invalidate();
    }
    if (button_->Visible()) button_->Invalidate();
}

void TCustomInspector::ApplyEdit() {
    if (currentRow_ < 0 || GetInplaceEditorType(currentRow_) != TInplaceEditorType::ieEdit || !editor_->Modified())
        return;
    SetValue(currentRow_, editor_->Text());
    editor_->SetModified(false);
}

void TCustomInspector::RevertEdit() {
    if (currentRow_ < 0) return;
    TInplaceEditorType type = GetInplaceEditorType(currentRow_);
    if (type == TInplaceEditorType::ieEdit) editor_->SetText(GetValue(currentRow_));
    if (type == TInplaceEditorType::ieCheckBox) checkBox_->SetChecked(NamesTrue(GetValue(currentRow_)));
    editor_->SetModified(false);
}

void TCustomInspector::CheckBoxClicked() {
    int row = currentRow_;
    bool ticked = checkBox_->Checked();
    if (row < 0 || NamesTrue(GetValue(row)) == ticked) return;
    editor_->typed = true;
    SetValue(row, ticked ? L"True" : L"False");
    Update();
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
    if (row < 0 || row >= itemCount_ || !GetParentForm(this)) return false;
    bool enableDefault = true, result = false;
    OnValueDoubleClick(this, row, enableDefault);
    if (!enableDefault) return false;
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
    if (popup_->Showing()) {
        SetFocus(popup_->Handle());
        SendMessageW(popup_->Handle(), WM_KEYDOWN, key, 0);
        return true;
    }
    bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    int row = ItemIndex();
    switch (key) {
    case VK_RETURN:
        if (alt || ctrl) {
            TButtonType button = row >= 0 ? GetButtonType(row) : TButtonType::btNone;
            if (alt && button == TButtonType::btDropDown) DropDown();
            if (ctrl && button == TButtonType::btDialog) ActivateValue();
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
        if (alt) {
            if (row >= 0 && GetButtonType(row) == TButtonType::btDropDown) DropDown();
        } else if (row >= 0 && row + 1 < itemCount_) {
            SetItemIndex(row + 1);
        }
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
    case WM_LBUTTONDOWN: return MouseDown(wParam, lParam);
    case WM_MOUSEMOVE: MouseMove(wParam, lParam); return 0;
    case WM_LBUTTONUP: return MouseUp(wParam, lParam);
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && mouseMode_ == TMouseMode::None) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(Handle(), &p);
            if (OnSplitter(p.x)) {
                ::SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
                return TRUE;
            }
        }
        break;
    case WM_LBUTTONDBLCLK: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        if (ItemIndex() >= 0) {
            if (GET_X_LPARAM(lParam) < splitter_) ToggleRow(ItemIndex());
            else ActivateValue();
        }
        return result;
    }
    case WM_RBUTTONDOWN: SelectRowAt(GET_Y_LPARAM(lParam)); break;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        HidePopup();
        fullRepaint_ = true;
        UpdateEditors();
        Invalidate();
        return result;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: HidePopup(); break;
    case WM_SHOWWINDOW:
        HidePopup();
        fullRepaint_ = true;
        break;
    case WM_SETFOCUS: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        FocusEditor();
        return result;
    }
    case WM_KEYDOWN:
        if (popup_->Showing()) {
            SetFocus(popup_->Handle());
            SendMessageW(popup_->Handle(), message, wParam, lParam);
            return 0;
        }
        if ((wParam >= 'A' && wParam <= 'Z') || (wParam >= '0' && wParam <= '9')) return 0;  // no search
        break;
    case WM_CHAR: return 0;
    case WM_SIZE: {
        LRESULT result = TListBox::WndProc(message, wParam, lParam);
        editor_->SetBounds(editor_->Left(), editor_->Top(), ClientRect().right, editor_->Height());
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
