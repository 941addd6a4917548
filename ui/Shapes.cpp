#include "ui/Shapes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Text.h"
#include "ui/Bitmap.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr std::wstring_view ShapeTypeNames[] = {L"stRectangle", L"stSquare", L"stRoundRect", L"stRoundSquare",
                                                L"stEllipse",   L"stCircle"};
constexpr TTypeInfo TypeShapeType = EnumType(L"TShapeType", ShapeTypeNames);
constexpr std::wstring_view BevelShapeNames[] = {L"bsBox",       L"bsFrame",      L"bsTopLine", L"bsBottomLine",
                                                 L"bsLeftLine", L"bsRightLine", L"bsSpacer"};
constexpr TTypeInfo TypeBevelShape = EnumType(L"TBevelShape", BevelShapeNames);
constexpr std::wstring_view BevelStyleNames[] = {L"bsLowered", L"bsRaised"};
constexpr TTypeInfo TypeBevelStyle = EnumType(L"TBevelStyle", BevelStyleNames);
constexpr std::wstring_view GaugeKindNames[] = {L"gkText", L"gkHorizontalBar", L"gkVerticalBar", L"gkPie", L"gkNeedle"};
constexpr TTypeInfo TypeGaugeKind = EnumType(L"TGaugeKind", GaugeKindNames);

}  // namespace

struct ShapeProps {
    static constexpr auto List = JoinProps(CommonControlProps, std::array<TPropInfo, 3>{
        Prop<&TShape::Shape, &TShape::SetShape>(L"Shape", TypeShapeType, 0),
        ReadOnlyProp<&TShape::PenObject>(L"Pen", TypePen),
        ReadOnlyProp<&TShape::BrushObject>(L"Brush", TypeBrush),
    });
};

const TClassInfo& TShape::StaticClassInfo() {
    static const TClassInfo info{L"TShape", &TGraphicControl::StaticClassInfo(), &Construct<TShape>, ShapeProps::List};
    return info;
}

TShape::TShape(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 65); }

void TShape::SetShape(TShapeType shape) {
    shape_ = shape;
    Invalidate();
}

void TShape::Paint(TCanvas& canvas) {
    canvas.Pen().Assign(pen_);
    canvas.Brush().Assign(brush_);
    int inset = pen_.Width / 2;
    RECT r{inset, inset, Width() - inset + (pen_.Width == 1 ? 0 : 1), Height() - inset + (pen_.Width == 1 ? 0 : 1)};
    bool square = shape_ == TShapeType::stSquare || shape_ == TShapeType::stRoundSquare || shape_ == TShapeType::stCircle;
    if (square) {
        int side = std::min(r.right - r.left, r.bottom - r.top);
        r.left += (r.right - r.left - side) / 2;
        r.top += (r.bottom - r.top - side) / 2;
        r.right = r.left + side;
        r.bottom = r.top + side;
    }
    int corner = std::min(r.right - r.left, r.bottom - r.top) / 4;
    switch (shape_) {
    case TShapeType::stRoundRect:
    case TShapeType::stRoundSquare: canvas.RoundRect(r, corner, corner); break;
    case TShapeType::stEllipse:
    case TShapeType::stCircle: canvas.Ellipse(r); break;
    default: canvas.Rectangle(r);
    }
}

const TClassInfo& TBevel::StaticClassInfo() {
    static constexpr auto props = JoinProps(CommonControlProps, std::array<TPropInfo, 2>{
        Prop<&TBevel::Shape, &TBevel::SetShape>(L"Shape", TypeBevelShape, 0),
        Prop<&TBevel::Style, &TBevel::SetStyle>(L"Style", TypeBevelStyle, 0),
    });
    static const TClassInfo info{L"TBevel", &TGraphicControl::StaticClassInfo(), &Construct<TBevel>, props};
    return info;
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

void TBevel::Paint(TCanvas& canvas) {
    RECT r = ClientRect();
    bool lowered = style_ == TBevelStyle::bsLowered;
    UINT edge = lowered ? EDGE_SUNKEN : EDGE_RAISED;
    switch (shape_) {
    case TBevelShape::bsBox: DrawEdge(canvas.Handle(), &r, lowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT); break;
    case TBevelShape::bsFrame: DrawEdge(canvas.Handle(), &r, lowered ? EDGE_ETCHED : EDGE_BUMP, BF_RECT); break;
    case TBevelShape::bsTopLine: DrawEdge(canvas.Handle(), &r, lowered ? EDGE_ETCHED : EDGE_BUMP, BF_TOP); break;
    case TBevelShape::bsBottomLine:
        r.top = r.bottom - 2;
        DrawEdge(canvas.Handle(), &r, lowered ? EDGE_ETCHED : EDGE_BUMP, BF_TOP);
        break;
    case TBevelShape::bsLeftLine: DrawEdge(canvas.Handle(), &r, edge, BF_LEFT); break;
    case TBevelShape::bsRightLine: DrawEdge(canvas.Handle(), &r, edge, BF_RIGHT); break;
    case TBevelShape::bsSpacer: break;
    }
}

struct ImageProps {
    using I = TImage;
    static constexpr auto List = JoinProps(CommonControlProps, std::array<TPropInfo, 8>{
        ReadOnlyProp<&I::PictureObject>(L"Picture", TypePicture),
        Prop<&I::Stretch, &I::SetStretch>(L"Stretch", TypeBoolean, 0),
        Prop<&I::Center, &I::SetCenter>(L"Center", TypeBoolean, 0),
        Prop<&I::Proportional, &I::SetProportional>(L"Proportional", TypeBoolean, 0),
        Prop<&I::Transparent, &I::SetTransparent>(L"Transparent", TypeBoolean, 0),
        Prop<&I::AutoSize, &I::SetAutoSize>(L"AutoSize", TypeBoolean, 0),
        Prop<&TGraphicControl::OnDblClick>(L"OnDblClick", TypeNotifyEvent),
        ControlProps::Hint,
    });
};

const TClassInfo& TImage::StaticClassInfo() {
    static const TClassInfo info{L"TImage", &TGraphicControl::StaticClassInfo(), &Construct<TImage>, ImageProps::List};
    return info;
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
    picture_.OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

void TImage::PictureChanged(TObject*) {
    if (TGraphic* graphic = picture_.Graphic()) {
        if (auto* bitmap = dynamic_cast<TBitmap*>(graphic); bitmap && bitmap->Transparent() != transparent_)
            bitmap->SetTransparent(transparent_);
        if (autoSize_ && !graphic->Empty()) SetBounds(Left(), Top(), graphic->Width(), graphic->Height());
    }
    Invalidate();
}

void TImage::SetStretch(bool stretch) { stretch_ = stretch, Invalidate(); }
void TImage::SetCenter(bool center) { center_ = center, Invalidate(); }
void TImage::SetProportional(bool proportional) { proportional_ = proportional, Invalidate(); }

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    PictureChanged(nullptr);
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PictureChanged(nullptr);
}

RECT TImage::DestRect() const {
    int pw = picture_.Width(), ph = picture_.Height(), cw = Width(), ch = Height();
    if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
        if (proportional_ && pw > 0 && ph > 0) {
            double scale = std::min(static_cast<double>(cw) / pw, static_cast<double>(ch) / ph);
            pw = static_cast<int>(pw * scale);
            ph = static_cast<int>(ph * scale);
        } else {
            pw = cw, ph = ch;
        }
    }
    RECT r{0, 0, pw, ph};
    if (center_) OffsetRect(&r, (cw - pw) / 2, (ch - ph) / 2);
    return r;
}

void TImage::Paint(TCanvas& canvas) {
    if (TGraphic* graphic = picture_.Graphic()) canvas.StretchDraw(DestRect(), *graphic);
}

const TClassInfo& TPaintBox::StaticClassInfo() {
    static constexpr auto props = JoinProps(CommonControlProps, std::array<TPropInfo, 1>{
        Prop<&TPaintBox::OnPaint>(L"OnPaint", TypeNotifyEvent),
    });
    static const TClassInfo info{L"TPaintBox", &TGraphicControl::StaticClassInfo(), &Construct<TPaintBox>, props};
    return info;
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint(TCanvas& canvas) {
    canvas_ = &canvas;
    OnPaint(this);
    canvas_ = nullptr;
}

const TClassInfo& TGauge::StaticClassInfo() {
    using G = TGauge;
    static constexpr auto props = JoinProps(CommonControlProps, std::array<TPropInfo, 7>{
        Prop<&G::Kind, &G::SetKind>(L"Kind", TypeGaugeKind, 1),
        Prop<&G::MinValue, &G::SetMinValue>(L"MinValue", TypeInteger, 0),
        Prop<&G::MaxValue, &G::SetMaxValue>(L"MaxValue", TypeInteger, 100),
        Prop<&G::Progress, &G::SetProgress>(L"Progress", TypeInteger, 0),
        Prop<&G::ForeColor, &G::SetForeColor>(L"ForeColor", TypeColor, clBlack),
        Prop<&G::BackColor, &G::SetBackColor>(L"BackColor", TypeColor, clWhite),
        Prop<&G::ShowText, &G::SetShowText>(L"ShowText", TypeBoolean, 1),
    });
    static const TClassInfo info{L"TGauge", &TGraphicControl::StaticClassInfo(), &Construct<TGauge>, props};
    return info;
}

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 100); }

void TGauge::SetKind(TGaugeKind kind) { kind_ = kind, Invalidate(); }
void TGauge::SetMinValue(int value) { minValue_ = value, Invalidate(); }
void TGauge::SetMaxValue(int value) { maxValue_ = value, Invalidate(); }
void TGauge::SetForeColor(TColor color) { foreColor_ = color, Invalidate(); }
void TGauge::SetBackColor(TColor color) { backColor_ = color, Invalidate(); }
void TGauge::SetShowText(bool show) { showText_ = show, Invalidate(); }

void TGauge::SetProgress(int value) {
    if (value == progress_) return;
    progress_ = value;
    Invalidate();
}

int TGauge::PercentDone() const {
    if (maxValue_ <= minValue_) return 0;
    int64_t done = static_cast<int64_t>(std::clamp(progress_, minValue_, maxValue_)) - minValue_;
    return static_cast<int>(done * 100 / (static_cast<int64_t>(maxValue_) - minValue_));
}

void TGauge::Paint(TCanvas& canvas) {
    RECT r = ClientRect();
    canvas.Pen().Color = clBlack;
    canvas.Brush().Color = backColor_;
    canvas.Rectangle(r);
    InflateRect(&r, -1, -1);
    int percent = PercentDone();
    canvas.Brush().Color = foreColor_;
    canvas.Pen().Color = foreColor_;
    if (kind_ == TGaugeKind::gkHorizontalBar) canvas.FillRect({r.left, r.top, r.left + (r.right - r.left) * percent / 100, r.bottom});
    if (kind_ == TGaugeKind::gkVerticalBar) canvas.FillRect({r.left, r.bottom - (r.bottom - r.top) * percent / 100, r.right, r.bottom});
    if (kind_ == TGaugeKind::gkPie && percent > 0) {
        double angle = 2 * 3.14159265358979 * percent / 100;
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        int ex = cx + static_cast<int>(std::sin(angle) * 1000), ey = cy - static_cast<int>(std::cos(angle) * 1000);
        TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(foreColor_)));
        TSelectObject select(canvas.Handle(), brush.Get());
        if (percent >= 100) ::Ellipse(canvas.Handle(), r.left, r.top, r.right, r.bottom);
        else ::Pie(canvas.Handle(), r.left, r.top, r.right, r.bottom, ex, ey, cx, r.top);
    }
    if (kind_ == TGaugeKind::gkNeedle) {
        double angle = 3.14159265358979 * percent / 100;
        int cx = (r.left + r.right) / 2, cy = r.bottom;
        int length = std::min((r.right - r.left) / 2, r.bottom - r.top);
        canvas.MoveTo(cx, cy);
        canvas.LineTo(cx - static_cast<int>(std::cos(angle) * length), cy - static_cast<int>(std::sin(angle) * length));
    }
    if (!showText_) return;
    canvas.Font().Assign(Font());
    canvas.DrawText(IntToText(percent) + L"%", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
}

}  // namespace kf
