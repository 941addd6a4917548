#include "ui/Edit.h"

#include <commctrl.h>
#include <richedit.h>

#include "engine/core/TextLines.h"
#include "engine/platform/SystemLibrary.h"
#include "ui/PropertyTables.h"
#include "ui/UiError.h"

namespace kf {

namespace {

constexpr std::wstring_view CharCaseNames[] = {L"ecNormal", L"ecUpperCase", L"ecLowerCase"};
constexpr TTypeInfo TypeEditCharCase = EnumType(L"TEditCharCase", CharCaseNames);

using E = TCustomEdit;
constexpr auto EditPropTable = JoinProps(CommonWinControlProps, std::array<TPropInfo, 9>{
    ControlProps::Text,
    Prop<&E::MaxLength, &E::SetMaxLength>(L"MaxLength", TypeInteger, 0),
    Prop<&E::ReadOnly, &E::SetReadOnly>(L"ReadOnly", TypeBoolean, 0),
    Prop<&E::PasswordChar, &E::SetPasswordChar>(L"PasswordChar", TypeChar, 0),
    Prop<&E::CharCase, &E::SetCharCase>(L"CharCase", TypeEditCharCase, 0),
    Prop<&E::BorderStyle, &E::SetBorderStyle>(L"BorderStyle", TypeBorderStyle, 1),
    Prop<&E::Alignment, &E::SetAlignment>(L"Alignment", TypeAlignment, 0),
    Prop<&E::AutoSelect, &E::SetAutoSelect>(L"AutoSelect", TypeBoolean, 1),
    Prop<&E::OnChange>(L"OnChange", TypeNotifyEvent),
});

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? L"\r\n" : L"") + lines[i];
    return text;
}

}  // namespace

const TClassInfo& TCustomEdit::StaticClassInfo() {
    static const TClassInfo info{L"TCustomEdit", &TWinControl::StaticClassInfo()};
    return info;
}

const TClassInfo& TEdit::StaticClassInfo() {
    static constexpr auto props = JoinProps(EditPropTable, std::array<TPropInfo, 2>{
        Prop<&E::NumbersOnly, &E::SetNumbersOnly>(L"NumbersOnly", TypeBoolean, 0),
        Prop<&E::TextHint, &E::SetTextHint>(L"TextHint", TypeString),
    });
    static const TClassInfo info{L"TEdit", &TCustomEdit::StaticClassInfo(), &Construct<TEdit>, props};
    return info;
}

const TClassInfo& TMaskEdit::StaticClassInfo() {
    static const TPropInfo props[] = {Prop<&TMaskEdit::EditMask, &TMaskEdit::SetEditMask>(L"EditMask", TypeString)};
    static const TClassInfo base{L"TCustomMaskEdit", &TCustomEdit::StaticClassInfo(), nullptr, EditPropTable};
    static const TClassInfo info{L"TMaskEdit", &base, &Construct<TMaskEdit>, props};
    return info;
}

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.UseSystemClass(L"EDIT");
    params.Style |= ES_AUTOHSCROLL | (alignment_ == TAlignment::taCenter         ? ES_CENTER
                                      : alignment_ == TAlignment::taRightJustify ? ES_RIGHT
                                                                                 : ES_LEFT);
    if (readOnly_) params.Style |= ES_READONLY;
    if (charCase_ == TEditCharCase::ecUpperCase) params.Style |= ES_UPPERCASE;
    if (charCase_ == TEditCharCase::ecLowerCase) params.Style |= ES_LOWERCASE;
    if (numbersOnly_) params.Style |= ES_NUMBER;
    if (borderStyle_ == TBorderStyle::bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
    TWinControl::CreateWnd();
    SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendMessageW(Handle(), EM_SETPASSWORDCHAR, passwordChar_, 0);
    if (!textHint_.empty()) SendMessageW(Handle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(textHint_.c_str()));
}

LRESULT TCustomEdit::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CN_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        if (!InState(csLoading)) Change();
        return 0;
    }
    if (message == WM_SETFOCUS && autoSelect_) {
        LRESULT result = TWinControl::WndProc(message, wParam, lParam);
        SendMessageW(Handle(), EM_SETSEL, 0, -1);
        return result;
    }
    return TWinControl::WndProc(message, wParam, lParam);
}

void TCustomEdit::SetMaxLength(int length) {
    maxLength_ = length < 0 ? 0 : length;
    if (HandleAllocated()) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
}

void TCustomEdit::SetPasswordChar(wchar_t c) {
    passwordChar_ = c;
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), EM_SETPASSWORDCHAR, c, 0);
    ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TCustomEdit::SetCharCase(TEditCharCase charCase) {
    charCase_ = charCase;
    RecreateWnd();
}

void TCustomEdit::SetNumbersOnly(bool numbersOnly) {
    numbersOnly_ = numbersOnly;
    RecreateWnd();
}

void TCustomEdit::SetTextHint(const std::wstring& hint) {
    textHint_ = hint;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(textHint_.c_str()));
}

void TCustomEdit::SetBorderStyle(TBorderStyle style) {
    borderStyle_ = style;
    RecreateWnd();
}

void TCustomEdit::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    RecreateWnd();
}

void TMaskEdit::SetEditMask(const std::wstring& mask) {
    editMask_ = mask;
    // The first field is the mask itself; '\' quotes the next character.
    int length = 0;
    for (size_t i = 0; i < mask.size() && mask[i] != L';'; ++i) {
        if (mask[i] == L'\\') ++i;
        else if (mask[i] == L'!' || mask[i] == L'>' || mask[i] == L'<') continue;
        ++length;
    }
    SetMaxLength(length);
}

int TEditLines::Count() const { return static_cast<int>(SplitLines(edit_.Text()).size()); }

std::wstring TEditLines::Get(int index) const {
    std::vector<std::wstring> lines = SplitLines(edit_.Text());
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return lines[static_cast<size_t>(index)];
}

void TEditLines::Put(int index, const std::wstring& text) {
    std::vector<std::wstring> lines = SplitLines(edit_.Text());
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    lines[static_cast<size_t>(index)] = text;
    edit_.SetText(JoinLines(lines));
}

void TEditLines::Insert(int index, const std::wstring& text) {
    std::vector<std::wstring> lines = SplitLines(edit_.Text());
    if (index < 0 || index > static_cast<int>(lines.size()))
        throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    lines.insert(lines.begin() + index, text);
    edit_.SetText(JoinLines(lines));
}

void TEditLines::Delete(int index) {
    std::vector<std::wstring> lines = SplitLines(edit_.Text());
    if (index < 0 || index >= static_cast<int>(lines.size()))
        throw EEngineError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    lines.erase(lines.begin() + index);
    edit_.SetText(JoinLines(lines));
}

void TEditLines::Clear() { edit_.SetText(L""); }

void TEditLines::SetLines(const std::vector<std::wstring>& lines) { edit_.SetText(JoinLines(lines)); }

struct MemoProps {
    using M = TCustomMemo;
    static constexpr auto List = JoinProps(EditPropTable, std::array<TPropInfo, 5>{
        ReadOnlyProp<&M::LinesObject>(L"Lines", TypeStrings),
        Prop<&M::ScrollBars, &M::SetScrollBars>(L"ScrollBars", TypeScrollStyle, 0),
        Prop<&M::WordWrap, &M::SetWordWrap>(L"WordWrap", TypeBoolean, 1),
        Prop<&M::WantReturns, &M::SetWantReturns>(L"WantReturns", TypeBoolean, 1),
        Prop<&M::WantTabs, &M::SetWantTabs>(L"WantTabs", TypeBoolean, 0),
    });
};

const TClassInfo& TCustomMemo::StaticClassInfo() {
    static const TClassInfo info{L"TCustomMemo", &TCustomEdit::StaticClassInfo()};
    return info;
}

const TClassInfo& TMemo::StaticClassInfo() {
    static const TClassInfo info{L"TMemo", &TCustomMemo::StaticClassInfo(), &Construct<TMemo>, MemoProps::List};
    return info;
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) { SetBounds(0, 0, 185, 89); }

void TCustomMemo::CreateParams(TCreateParams& params) {
    TCustomEdit::CreateParams(params);
    params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    if (wordWrap_ && scrollBars_ != TScrollStyle::ssHorizontal && scrollBars_ != TScrollStyle::ssBoth)
        params.Style &= ~ES_AUTOHSCROLL;
    if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_VSCROLL;
    if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) params.Style |= WS_HSCROLL;
    if (wantReturns_) params.Style |= ES_WANTRETURN;
}

LRESULT TCustomMemo::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) {
        LRESULT code = TCustomEdit::WndProc(message, wParam, lParam) & ~DLGC_HASSETSEL;
        return wantTabs_ ? code : (code & ~DLGC_WANTTAB);
    }
    return TCustomEdit::WndProc(message, wParam, lParam);
}

void TCustomMemo::SetScrollBars(TScrollStyle style) {
    scrollBars_ = style;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    RecreateWnd();
}

const TClassInfo& TRichEdit::StaticClassInfo() {
    static const TPropInfo props[] = {Prop<&TRichEdit::PlainText, &TRichEdit::SetPlainText>(L"PlainText", TypeBoolean, 0)};
    static const TClassInfo base{L"TCustomRichEdit", &TCustomMemo::StaticClassInfo(), nullptr, MemoProps::List};
    static const TClassInfo info{L"TRichEdit", &base, &Construct<TRichEdit>, props};
    return info;
}

void TRichEdit::CreateParams(TCreateParams& params) {
    // The library stays loaded for the process: its class must outlive every window.
    static HMODULE library = LoadSystemLibrary(L"riched20.dll");
    if (!library) throw EInvalidOperation(L"The rich edit library riched20.dll is not available");
    TCustomMemo::CreateParams(params);
    params.WindowClass = RICHEDIT_CLASSW;
}

void TRichEdit::CreateWnd() {
    std::wstring text = TControl::Text();
    TCustomMemo::CreateWnd();
    // Rich text streamed as lines is set as RTF so that it is shown formatted.
    if (!plainText_ && text.starts_with(L"{\\rtf")) {
        std::string rtf(text.begin(), text.end());
        SETTEXTEX set{ST_DEFAULT, CP_ACP};
        SendMessageW(Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(rtf.c_str()));
    }
}

}  // namespace kf
