#include "html/FormControls.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Text.h"
#include "engine/platform/Platform.h"
#include "html/BoxValues.h"
#include "html/ControlText.h"
#include "html/DocumentTree.h"
#include "html/FormWindows.h"
#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"

namespace kf {

namespace {

// The margin when the style gives one.
void TakeMargin(const TMarginArray& m, int index, int& space) {
    if (m[index] != UnsetValue && m[index] != AutoValue) space = m[index];
}

}  // namespace

TFormControlObj::TFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                                 TPropsPtr style)
    : Document(document), Form(form), Style(std::move(style)), attributes_(attributes) {
    Document.FormControls.push_back(this);
    ReadAttributes();
    AttributeLines = attributes_.NameValueList();
    if (const std::wstring id = attributes_.IdName(); !id.empty()) Document.IDNameList.AddObject(id, this);
    HasBorderStyle = Style && Style->AnyBorderStyle();
}

void TFormControlObj::ReadAttributes() {
    for (const TAttribute& a : attributes_.Items()) {
        switch (a.Sym) {
        case Symbol::TitleSy: Title = a.Text; break;
        case Symbol::NameSy: Name = a.Text; break;
        case Symbol::ValueSy: Value = a.Text; break;
        case Symbol::OnclickSy: OnClickMessage = a.Text; break;
        case Symbol::IdSy: ID = a.Text; break;
        case Symbol::OnfocusSy: OnFocusMessage = a.Text; break;
        case Symbol::OnblurSy: OnBlurMessage = a.Text; break;
        case Symbol::OnchangeSy: OnChangeMessage = a.Text; break;
        case Symbol::ReadonlySy: ReadOnly = true; break;
        // DISABLED="no" and DISABLED="0" leave the control enabled.
        case Symbol::DisabledSy: Disabled = LowerCase(a.Text) != L"no" && a.Text != L"0"; break;
        case Symbol::TabindexSy:
            if (a.IntValue >= 1) {
                wchar_t key[32];
                std::swprintf(key, 32, L"%.5d%.3d", a.IntValue, static_cast<int>(Document.TabOrderList.size()));
                Document.TabOrderList.emplace_back(key, this);
            }
            break;
        default: break;
        }
    }
}

// The window must not call back into an object that is gone.
TFormControlObj::~TFormControlObj() {
    if (link_) link_->FormOwner = nullptr;
}

void TFormControlObj::PrepareWindow() {
    window_->SetBounds(kParkedLeft, 0, window_->Width(), window_->Height());
    window_->SetEnabled(!Disabled);
    if (Style) window_->Font().Assign(Style->Font());
}

const TMyFont* TFormControlObj::StyleFont() const { return Style ? &Style->Font() : nullptr; }

void TFormControlObj::FitFaceToText(std::wstring_view text, TNativeControl kind) {
    marksApart_ = false;
    if (!Style) return;
    const TMyFont& style = Style->Font();
    const LOGFONTW font = style.LogFont();
    const TControlText shown = NativeControlText(font, text, RunningUnderWine(), kind);
    marksApart_ = shown.MarksApart;
    everyMark_ = shown.EveryMark;
    apartFont_ = shown.Font;
    const bool own = shown.Face == font.lfFaceName;
    if (window_->Font().Name() == (own ? style.Name() : shown.Face)) return;
    window_->Font().Assign(style);
    if (own) return;
    window_->Font().SetName(shown.Face);
    window_->Font().SetCharset(DEFAULT_CHARSET);
}

std::wstring TFormControlObj::HandedText(const std::wstring& text) const {
    if (!marksApart_) return text;
    return everyMark_ ? MarksApartFromLetters(text) : MarksApartFromLigatures(apartFont_, text);
}

std::wstring TFormControlObj::PageText(const std::wstring& shown) const {
    if (shown == shown_) return page_;
    return marksApart_ && everyMark_ ? MarksTogether(shown) : shown;
}

std::wstring TFormControlObj::ShownText(const std::wstring& text, TNativeControl kind) {
    page_ = text;
    FitFaceToText(text, kind);
    shown_ = HandedText(text);
    return shown_;
}

int TFormControlObj::SelectStyleFont(IHtmlDevice& device) const {
    const TMyFont* font = StyleFont();
    if (!font) return 16;
    device.SelectFont(*font);
    return device.Metrics().Height;
}

// A style may ask for any size; a window of millions of pixels is no use
// and more than GDI takes.
void TFormControlObj::SetSize(int width, int height) {
    constexpr int kMaxExtent = 10000;
    Width = std::clamp(width, 0, kMaxExtent);
    Height = std::clamp(height, 0, kMaxExtent);
    if (!window_) return;
    asked_ = {Width, Height};
    window_->SetBounds(window_->Left(), window_->Top(), Width, Height);
}

void TFormControlObj::ApplyStyle(const TProperties& style) {
    Invisible = style.ReadDisplay() == pdNone || style.ReadVisibility() == 1;
    PercentWidth = style.Props[piWidth].AsText().find(L'%') != std::wstring::npos;
    TVMarginArray vm;
    style.CopyBoxValues(vm, true);
    TMarginArray m{};
    int autoCount = 0;
    ConvertBoxValues(vm, 100, 100, style.EmSize, style.ExSize, 0, autoCount, m);
    VSpaceTop = VSpaceBottom = 1;
    TakeMargin(m, piMarginLeft, HSpaceLeft);
    TakeMargin(m, piMarginRight, HSpaceRight);
    TakeMargin(m, piMarginTop, VSpaceTop);
    TakeMargin(m, piMarginBottom, VSpaceBottom);
    if (style.AnyBorderStyle()) {
        HSpaceLeft += std::max(m[piBorderLeftWidth], 0);
        HSpaceRight += std::max(m[piBorderRightWidth], 0);
        BorderTop = std::max(m[piBorderTopWidth], 0);
        BorderBottom = std::max(m[piBorderBottomWidth], 0);
        VSpaceTop += BorderTop;
        VSpaceBottom += BorderBottom;
    }
    if (m[piWidth] > 0) {
        StyleWidth = m[piWidth];
        if (PercentWidth && StyleWidth > 100) PercentWidth = false;
    }
    if (m[piHeight] > 0) StyleHeight = m[piHeight] - BorderTop - BorderBottom;
    TAlignKind align;
    if (style.ReadVerticalAlign(align)) VertAlign = align;
    const int position = style.ReadPosition();
    OutOfLine = position == posAbsolute || position == posFixed;
    FixedPlace = position == posFixed;
    const auto offset = [](int value) { return value == AutoValue ? value : std::clamp(value, -kMaxOffset, kMaxOffset); };
    OffsetLeft = offset(m[piLeft]), OffsetTop = offset(m[piTop]), OffsetRight = offset(m[piRight]);
    BackColor = style.ReadBackgroundColor();
    if (window_ && BackColor != clNone) window_->SetColor(BackColor);
}

void TFormControlObj::Attach(TWinControl& parent) {
    if (window_) window_->SetParent(&parent);
}

void TFormControlObj::ShowAt(int x, int y) {
    Placed = true;
    if (!window_) return;
    if (Invisible) return Park();
    // A window that takes a size of its own (a drop-down the height of its
    // face) is not asked for the size again: each move asks for a paint,
    // which placed it again, and the message loop never went idle.
    const RECT bounds = window_->BoundsRect();
    if (bounds.left != x || bounds.top != y || asked_.cx != Width || asked_.cy != Height) {
        asked_ = {Width, Height};
        window_->SetBounds(x, y, Width, Height);
    }
    if (!window_->Visible()) window_->SetVisible(true);
}

POINT TFormControlObj::PlacedAt(POINT inLine, const RECT& container) const {
    POINT at{inLine.x + HSpaceLeft, inLine.y + VSpaceTop};
    if (OffsetLeft != AutoValue) at.x = container.left + OffsetLeft + HSpaceLeft;
    else if (OffsetRight != AutoValue) at.x = container.right - OffsetRight - HSpaceRight - Width;
    if (OffsetTop != AutoValue) at.y = container.top + OffsetTop + VSpaceTop;
    return at;
}

void TFormControlObj::LayOut(const RECT* container, const RECT& page, POINT inLine) {
    LaidOut = PlacedByOffsets();
    if (LaidOut) LaidOutAt = PlacedAt(inLine, FixedPlace || !container ? page : *container);
}

void TFormControlObj::Park() {
    if (window_ && Invisible && window_->Visible()) window_->SetVisible(false);
    if (window_ && window_->Left() != kParkedLeft)
        window_->SetBounds(kParkedLeft, window_->Top(), window_->Width(), window_->Height());
}

void TFormControlObj::RaiseChange() {
    if (Document.FormHooks.ObjectChange) Document.FormHooks.ObjectChange(*this, OnChangeMessage);
}

void TFormControlObj::EnterHandler() {
    Active = true;
    if (window_ && window_->Parent()) window_->Parent()->Invalidate();
    const TFormHooks& hooks = Document.FormHooks;
    if (hooks.ControlEnter) hooks.ControlEnter(*this);
    if (hooks.ObjectFocus && !OnFocusMessage.empty()) hooks.ObjectFocus(*this, OnFocusMessage);
    if (!OnChangeMessage.empty()) SaveValue();
}

void TFormControlObj::ExitHandler() {
    Active = false;
    if (!OnChangeMessage.empty()) CheckChanged();
    const TFormHooks& hooks = Document.FormHooks;
    if (hooks.ObjectBlur && !OnBlurMessage.empty()) hooks.ObjectBlur(*this, OnBlurMessage);
    if (window_ && window_->Parent()) window_->Parent()->Invalidate();
}

void TFormControlObj::ClickHandler() {
    if (Document.FormHooks.ObjectClick) Document.FormHooks.ObjectClick(*this, OnClickMessage);
}

bool TFormControlObj::BeforeMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void TFormControlObj::AfterMessage(UINT message, WPARAM, LPARAM) {
    if (message == WM_SETFOCUS) EnterHandler();
    if (message == WM_KILLFOCUS) ExitHandler();
}

bool THiddenFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index != 0) return false;
    item = Name + L"=" + Value;
    return true;
}

// A position is submitted once: answering its y clears it.
bool TImageFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index > 1 || ClickX < 0) return false;
    item = (Name.empty() ? L"" : Name + L".") + (index == 0 ? L"x=" + std::to_wstring(ClickX)
                                                            : L"y=" + std::to_wstring(ClickY));
    if (index == 1) ClickX = -1;
    return true;
}

TImageFormControlObj::TImageFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                                           TPropsPtr style)
    : TFormControlObj(document, form, attributes, std::move(style)),
      FocusButton(&Own(std::make_unique<TFormButton>())) {
    SetSize(1, 1);
}

void TImageFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == CN_COMMAND && HIWORD(wParam) == BN_CLICKED) ImageClick();
}

// The focus goes to the input, so the keyboard goes on from it.
void TImageFormControlObj::ImageClick() {
    if (FocusButton->Parent() && FocusButton->Visible() && FocusButton->Enabled() &&
        GetFocus() != FocusButton->Handle())
        SetFocus(FocusButton->Handle());
    ClickHandler();
    ClickX = PendingX;
    ClickY = PendingY;
    if (!Disabled) Form.SubmitTheForm(L"");
}

namespace {

// A SIZE beyond this makes no wider edit: a hostile page gets no window
// of millions of pixels.
constexpr int kMaxEditSize = 1000;

// SIZE: a number, or the number before the first comma or blank; 20 for
// a text that is no number.
int EditSizeOf(const TAttribute* size) {
    if (!size) return 15;
    if (size->IntValue >= 1) return std::min(size->IntValue, kMaxEditSize);
    const std::wstring text = size->Text.substr(0, size->Text.find_first_of(L", "));
    if (text.empty()) return 15;
    long long number = 0;
    return TryTextToInt(text, number) && number >= 1 ? static_cast<int>(std::min<long long>(number, kMaxEditSize)) : 20;
}

}  // namespace

TEditFormControlObj::TEditFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                                         TPropsPtr style)
    : TFormControlObj(document, form, attributes, std::move(style)), EditControl(&Own(std::make_unique<TFormEdit>())) {
    EditSize = EditSizeOf(Find(Symbol::SizeSy));
    EditControl->SetBounds(kParkedLeft, 0, 120, EditControl->Height());
    if (HasBorderStyle) EditControl->SetBorderStyle(TBorderStyle::bsNone);
    if (const TAttribute* max = Find(Symbol::MaxlengthSy); max && max->IntValue > 0)
        EditControl->SetMaxLength(max->IntValue);
    if (const TAttribute* type = Find(Symbol::TypeSy); type && SameText(type->Text, L"password"))
        EditControl->SetPasswordChar(L'*');
    EditControl->SetReadOnly(ReadOnly);
    SetText(Value);
}

std::wstring TEditFormControlObj::Text() const { return PageText(EditControl->Text()); }
void TEditFormControlObj::SetText(const std::wstring& text) {
    EditControl->SetText(ShownText(text, TNativeControl::Edit));
}

void TEditFormControlObj::SizeControl(IHtmlDevice& device) {
    const int textHeight = SelectStyleFont(device);
    const TMyFont* font = StyleFont();
    const int charWidth = font && font->AveCharWidth > 0 ? font->AveCharWidth : device.TextWidth(L"x");
    const int width = StyleWidth >= 10 ? StyleWidth : charWidth * EditSize + 23;
    // An edit with its frame is as tall as its text and a few pixels.
    const int natural = StyleHeight > 0 ? StyleHeight : textHeight + (HasBorderStyle ? 2 : 8);
    SetSize(width, std::max({textHeight, 10, natural}));
}

bool TEditFormControlObj::SubmissionItem(int index, std::wstring& item) {
    if (index != 0) return false;
    item = Name + L"=" + Text();
    return true;
}

void TEditFormControlObj::ResetValue() { SetText(Value); }
void TEditFormControlObj::SaveValue() { SavedText = Text(); }
void TEditFormControlObj::CheckChanged() {
    if (Text() != SavedText) RaiseChange();
}

// Enter in a one-line edit submits the form; the key goes no further.
bool TEditFormControlObj::BeforeMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_GETDLGCODE && wParam == VK_RETURN) {
        result = DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_WANTCHARS;
        return true;
    }
    if (message != WM_CHAR || wParam != VK_RETURN) return false;
    Form.SubmitTheForm(L"");
    result = 0;
    return true;
}

void TEditFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == WM_LBUTTONDOWN) ClickHandler();
}

TButtonFormControlObj::TButtonFormControlObj(ThtDocument& document, ThtmlForm& form, const TAttributeList& attributes,
                                             TPropsPtr style, const std::wstring& type)
    : TFormControlObj(document, form, attributes, std::move(style)),
      ButtonControl(&Own(std::make_unique<TFormButton>())) {
    const std::wstring kind = LowerCase(type);
    if (kind == L"submit") {
        ButtonKind = bkSubmit;
        if (Value.empty()) Value = L"Submit";
    } else if (kind == L"reset") {
        ButtonKind = bkReset;
        if (Value.empty()) Value = L"Reset";
    } else if (kind == L"file") {
        // The browse button belongs to the file input's edit.
        ButtonKind = bkBrowse;
        Value.clear();
        Name.clear();
        ID.clear();
    } else {
        ButtonKind = bkPlain;
        if (Value.empty()) Value = L"Button";
    }
    ButtonControl->SetText(ButtonKind == bkBrowse ? L"Browse..." : ShownText(Value));
}

void TButtonFormControlObj::SizeControl(IHtmlDevice& device) {
    const int textHeight = SelectStyleFont(device);
    const int height = StyleHeight < textHeight ? textHeight + 8 : StyleHeight;
    const int width = StyleWidth >= 10 && !PercentWidth ? StyleWidth : device.TextWidth(ButtonControl->Text()) + 20;
    SetSize(width, height);
}

void TButtonFormControlObj::AfterMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    TFormControlObj::AfterMessage(message, wParam, lParam);
    if (message == CN_COMMAND && HIWORD(wParam) == BN_CLICKED) ButtonClick();
}

void TButtonFormControlObj::ButtonClick() {
    ClickHandler();
    switch (ButtonKind) {
    case bkReset: Form.ResetControls(); break;
    case bkSubmit: Form.SubmitTheForm(Name.empty() ? L"" : Name + L"=" + Value); break;
    case bkBrowse:
        if (Document.FormHooks.FileBrowse && FileEdit) {
            std::wstring file = FileEdit->Text();
            Document.FormHooks.FileBrowse(*FileEdit, file);
            FileEdit->SetText(file);
        }
        break;
    case bkPlain: break;
    }
}

}  // namespace kf
