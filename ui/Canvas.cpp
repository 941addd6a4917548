#include "ui/Canvas.h"

#include "ui/GdiObject.h"
#include "ui/Graphic.h"

namespace kf {

namespace {

constexpr std::wstring_view PenStyleNames[] = {L"psSolid", L"psDash", L"psDot", L"psDashDot", L"psDashDotDot",
                                               L"psClear"};
constexpr std::wstring_view BrushStyleNames[] = {L"bsSolid", L"bsClear"};

constexpr int PenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};

}  // namespace

const TTypeInfo TypePenStyle = EnumType(L"TPenStyle", PenStyleNames);
const TTypeInfo TypeBrushStyle = EnumType(L"TBrushStyle", BrushStyleNames);

const TClassInfo& TPen::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TPen::Color>(L"Color", TypeColor, clBlack),
        Prop<&TPen::Style>(L"Style", TypePenStyle, 0),
        Prop<&TPen::Width>(L"Width", TypeInteger, 1),
    };
    static const TClassInfo info{L"TPen", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

void TPen::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TPen*>(&source);
    if (!other) return TPersistent::Assign(source);
    Color = other->Color;
    Width = other->Width;
    Style = other->Style;
}

const TClassInfo& TBrush::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TBrush::Color>(L"Color", TypeColor, clWhite),
        Prop<&TBrush::Style>(L"Style", TypeBrushStyle, 0),
    };
    static const TClassInfo info{L"TBrush", &TPersistent::StaticClassInfo(), nullptr, props};
    return info;
}

void TBrush::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TBrush*>(&source);
    if (!other) return TPersistent::Assign(source);
    Color = other->Color;
    Style = other->Style;
}

template <typename Fn>
void TCanvas::WithPenAndBrush(Fn draw) {
    TGdiObject<HPEN> pen(CreatePen(PenStyles[static_cast<int>(pen_.Style)], pen_.Width, ColorToRGB(pen_.Color)));
    TGdiObject<HBRUSH> brush(brush_.Style == TBrushStyle::Clear ? nullptr
                                                                : CreateSolidBrush(ColorToRGB(brush_.Color)));
    TSelectObject selectPen(dc_, pen.Get());
    TSelectObject selectBrush(dc_, brush ? static_cast<HGDIOBJ>(brush.Get()) : GetStockObject(NULL_BRUSH));
    draw();
}

void TCanvas::FillRect(const RECT& rect) {
    if (brush_.Style == TBrushStyle::Clear) return;
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(brush_.Color)));
    ::FillRect(dc_, &rect, brush.Get());
}

void TCanvas::FrameRect(const RECT& rect) {
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(brush_.Color)));
    ::FrameRect(dc_, &rect, brush.Get());
}

void TCanvas::Rectangle(const RECT& r) {
    WithPenAndBrush([&] { ::Rectangle(dc_, r.left, r.top, r.right, r.bottom); });
}

void TCanvas::RoundRect(const RECT& r, int cornerWidth, int cornerHeight) {
    WithPenAndBrush([&] { ::RoundRect(dc_, r.left, r.top, r.right, r.bottom, cornerWidth, cornerHeight); });
}

void TCanvas::Ellipse(const RECT& r) {
    WithPenAndBrush([&] { ::Ellipse(dc_, r.left, r.top, r.right, r.bottom); });
}

void TCanvas::MoveTo(int x, int y) { pos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
    WithPenAndBrush([&] {
        MoveToEx(dc_, pos_.x, pos_.y, nullptr);
        ::LineTo(dc_, x, y);
    });
    pos_ = {x, y};
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
    TSelectObject font(dc_, font_.Handle());
    SetTextColor(dc_, ColorToRGB(font_.Color()));
    bool clear = brush_.Style == TBrushStyle::Clear;
    SetBkMode(dc_, clear ? TRANSPARENT : OPAQUE);
    if (!clear) SetBkColor(dc_, ColorToRGB(brush_.Color));
    ::TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()));
}

SIZE TCanvas::TextExtent(const std::wstring& text) {
    TSelectObject font(dc_, font_.Handle());
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

int TCanvas::DrawText(const std::wstring& text, RECT& rect, UINT format) {
    TSelectObject font(dc_, font_.Handle());
    SetTextColor(dc_, ColorToRGB(font_.Color()));
    SetBkMode(dc_, TRANSPARENT);
    return ::DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rect, format);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    StretchDraw({x, y, x + graphic.Width(), y + graphic.Height()}, graphic);
}

void TCanvas::StretchDraw(const RECT& rect, const TGraphic& graphic) {
    if (!graphic.Empty()) graphic.Draw(*this, rect);
}

}  // namespace kf
