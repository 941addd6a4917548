#include "ui/Label.h"

#include <algorithm>

#include "ui/Bitmap.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view StaticBorderNames[] = {L"sbsNone", L"sbsSingle", L"sbsSunken"};
constexpr TTypeInfo TypeStaticBorderStyle = EnumType(L"TStaticBorderStyle", StaticBorderNames);

using L = TCustomLabel;
constexpr auto LabelPropTable = JoinProps(CommonControlProps, std::array<TPropInfo, 10>{
    ControlProps::Caption,
    Prop<&L::AutoSize, &L::SetAutoSize>(L"AutoSize", TypeBoolean, 1),
    Prop<&L::Alignment, &L::SetAlignment>(L"Alignment", TypeAlignment, 0),
    Prop<&L::Layout, &L::SetLayout>(L"Layout", TypeTextLayout, 0),
    Prop<&L::WordWrap, &L::SetWordWrap>(L"WordWrap", TypeBoolean, 0),
    Prop<&L::Transparent, &L::SetTransparent>(L"Transparent", TypeBoolean, 0),
    Prop<&L::ShowAccelChar, &L::SetShowAccelChar>(L"ShowAccelChar", TypeBoolean, 1),
    Prop<&L::EllipsisPosition, &L::SetEllipsisPosition>(L"EllipsisPosition", TypeEllipsisPosition, 0),
    Prop<&L::FocusControl, &L::SetFocusControl>(L"FocusControl", TypeWinControl),
    Prop<&TGraphicControl::OnDblClick>(L"OnDblClick", TypeNotifyEvent),
});

constexpr UINT EllipsisFlags[] = {0, DT_PATH_ELLIPSIS, DT_END_ELLIPSIS, DT_WORD_ELLIPSIS};

// The text a caption is measured by: an empty one (or a lone accelerator
// mark) still takes a line's height.
std::wstring MeasuredText(std::wstring text, bool showAccelChar) {
    if (text.empty() || (showAccelChar && text == L"&")) text += L" ";
    return text;
}

// How far the text's ink reaches when drawn with Font and Flags into Rect
// (at 0, 0): 0 for none. The glyphs as drawn may reach past the advances
// the font reports: an italic's last letter leans out, and under Wine the
// face that stands in for Tahoma draws some letters wider than it measures
// them.
int DrawnWidth(const TFont& font, const std::wstring& text, RECT rect, UINT flags) {
    if (text.empty() || rect.right <= 0 || rect.bottom <= 0) return 0;
    const int width = rect.right * 2 + rect.bottom + 8;  // room for what reaches out
    TBitmap picture(width, rect.bottom);
    TCanvas& canvas = picture.Canvas();
    canvas.Brush().Color = clWhite;
    canvas.FillRect({0, 0, width, rect.bottom});
    canvas.Font().Assign(font);
    canvas.Font().SetColor(clBlack);
    canvas.DrawText(text, rect, flags | DT_NOCLIP);
    GdiFlush();
    for (int x = width - 1; x >= 0; --x)
        for (int y = 0; y < rect.bottom; ++y)
            if ((picture.ScanLine(y)[x] & 0xFFFFFF) != 0xFFFFFF) return x + 1;
    return 0;
}

}  // namespace

const std::span<const TPropInfo> LabelProps = LabelPropTable;

SIZE InkedCaptionSize(const TFont& font, const std::wstring& text, const RECT& measured, UINT flags) {
    const int drawn = DrawnWidth(font, text, measured, flags);
    return {std::max<int>(measured.right - measured.left, drawn), measured.bottom - measured.top};
}

std::wstring FitWithEllipsis(TCanvas& canvas, std::wstring text, const RECT& rect, UINT flags, int clientHeight) {
    int dots = canvas.TextExtent(L"...").cx, fontHeight = canvas.TextExtent(L"0").cy;
    while (!text.empty()) {
        RECT r = rect;
        r.right -= dots;
        canvas.DrawText(text + L"...", r, flags | DT_CALCRECT);
        int height = r.bottom - r.top;
        if (height <= clientHeight || height <= fontHeight) break;
        size_t cut = text.find_last_of(L" \t");
        text.erase(cut == std::wstring::npos ? text.size() - 1 : cut);
    }
    return text.empty() ? text : text + L"...";
}

const TClassInfo& TCustomLabel::StaticClassInfo() {
    static const TClassInfo info{L"TCustomLabel", &TGraphicControl::StaticClassInfo()};
    return info;
}

const TClassInfo& TLabel::StaticClassInfo() {
    static const TClassInfo info{L"TLabel", &TCustomLabel::StaticClassInfo(), &Construct<TLabel>, LabelPropTable};
    return info;
}

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

void TCustomLabel::Changed() {
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetText(const std::wstring& text) {
    TGraphicControl::SetText(text);
    AdjustBounds();
}

void TCustomLabel::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    Changed();
}

void TCustomLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap) {
    if (wordWrap == wordWrap_) return;
    wordWrap_ = wordWrap;
    Changed();
}

void TCustomLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show) {
    if (show == showAccelChar_) return;
    showAccelChar_ = show;
    Changed();
}

void TCustomLabel::SetEllipsisPosition(TEllipsisPosition position) {
    ellipsis_ = position;
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* control) {
    focusControl_ = control;
    if (control) control->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == TOperation::Remove && component == focusControl_) focusControl_ = nullptr;
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::FontChanged() {
    TGraphicControl::FontChanged();
    AdjustBounds();
}

SIZE TCustomLabel::MeasureCaption(const RECT& bounds) {
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    RECT r{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    const UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | (showAccelChar_ ? 0 : DT_NOPREFIX);
    DoDrawText(canvas, r, flags | DT_CALCRECT);
    return InkedCaptionSize(Font(), Text(), r, flags);
}

void TCustomLabel::AdjustBounds() {
    if (InState(csLoading | csReading) || !autoSize_) return;
    RECT r = BoundsRect();
    SIZE size = MeasureCaption(r);
    if (alignment_ == TAlignment::taRightJustify) r.left = r.right - size.cx;
    SetBounds(r.left, r.top, size.cx, size.cy);
}

void TCustomLabel::DoDrawText(TCanvas& canvas, RECT& rect, UINT flags) {
    std::wstring text = flags & DT_CALCRECT ? MeasuredText(Text(), showAccelChar_) : Text();
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    canvas.Font().Assign(Font());
    if (ellipsis_ != TEllipsisPosition::epNone && !autoSize_) {
        flags = (flags & ~DT_EXPANDTABS) | EllipsisFlags[static_cast<int>(ellipsis_)];
        bool wordCut = ellipsis_ == TEllipsisPosition::epEndEllipsis || ellipsis_ == TEllipsisPosition::epWordEllipsis;
        if (wordWrap_ && wordCut && !(flags & DT_CALCRECT)) text = FitWithEllipsis(canvas, text, rect, flags, Height());
    }
    if (Enabled() || (flags & DT_CALCRECT)) return DrawCaption(canvas, text, rect, flags);
    OffsetRect(&rect, 1, 1);
    canvas.Font().SetColor(SystemColor(COLOR_BTNHIGHLIGHT));
    DrawCaption(canvas, text, rect, flags);
    OffsetRect(&rect, -1, -1);
    canvas.Font().SetColor(SystemColor(COLOR_BTNSHADOW));
    DrawCaption(canvas, text, rect, flags);
}

void TCustomLabel::DrawCaption(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT flags) {
    canvas.DrawText(text, rect, flags);
}

void TCustomLabel::Paint(TCanvas& canvas) {
    RECT r = ClientRect();
    if (!transparent_) {
        canvas.Brush().Color = Color();
        canvas.FillRect(r);
    }
    UINT flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : 0) | AlignmentTextFlag(alignment_);
    if (layout_ != TTextLayout::tlTop) {
        RECT measured = r;
        DoDrawText(canvas, measured, flags | DT_CALCRECT);
        int free = (r.bottom - r.top) - (measured.bottom - measured.top);
        r.top += layout_ == TTextLayout::tlCenter ? free / 2 : free;
    }
    DoDrawText(canvas, r, flags);
}

const TClassInfo& TStaticText::StaticClassInfo() {
    using S = TStaticText;
    static constexpr auto props = JoinProps(CommonWinControlProps, std::array<TPropInfo, 4>{
        ControlProps::Caption,
        Prop<&S::AutoSize, &S::SetAutoSize>(L"AutoSize", TypeBoolean, 1),
        Prop<&S::Alignment, &S::SetAlignment>(L"Alignment", TypeAlignment, 0),
        Prop<&S::BorderStyle, &S::SetBorderStyle>(L"BorderStyle", TypeStaticBorderStyle, 0),
    });
    static const TPropInfo more[] = {Prop<&S::ShowAccelChar, &S::SetShowAccelChar>(L"ShowAccelChar", TypeBoolean, 1)};
    static const TClassInfo base{L"TCustomStaticText", &TWinControl::StaticClassInfo(), nullptr, more};
    static const TClassInfo info{L"TStaticText", &base, &Construct<TStaticText>, props};
    return info;
}

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 65, 17); }

void TStaticText::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.UseSystemClass(L"STATIC");
    params.Style |= SS_NOTIFY | (alignment_ == TAlignment::taCenter         ? SS_CENTER
                                 : alignment_ == TAlignment::taRightJustify ? SS_RIGHT
                                                                            : SS_LEFT);
    if (!showAccelChar_) params.Style |= SS_NOPREFIX;
    if (borderStyle_ == TStaticBorderStyle::sbsSingle) params.Style |= WS_BORDER;
    if (borderStyle_ == TStaticBorderStyle::sbsSunken) params.Style |= SS_SUNKEN;
}

void TStaticText::SetText(const std::wstring& text) {
    TWinControl::SetText(text);
    AdjustBounds();
}

void TStaticText::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustBounds();
}

void TStaticText::Loaded() {
    TWinControl::Loaded();
    AdjustBounds();
}

void TStaticText::FontChanged() {
    TWinControl::FontChanged();
    AdjustBounds();
}

void TStaticText::AdjustBounds() {
    if (InState(csLoading | csReading) || !autoSize_) return;
    TScreenDC screen;
    TCanvas canvas(screen.Get());
    canvas.Font().Assign(Font());
    const UINT flags = DT_EXPANDTABS | (showAccelChar_ ? 0 : DT_NOPREFIX);
    const std::wstring text = MeasuredText(Text(), showAccelChar_);
    RECT r{};
    canvas.DrawText(text, r, flags | DT_CALCRECT);
    SIZE size = InkedCaptionSize(Font(), text, r, flags);
    // A border (WS_BORDER, or the static edge SS_SUNKEN gives) is a pixel
    // on each side, outside the text.
    if (borderStyle_ != TStaticBorderStyle::sbsNone) {
        size.cx += 2 * GetSystemMetrics(SM_CXBORDER);
        size.cy += 2 * GetSystemMetrics(SM_CYBORDER);
    }
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void TStaticText::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    RecreateWnd();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle style) {
    borderStyle_ = style;
    RecreateWnd();
    AdjustBounds();
}

void TStaticText::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    RecreateWnd();
    AdjustBounds();
}

}  // namespace kf
