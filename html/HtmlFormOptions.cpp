// Controls with options (list and combo boxes) and text areas.
#include <algorithm>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/FormControls.h"
#include "html/FormWindows.h"
#include "html/HtmlDevice.h"

namespace kf {

namespace {

constexpr int kFrame = 4;  // both sides of a sunken frame

int ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

std::wstring ValueLine(const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : lines)
        if (StartsWithText(line, L"value=")) return line.substr(6);
    return L"";
}

}  // namespace

TOptionsFormControlObj::TOptionsFormControlObj(ThtDocument& document, ThtmlForm& form,
                                               const TAttributeList& attributes, TPropsPtr style)
    : TFormControlObj(document, form, attributes, std::move(style)) {
    if (const TAttribute* size = Find(Symbol::SizeSy)) ListSize = size->IntValue;
}

void TOptionsFormControlObj::AddOption(std::wstring text, bool selected, std::vector<std::wstring> attributes) {
    if (text.empty()) text = L" ";
    std::wstring value = ValueLine(attributes);
    if (value.empty()) value = text;
    Options.push_back({std::move(text), std::move(value), selected, std::move(attributes)});
}

std::wstring TOptionsFormControlObj::OptionValue(int index) const {
    return index >= 0 && index < static_cast<int>(Options.size()) ? Options[static_cast<size_t>(index)].Value : L"";
}

bool TOptionsFormControlObj::OptionSelected(int index) const {
    return index >= 0 && index < static_cast<int>(Options.size()) && Options[static_cast<size_t>(index)].Selected;
}

void TOptionsFormControlObj::FitFaceToOptions() {
    std::wstring lines;
    for (const TOptionObj& option : Options) lines += option.Text + L'\n';
    FitFaceToText(lines);
}

int TOptionsFormControlObj::MaxOptionWidth(IHtmlDevice& device) const {
    int widest = 3;
    for (const TOptionObj& option : Options) widest = std::max(widest, device.TextWidth(option.Text));
    return widest;
}

TListBoxFormControlObj::TListBoxFormControlObj(ThtDocument& document, ThtmlForm& form,
                                               const TAttributeList& attributes, TPropsPtr style)
    : TOptionsFormControlObj(document, form, attributes, std::move(style)),
      ListControl(&Own(std::make_unique<TFormListBox>())) {
    ListControl->SetMultiSelect(Has(Symbol::MultipleSy));
}

void TListBoxFormControlObj::SizeControl(IHtmlDevice& device) {
    const int textHeight = SelectStyleFont(device);
    if (ListSize < 1) ListSize = std::clamp(static_cast<int>(Options.size()), 1, 8);
    const int rows = std::min(ListSize, 100);
    const int height = StyleHeight >= 10 ? StyleHeight : textHeight * rows + kFrame;
    const int width = StyleWidth >= 10 ? StyleWidth : ScrollBarWidth() + MaxOptionWidth(device) + 10 + kFrame;
    ListControl->SetItemHeight(textHeight);
    SetSize(width, height);
}

// One item per option: selected ones give name=value, the others an empty item.
bool TListBoxFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index >= ListControl->Items().Count()) return false;
    item = ListControl->Selected(index) ? Name + L"=" + OptionValue(index) : L"";
    return true;
}

void TListBoxFormControlObj::ResetValue() {
    TStrings& items = ListControl->Items();
    items.Clear();
    FitFaceToOptions();
    int itemIndex = -1;
    for (const TOptionObj& option : Options) {
        const int index = items.Add(HandedText(option.Text));
        if (!option.Selected) continue;
        if (ListControl->MultiSelect()) ListControl->SetSelected(index, true);
        else itemIndex = index;
    }
    if (!ListControl->MultiSelect()) ListControl->SetItemIndex(itemIndex < 0 && items.Count() > 0 ? 0 : itemIndex);
    if (ListControl->HandleAllocated()) SendMessageW(ListControl->Handle(), LB_SETTOPINDEX, 0, 0);
}

void TListBoxFormControlObj::SaveValue() {
    SavedCount = ListControl->Items().Count();
    SavedSelected.assign(kSavedSelections, false);
    for (int i = 0; i < std::min(SavedCount, kSavedSelections); ++i) SavedSelected[static_cast<size_t>(i)] = ListControl->Selected(i);
}

void TListBoxFormControlObj::CheckChanged() {
    const int count = ListControl->Items().Count();
    bool changed = count != SavedCount;
    for (int i = 0; !changed && i < std::min(count, kSavedSelections); ++i)
        changed = ListControl->Selected(i) != SavedSelected[static_cast<size_t>(i)];
    if (changed) RaiseChange();
}

void TListBoxFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == CN_COMMAND && HIWORD(wParam) == LBN_SELCHANGE) ClickHandler();
}

TComboFormControlObj::TComboFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                                           TPropsPtr style)
    : TOptionsFormControlObj(document, form, attributes, std::move(style)),
      ComboControl(&Own(std::make_unique<TFormComboBox>())) {
    ComboControl->SetStyle(TComboBoxStyle::csDropDownList);
}

void TComboFormControlObj::SizeControl(IHtmlDevice& device) {
    const int textHeight = SelectStyleFont(device);
    const int height = StyleHeight > 9 ? StyleHeight : textHeight + 8;
    const int width = StyleWidth >= 10 ? StyleWidth : ScrollBarWidth() + MaxOptionWidth(device) + 10 + kFrame;
    SetSize(width, height);
}

bool TComboFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index != 0) return false;
    const int selected = ComboControl->ItemIndex();
    item = selected >= 0 ? Name + L"=" + OptionValue(selected) : L"";
    return true;
}

void TComboFormControlObj::ResetValue() {
    TStrings& items = ComboControl->Items();
    items.Clear();
    FitFaceToOptions();
    int itemIndex = 0;
    for (const TOptionObj& option : Options) {
        const int index = items.Add(HandedText(option.Text));
        if (option.Selected) itemIndex = index;
    }
    ComboControl->SetItemIndex(items.Count() > 0 ? itemIndex : -1);
}

void TComboFormControlObj::SaveValue() { SavedIndex = ComboControl->ItemIndex(); }
void TComboFormControlObj::CheckChanged() {
    if (ComboControl->ItemIndex() != SavedIndex) RaiseChange();
}

void TComboFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == CN_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) ClickHandler();
}

TTextAreaFormControlObj::TTextAreaFormControlObj(ThtDocument& document, ThtmlForm& form,
                                                 const TAttributeList& attributes, TPropsPtr style)
    : TFormControlObj(document, form, attributes, std::move(style)), MemoControl(&Own(std::make_unique<TFormMemo>())) {
    if (const TAttribute* rows = Find(Symbol::RowsSy); rows && rows->IntValue > 0) Rows = std::min(rows->IntValue, 1000);
    if (const TAttribute* cols = Find(Symbol::ColsSy); cols && cols->IntValue > 0) Cols = std::min(cols->IntValue, 1000);
    const TAttribute* wrap = Find(Symbol::WrapSy);
    const std::wstring mode = wrap ? LowerCase(wrap->Text) : L"";
    WrapMode = mode == L"off" ? wrapOff : mode == L"hard" ? wrapHard : wrapSoft;
    MemoControl->SetScrollBars(WrapMode == wrapOff ? TScrollStyle::ssBoth : TScrollStyle::ssVertical);
    MemoControl->SetWordWrap(WrapMode != wrapOff);
    if (HasBorderStyle) MemoControl->SetBorderStyle(TBorderStyle::bsNone);
    MemoControl->SetReadOnly(ReadOnly);
}

std::wstring TTextAreaFormControlObj::Text() const { return PageText(MemoControl->Text()); }

void TTextAreaFormControlObj::SizeControl(IHtmlDevice& device) {
    const int textHeight = SelectStyleFont(device);
    const int height = StyleHeight >= 10 ? StyleHeight : textHeight * Rows + 5 + kFrame;
    const int scrollBar = WrapMode == wrapOff ? 0 : ScrollBarWidth();
    const int width = StyleWidth >= 10 ? StyleWidth : device.TextWidth(L"s") * Cols + 5 + kFrame + scrollBar;
    SetSize(width, height);
}

// A hard-wrapped area submits the lines as the window shows them, joined
// by CR LF, so that the breaks of the wrapping are sent too. One that does
// not wrap (its marks kept apart) has the text's own lines.
bool TTextAreaFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index != 0) return false;
    if (WrapMode != wrapHard || !MemoControl->HandleAllocated() || !MemoControl->WordWrap()) {
        item = Name + L"=" + Text();
        return true;
    }
    // The lines are the window's, whose text may hold marks kept apart.
    const std::wstring text = MemoControl->Text();
    const HWND window = MemoControl->Handle();
    const int count = static_cast<int>(SendMessageW(window, EM_GETLINECOUNT, 0, 0));
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        const auto start = static_cast<size_t>(SendMessageW(window, EM_LINEINDEX, static_cast<WPARAM>(i), 0));
        const auto length = static_cast<size_t>(SendMessageW(window, EM_LINELENGTH, start, 0));
        if (i > 0) joined += L"\r\n";
        if (start < text.size()) joined += text.substr(start, length);
    }
    item = Name + L"=" + joined;
    return true;
}

void TTextAreaFormControlObj::ResetValue() {
    const std::wstring shown = ShownText(InitialText, TNativeControl::Edit);
    // Wine's multi-line edit faulted as it wrapped text with marks kept
    // apart (the basmala in Noto Naskh Arabic) or one long word with marks
    // (in every face): such text keeps its own lines.
    const bool wraps = WrapMode != wrapOff && shown == InitialText;
    if (MemoControl->WordWrap() != wraps) {
        MemoControl->SetScrollBars(wraps ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
        MemoControl->SetWordWrap(wraps);
    }
    MemoControl->SetText(shown);
    if (MemoControl->HandleAllocated()) SendMessageW(MemoControl->Handle(), EM_SETSEL, 0, 0);
}

void TTextAreaFormControlObj::SaveValue() { SavedText = Text(); }
void TTextAreaFormControlObj::CheckChanged() {
    if (Text() != SavedText) RaiseChange();
}

void TTextAreaFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == WM_LBUTTONDOWN) ClickHandler();
}

}  // namespace kf
