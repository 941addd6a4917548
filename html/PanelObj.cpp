#include "html/PanelObj.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Text.h"
#include "html/CanvasText.h"
#include "html/FormControls.h"
#include "html/HtmlDraw.h"
#include "html/HtmlImageDraw.h"
#include "ui/Bitmap.h"
#include "ui/Canvas.h"
#include "ui/PropertyTables.h"

namespace kf {

namespace {

constexpr int kMaxPercent = 100;
// A page may ask for any size; a window of millions of pixels is no use
// and more than GDI takes.
constexpr int kMaxExtent = 10000;
constexpr int kFirstWidth = 30, kFirstHeight = 20;
constexpr int kAltInset = 5;

// WIDTH or HEIGHT: a percentage from 1 to 100, or pixels.
bool IsPercent(const TAttribute& attribute) { return attribute.Text.find(L'%') != std::wstring::npos; }

// HSPACE or VSPACE: its distance from zero, at most 40.
int Space(int value) { return value <= -kMaxFloatSpace || value >= kMaxFloatSpace ? kMaxFloatSpace : std::abs(value); }

}  // namespace

const TClassInfo& ThvPanel::StaticClassInfo() {
    static constexpr std::array<TPropInfo, 1> props{Prop<&ThvPanel::ShowPanel>(L"ShowPanel", TypeBoolean, 1)};
    static const TClassInfo info{L"ThvPanel", &TPanel::StaticClassInfo(), nullptr, props};
    return info;
}

ThvPanel::ThvPanel() : TPanel(nullptr) {
    SetBevelOuter(TBevelCut::bvNone);
    SetBorderStyle(TBorderStyle::bsSingle);
    SetColor(clWhite);
    SetParentFont(false);
    SetBounds(kParkedLeft, kParkedLeft, kFirstWidth, kFirstHeight);
}

void ThvPanel::CreateParams(TCreateParams& params) {
    TPanel::CreateParams(params);
    params.ExStyle &= ~WS_EX_CLIENTEDGE;
    params.Style |= WS_BORDER;
}

TPanelObj::TPanelObj(ThtDocument& document, bool noEvent, const TAttributeList& attributes, TPropsPtr style,
                     int sourcePos)
    : TFloatingObj(Symbol::PanelSy, attributes, std::move(style), sourcePos),
      hooks_(document.PanelHooks ? document.PanelHooks : std::make_shared<const TPanelHooks>()) {
    SpecWidth = SpecHeight = 0;
    if (hooks_->SourcePanel) SourcePanel = hooks_->SourcePanel(sourcePos);
    else panel_ = std::make_unique<ThvPanel>();
    ReadAttributes(attributes);
    if (Style) ApplyStyle(*Style);
    if (panel_) {
        panel_->SetText(L"");
        if (!noEvent && hooks_->Create) hooks_->Create(Name, Type, Source, *panel_);
    }
    const RECT size = panel_ ? panel_->BoundsRect() : SourcePanel ? SourcePanel->BoundsRect() : RECT{};
    OrigWidth = size.right - size.left;
    OrigHeight = size.bottom - size.top;
    document.Panels.push_back(this);
}

TPanelObj::~TPanelObj() {
    if (panel_ && hooks_->Destroy) hooks_->Destroy(*panel_);
}

void TPanelObj::ReadAttributes(const TAttributeList& attributes) {
    int hspace = -1;
    for (const TAttribute& a : attributes.Items()) {
        switch (a.Sym) {
        case Symbol::NameSy:
            Name = a.Text;
            if (panel_ && IsValidIdent(a.Text)) panel_->SetName(a.Text);
            break;
        case Symbol::SrcSy: Source = a.Text; break;
        case Symbol::TypeSy: Type = a.Text; break;
        case Symbol::AltSy:
            SetAlt(a.Text);
            Title = Alt;
            break;
        case Symbol::AlignSy: {
            const std::wstring align = UpperCase(a.Text);
            if (align == L"TOP") VertAlign = kAlignTop;
            else if (align == L"MIDDLE" || align == L"ABSMIDDLE") VertAlign = kAlignMiddle;
            else if (align == L"LEFT") FloatAlign = kAlignLeft;
            else if (align == L"RIGHT") FloatAlign = kAlignRight;
            break;
        }
        case Symbol::WidthSy:
            if (IsPercent(a)) {
                SpecWidth = std::clamp(a.IntValue, 1, kMaxPercent), PercentWidth = true;
            } else {
                SpecWidth = std::min(a.IntValue, kMaxExtent);
                if (panel_ && SpecWidth > 0) panel_->SetWidth(SpecWidth);
            }
            break;
        case Symbol::HeightSy:
            if (IsPercent(a)) {
                if (a.IntValue >= 1 && a.IntValue <= kMaxPercent) SpecHeight = a.IntValue, PercentHeight = true;
            } else {
                SpecHeight = std::clamp(a.IntValue, 1, kMaxExtent);
                if (panel_) panel_->SetHeight(SpecHeight);
            }
            break;
        case Symbol::HspaceSy: hspace = Space(a.IntValue); break;
        case Symbol::VspaceSy: VSpaceT = VSpaceB = Space(a.IntValue); break;
        default: break;
        }
    }
    HSpaceL = HSpaceR = hspace >= 0 ? hspace : FloatAlign != kAlignNone ? kFloatSpace : 0;
}

// Percentages are of the space the line has; a size given on one side
// only keeps the proportions the application gave the window.
void TPanelObj::SizeObject(int availWidth, int availHeight) {
    if (SizeKnown && !PercentWidth && !PercentHeight) return;
    const bool width = SpecWidth > 0, height = SpecHeight > 0;
    const auto proportional = [](int value, int numerator, int denominator) {
        return denominator > 0 ? MulDiv(value, numerator, denominator) : value;
    };
    if (PercentWidth) {
        ImageWidth = MulDiv(availWidth, SpecWidth, 100);
        ImageHeight = PercentHeight ? MulDiv(availHeight, SpecHeight, 100)
                      : height      ? SpecHeight
                                    : proportional(ImageWidth, OrigHeight, OrigWidth);
    } else if (PercentHeight) {
        ImageHeight = MulDiv(availHeight, SpecHeight, 100);
        ImageWidth = width ? SpecWidth : proportional(ImageHeight, OrigWidth, OrigHeight);
    } else {
        ImageWidth = width ? SpecWidth : height ? proportional(SpecHeight, OrigWidth, OrigHeight) : OrigWidth;
        ImageHeight = height ? SpecHeight : width ? proportional(SpecWidth, OrigHeight, OrigWidth) : OrigHeight;
        SizeKnown = true;
    }
    ImageWidth = std::clamp(ImageWidth, 0, kMaxExtent);
    ImageHeight = std::clamp(ImageHeight, 0, kMaxExtent);
    if (panel_ && ImageWidth > 0 && ImageHeight > 0)
        panel_->SetBounds(panel_->Left(), panel_->Top(), ImageWidth, ImageHeight);
}

void TPanelObj::Place(int x, int y) {
    ShowIt = true;
    if (!panel_) return;
    const RECT bounds = panel_->BoundsRect();
    if (bounds.left != x || bounds.top != y || bounds.right - bounds.left != ImageWidth ||
        bounds.bottom - bounds.top != ImageHeight)
        panel_->SetBounds(x, y, ImageWidth, ImageHeight);
    if (panel_->Visible() != panel_->ShowPanel) panel_->SetVisible(panel_->ShowPanel);
}

bool TPanelObj::ContainsPoint(int x, int y, int& ix, int& iy) const {
    ix = x - DrawXX;
    iy = y - DrawYY;
    return ShowIt && ix >= 0 && ix < ImageWidth && iy >= 0 && iy < ImageHeight;
}

void TPanelObj::PaintCopy(HDC dc, int x, int y) const {
    if (SourcePanel && !SourcePanel->ShowPanel) return;
    const RECT box{x, y, x + ImageWidth, y + ImageHeight};
    if (!PaintByApplication(dc, box)) PaintFrame(dc, box);
}

// The application paints the screen panel into a bitmap of the printed
// size, for which the window takes that size for a moment.
bool TPanelObj::PaintByApplication(HDC dc, const RECT& box) const {
    if (!SourcePanel || !hooks_->Print || ImageWidth <= 0 || ImageHeight <= 0) return false;
    TBitmap bitmap(ImageWidth, ImageHeight);
    const RECT saved = SourcePanel->BoundsRect();
    const auto restore = [&] {
        SourcePanel->SetBounds(saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top);
    };
    SourcePanel->SetBounds(saved.left, saved.top, ImageWidth, ImageHeight);
    bool painted = false;
    try {
        painted = hooks_->Print(*SourcePanel, bitmap);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    if (painted) DrawBitmapDIB(dc, box.left, box.top, ImageWidth, ImageHeight, bitmap);
    return painted;
}

// Without the application's picture: a box in the panel's colour with the
// alternative text inside.
void TPanelObj::PaintFrame(HDC dc, const RECT& box) const {
    TCanvas canvas(dc);
    canvas.Pen().Color = clBlack;
    canvas.Brush().Color = SourcePanel ? SourcePanel->Color() : clWhite;
    canvas.Rectangle(box);
    if (Alt.empty()) return;
    canvas.Font().SetName(L"Arial");
    canvas.Font().SetSize(8);
    canvas.Brush().Style = TBrushStyle::Clear;
    DrawWrappedText(canvas,
                    {box.left + kAltInset, box.top + kAltInset, box.right - kAltInset, box.bottom - kAltInset}, Alt);
}

void ClearShownPanels(const ThtDocument& document) {
    for (TPanelObj* panel : document.Panels) panel->ShowIt = false;
}

void HidePanelsNotShown(const ThtDocument& document) {
    for (TPanelObj* panel : document.Panels)
        if (!panel->ShowIt && panel->Panel() && panel->Panel()->Visible()) panel->Panel()->SetVisible(false);
}

}  // namespace kf
