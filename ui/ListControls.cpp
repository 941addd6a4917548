#include "ui/ListControls.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/Canvas.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view ComboStyleNames[] = {L"csDropDown", L"csSimple", L"csDropDownList", L"csOwnerDrawFixed",
                                                 L"csOwnerDrawVariable"};
constexpr TTypeInfo TypeComboBoxStyle = EnumType(L"TComboBoxStyle", ComboStyleNames);
constexpr int CheckBoxSize = 13;

// The order in which a sorted list window keeps its items.
bool SortsBefore(const std::wstring& a, const std::wstring& b) {
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_LESS_THAN;
}

}  // namespace

const TListMessages ListBoxMessages{LB_RESETCONTENT, LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING,
                                    LB_SETCURSEL,    LB_GETCURSEL, LB_SETITEMDATA};
const TListMessages ComboBoxMessages{CB_RESETCONTENT, CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING,
                                     CB_SETCURSEL,    CB_GETCURSEL, CB_SETITEMDATA};

std::wstring TListBoxStrings::Get(int index) const {
    CheckIndex(index, false);
    return items_[static_cast<size_t>(index)].Text;
}

TObject* TListBoxStrings::Objects(int index) const {
    CheckIndex(index, false);
    return items_[static_cast<size_t>(index)].Object;
}

void TListBoxStrings::PutObject(int index, TObject* object) {
    CheckIndex(index, false);
    items_[static_cast<size_t>(index)].Object = object;
    if (control_.HandleAllocated())
        SendMessageW(control_.Handle(), messages_.SetItemData, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(object));
}

int TListBoxStrings::AddObject(const std::wstring& text, TObject* object) {
    int index = sorted_ ? SortedPosition(text) : Count();
    Insert(index, text);
    PutObject(index, object);
    return index;
}

int TListBoxStrings::SortedPosition(const std::wstring& text) const {
    auto at = std::upper_bound(items_.begin(), items_.end(), text,
                               [](const std::wstring& a, const TItem& b) { return SortsBefore(a, b.Text); });
    return static_cast<int>(at - items_.begin());
}

// The text is replaced; the object stays with its item.
void TListBoxStrings::Put(int index, const std::wstring& text) {
    TObject* object = Objects(index);
    PutObject(index, nullptr);
    Delete(index);
    if (sorted_) index = SortedPosition(text);
    Insert(index, text);
    PutObject(index, object);
}

void TListBoxStrings::Insert(int index, const std::wstring& text) {
    CheckIndex(index, true);
    if (sorted_) index = SortedPosition(text);
    items_.insert(items_.begin() + index, TItem{text});
    AddToWindow(index, items_[static_cast<size_t>(index)]);
}

void TListBoxStrings::AddToWindow(int index, const TItem& item) {
    if (!control_.HandleAllocated()) return;
    HWND window = control_.Handle();
    SendMessageW(window, messages_.InsertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.Text.c_str()));
    // A box without CBS_HASSTRINGS keeps the text pointer as item data.
    SendMessageW(window, messages_.SetItemData, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.Object));
}

void TListBoxStrings::Delete(int index) {
    CheckIndex(index, false);
    TItem item = std::move(items_[static_cast<size_t>(index)]);
    items_.erase(items_.begin() + index);
    if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.DeleteString, static_cast<WPARAM>(index), 0);
    else ReportDeleted(index, item);
}

void TListBoxStrings::Clear() {
    std::vector<TItem> items = std::move(items_);
    items_.clear();
    if (control_.HandleAllocated()) SendMessageW(control_.Handle(), messages_.ResetContent, 0, 0);
    else
        for (size_t i = 0; i < items.size(); ++i) ReportDeleted(static_cast<int>(i), items[i]);
}

void TListBoxStrings::ReportDeleted(int index, const TItem& item) {
    if (!item.Object) return;
    DELETEITEMSTRUCT deleted{&messages_ == &ComboBoxMessages ? UINT(ODT_COMBOBOX) : UINT(ODT_LISTBOX), 0,
                             static_cast<UINT>(index), nullptr, reinterpret_cast<ULONG_PTR>(item.Object)};
    control_.Perform(CN_BASE + WM_DELETEITEM, 0, reinterpret_cast<LPARAM>(&deleted));
}

// A shown box filled line by line would redraw and rework its scroll bar
// after each line: during an update it draws nothing and catches up once at
// the end. A hidden box is left alone, since turning drawing back on marks
// a window visible.
void TListBoxStrings::SetUpdateState(bool updating) {
    if (!control_.HandleAllocated()) return;
    HWND window = control_.Handle();
    if (updating) {
        redrawHeld_ = IsWindowVisible(window);
        if (redrawHeld_) SendMessageW(window, WM_SETREDRAW, FALSE, 0);
    } else if (redrawHeld_) {
        redrawHeld_ = false;
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

void TListBoxStrings::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (!sorted) return;
    std::stable_sort(items_.begin(), items_.end(), [](const TItem& a, const TItem& b) { return SortsBefore(a.Text, b.Text); });
    FillWindow();
}

void TListBoxStrings::FillWindow() {
    if (!control_.HandleAllocated()) return;
    KeepObjectsFromWindow();
    SendMessageW(control_.Handle(), messages_.ResetContent, 0, 0);
    for (size_t i = 0; i < items_.size(); ++i) AddToWindow(static_cast<int>(i), items_[i]);
}

void TListBoxStrings::KeepObjectsFromWindow() {
    if (!control_.HandleAllocated()) return;
    for (size_t i = 0; i < items_.size(); ++i) SendMessageW(control_.Handle(), messages_.SetItemData, i, 0);
}

struct ListProps {
    using C = TCustomListControl;
    static constexpr auto List = JoinProps(CommonWinControlProps, std::array<TPropInfo, 4>{
        ReadOnlyProp<&C::ItemsObject>(L"Items", TypeStrings),
        Prop<&C::ItemIndex, &C::SetItemIndex>(L"ItemIndex", TypeInteger, -1),
        Prop<&C::Sorted, &C::SetSorted>(L"Sorted", TypeBoolean, 0),
        Prop<&C::OnChange>(L"OnChange", TypeNotifyEvent),
    });
};

const TClassInfo& TCustomListControl::StaticClassInfo() {
    static const TClassInfo info{L"TCustomListControl", &TWinControl::StaticClassInfo(), nullptr, ListProps::List};
    return info;
}

TCustomListControl::TCustomListControl(TComponent* owner, const TListMessages& messages)
    : TWinControl(owner), items_(*this, messages), messages_(messages) {
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomListControl::CreateWnd() {
    TWinControl::CreateWnd();
    items_.FillWindow();
    SendMessageW(Handle(), messages_.SetCurSel, static_cast<WPARAM>(itemIndex_), 0);
}

LRESULT TCustomListControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) items_.KeepObjectsFromWindow();
    return TWinControl::WndProc(message, wParam, lParam);
}

int TCustomListControl::ItemIndex() const {
    if (!HandleAllocated()) return itemIndex_;
    return static_cast<int>(SendMessageW(ExistingHandle(), messages_.GetCurSel, 0, 0));
}

void TCustomListControl::SetItemIndex(int index) {
    itemIndex_ = index;
    if (HandleAllocated()) SendMessageW(Handle(), messages_.SetCurSel, static_cast<WPARAM>(index), 0);
}

const TClassInfo& TListBox::StaticClassInfo() {
    using B = TListBox;
    static const TPropInfo props[] = {
        Prop<&B::MultiSelect, &B::SetMultiSelect>(L"MultiSelect", TypeBoolean, 0),
        Prop<&B::ItemHeight, &B::SetItemHeight>(L"ItemHeight", TypeInteger, 13),
    };
    static const TClassInfo info{L"TListBox", &TCustomListControl::StaticClassInfo(), &Construct<TListBox>, props};
    return info;
}

TListBox::TListBox(TComponent* owner) : TCustomListControl(owner, ListBoxMessages) { SetBounds(0, 0, 121, 97); }

void TListBox::CreateParams(TCreateParams& params) {
    TCustomListControl::CreateParams(params);
    params.UseSystemClass(L"LISTBOX");
    params.Style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | (multiSelect_ ? LBS_EXTENDEDSEL : 0);
    if (Sorted()) params.Style |= LBS_SORT;
    params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::CreateWnd() {
    TCustomListControl::CreateWnd();
    if (!multiSelect_) return;
    for (size_t i = 0; i < selected_.size() && i < static_cast<size_t>(items_.Count()); ++i)
        if (selected_[i]) SendMessageW(Handle(), LB_SETSEL, TRUE, static_cast<LPARAM>(i));
}

bool TListBox::Selected(int index) const {
    items_.CheckIndex(index, false);
    if (!multiSelect_) return ItemIndex() == index;
    if (HandleAllocated()) return SendMessageW(ExistingHandle(), LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
    return static_cast<size_t>(index) < selected_.size() && selected_[static_cast<size_t>(index)];
}

void TListBox::SetSelected(int index, bool selected) {
    items_.CheckIndex(index, false);
    if (!multiSelect_) {
        if (selected) SetItemIndex(index);
        else if (ItemIndex() == index) SetItemIndex(-1);
        return;
    }
    if (selected_.size() < static_cast<size_t>(items_.Count())) selected_.resize(static_cast<size_t>(items_.Count()));
    selected_[static_cast<size_t>(index)] = selected;
    if (HandleAllocated()) SendMessageW(Handle(), LB_SETSEL, selected, index);
}

LRESULT TListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY && multiSelect_) {
        selected_.assign(static_cast<size_t>(items_.Count()), false);
        for (int i = 0; i < items_.Count(); ++i)
            selected_[static_cast<size_t>(i)] = SendMessageW(ExistingHandle(), LB_GETSEL, static_cast<WPARAM>(i), 0) > 0;
    }
    if (message == CN_COMMAND) {
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            itemIndex_ = ItemIndex();
            SelectionChanged();
            Click();
        }
        if (HIWORD(wParam) == LBN_DBLCLK) LineDoubleClicked(ItemIndex());
        return 0;
    }
    return TCustomListControl::WndProc(message, wParam, lParam);
}

void TListBox::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    RecreateWnd();
}

const TClassInfo& TCheckListBox::StaticClassInfo() {
    static const TPropInfo props[] = {Prop<&TCheckListBox::OnClickCheck>(L"OnClickCheck", TypeNotifyEvent)};
    static const TClassInfo info{L"TCheckListBox", &TListBox::StaticClassInfo(), &Construct<TCheckListBox>, props};
    return info;
}

bool TCheckListBox::Checked(int index) const {
    items_.CheckIndex(index, false);
    return static_cast<size_t>(index) < checked_.size() && checked_[static_cast<size_t>(index)];
}

void TCheckListBox::SetChecked(int index, bool checked) {
    items_.CheckIndex(index, false);
    if (checked_.size() < static_cast<size_t>(items_.Count())) checked_.resize(static_cast<size_t>(items_.Count()));
    checked_[static_cast<size_t>(index)] = checked;
    if (HandleAllocated()) ::InvalidateRect(Handle(), nullptr, FALSE);
}

void TCheckListBox::CreateParams(TCreateParams& params) {
    TListBox::CreateParams(params);
    params.Style = (params.Style & ~LBS_SORT) | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
}

LRESULT TCheckListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case CN_BASE + WM_DRAWITEM: DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return TRUE;
    case WM_LBUTTONDOWN: ToggleAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); break;
    case WM_CHAR:
        if (wParam == L' ' && ItemIndex() >= 0) {
            SetChecked(ItemIndex(), !Checked(ItemIndex()));
            OnClickCheck(this);
            return 0;
        }
        break;
    }
    return TListBox::WndProc(message, wParam, lParam);
}

void TCheckListBox::ToggleAt(int x, int y) {
    LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y));
    int index = LOWORD(hit);
    if (HIWORD(hit) || index >= items_.Count() || x > CheckBoxSize + 4) return;
    SetChecked(index, !Checked(index));
    OnClickCheck(this);
}

void TCheckListBox::DrawItem(const DRAWITEMSTRUCT& item) {
    if (item.itemID == static_cast<UINT>(-1)) return;
    int index = static_cast<int>(item.itemID);
    TCanvas canvas(item.hDC);
    bool selected = item.itemState & ODS_SELECTED;
    canvas.Brush().Color = selected ? SystemColor(COLOR_HIGHLIGHT) : Color();
    canvas.FillRect(item.rcItem);
    int top = (item.rcItem.top + item.rcItem.bottom - CheckBoxSize) / 2;
    RECT box{item.rcItem.left + 2, top, item.rcItem.left + 2 + CheckBoxSize, top + CheckBoxSize};
    DrawFrameControl(item.hDC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (Checked(index) ? DFCS_CHECKED : 0));
    RECT text = item.rcItem;
    text.left = box.right + 4;
    canvas.Font().Assign(Font());
    if (selected) canvas.Font().SetColor(SystemColor(COLOR_HIGHLIGHTTEXT));
    canvas.DrawText(items_.Get(index), text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

const TClassInfo& TComboBox::StaticClassInfo() {
    using C = TComboBox;
    static const TPropInfo props[] = {
        ControlProps::Text,
        Prop<&C::Style, &C::SetStyle>(L"Style", TypeComboBoxStyle, 0),
        Prop<&C::DropDownCount, &C::SetDropDownCount>(L"DropDownCount", TypeInteger, 8),
        Prop<&C::MaxLength, &C::SetMaxLength>(L"MaxLength", TypeInteger, 0),
        Prop<&C::ItemHeight, &C::SetItemHeight>(L"ItemHeight", TypeInteger, 16),
        Prop<&C::OnDropDown>(L"OnDropDown", TypeNotifyEvent),
        Prop<&C::OnCloseUp>(L"OnCloseUp", TypeNotifyEvent),
    };
    static const TClassInfo info{L"TComboBox", &TCustomListControl::StaticClassInfo(), &Construct<TComboBox>, props};
    return info;
}

TComboBox::TComboBox(TComponent* owner) : TCustomListControl(owner, ComboBoxMessages) { SetBounds(0, 0, 145, 21); }

void TComboBox::CreateParams(TCreateParams& params) {
    TCustomListControl::CreateParams(params);
    params.UseSystemClass(L"COMBOBOX");
    params.Style |= WS_VSCROLL | CBS_AUTOHSCROLL;
    switch (style_) {
    case TComboBoxStyle::csSimple: params.Style |= CBS_SIMPLE; break;
    case TComboBoxStyle::csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    case TComboBoxStyle::csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS; break;
    case TComboBoxStyle::csOwnerDrawVariable:
        params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS;
        break;
    default: params.Style |= CBS_DROPDOWN;
    }
    if (Sorted()) params.Style |= CBS_SORT;
    // The height of a drop-down combo box's window includes its list.
    if (style_ != TComboBoxStyle::csSimple) params.Height = Height() + dropDownCount_ * itemHeight_;
}

void TComboBox::CreateWnd() {
    std::wstring text = TControl::Text();
    TCustomListControl::CreateWnd();
    if (maxLength_) SendMessageW(Handle(), CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (itemIndex_ < 0 && style_ != TComboBoxStyle::csDropDownList) SetWindowTextW(Handle(), text.c_str());
    // The window asked its parent for the height while it was being made,
    // before this object could answer.
    if (OwnerDrawn()) SetItemHeight(itemHeight_);
}

void TComboBox::SetItemHeight(int height) {
    itemHeight_ = height;
    if (!HandleAllocated() || !OwnerDrawn()) return;
    SendMessageW(Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height);
    SendMessageW(Handle(), CB_SETITEMHEIGHT, 0, height);
}

void TComboBox::DropDown() {
    SetWindowPos(Handle(), nullptr, 0, 0, Width(), Height() + dropDownCount_ * itemHeight_ + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    OnDropDown(this);
}

LRESULT TComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND) {
        WORD code = HIWORD(wParam);
        if (code == CBN_SELCHANGE) itemIndex_ = ItemIndex();
        if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) OnChange(this);
        if (code == CBN_SELCHANGE) Click();
        if (code == CBN_DROPDOWN) DropDown();
        if (code == CBN_CLOSEUP) OnCloseUp(this);
        return 0;
    }
    return TCustomListControl::WndProc(message, wParam, lParam);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    RecreateWnd();
}

void TComboBox::SetMaxLength(int length) {
    maxLength_ = length;
    if (HandleAllocated()) SendMessageW(Handle(), CB_LIMITTEXT, static_cast<WPARAM>(length), 0);
}

}  // namespace kf
