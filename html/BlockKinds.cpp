// The blocks with layout of their own: the body, which fills the page and
// gives the page its background; list items with their markers (a number,
// a drawn bullet or a picture); the rule's block; fieldsets with their
// legends on the top border.
#include <algorithm>

#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPaintDevice.h"
#include "html/SectionText.h"

namespace kf {

namespace {

constexpr const wchar_t* kRomanLower[] = {L"i",   L"ii",   L"iii", L"iv",  L"v",    L"vi",    L"vii",
                                          L"viii", L"ix",  L"x",   L"xi",  L"xii",  L"xiii",  L"xiv",
                                          L"xv",   L"xvi", L"xvii", L"xviii", L"xix", L"xx"};
constexpr TColor kFieldsetBorder = 0xB2ACA5;

// Restores the document's first-line target when a list item is done.
class TFirstLineTarget {
public:
    TFirstLineTarget(ThtDocument& document, int& target) : document_(document) {
        target = 0;
        document_.FirstLineYTarget = &target;
    }
    ~TFirstLineTarget() { document_.FirstLineYTarget = nullptr; }
    TFirstLineTarget(const TFirstLineTarget&) = delete;
    TFirstLineTarget& operator=(const TFirstLineTarget&) = delete;

private:
    ThtDocument& document_;
};

void SetIfUnset(TPropValue& value, TPropValue fallback) {
    if (!value.IsPresent() || IsUnsetVariant(value)) value = std::move(fallback);
}

}  // namespace

// ---- body

void TBodyBlock::PrepareLayout() {
    TBlock::PrepareLayout();
    Positioning = posStatic;
    const TColor background = Style->ReadBackgroundColor();
    if (background != clNone) Document->Background = background;
    Document->BackgroundImage = std::move(BgImage);
    Document->BackgroundPlacement = BgPlacement;
}

int TBodyBlock::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                        int& caret) {
    ArrangeX = place.X;
    PaintTop = place.Y;
    FirstCaret = caret;
    int autoCount = 0;
    ConvertMargins(place.AvailWidth, place.AvailHeight, autoCount);
    TMarginArray& m = MargArray;
    for (int side : {piMarginLeft, piMarginRight})
        if (m[side] == AutoValue) m[side] = 0;
    Indent = LeftSide();
    NewWidth = place.AvailWidth - Indent - RightSide();
    ContentTop = place.Y + m[piMarginTop];
    AnchorY = place.Y + m[piMarginTop] + m[piPaddingTop] + m[piBorderTopWidth];
    const void* owner = indent.CurrentOwner;
    indent.CurrentOwner = this;
    const int left = indent.PushLeftEdge(place.X + Indent, place.Y);
    const int right = indent.PushRightEdge(place.X + Indent + NewWidth, place.Y);
    ThtPlace content = place;
    content.X = place.X + Indent;
    content.Y = AnchorY;
    content.XRef = content.YRef = 0;
    content.AvailWidth = NewWidth;
    content.AvailHeight = place.AvailHeight - m[piMarginTop] - m[piMarginBottom];
    int contentMax = 0;
    BlockCell->ArrangeBlockCell(device, content, indent, contentMax, caret);
    indent.PopRightEdge(right);
    indent.PopLeftEdge(left);
    indent.CurrentOwner = owner;
    CharCount = caret - FirstCaret;
    const int bottom = std::max(BlockCell->ContentBottom, AnchorY);
    ContentBottom = bottom + m[piPaddingBottom] + m[piBorderBottomWidth] + m[piMarginBottom];
    PaintBottom = std::max(BlockCell->PaintBottom, bottom) + m[piPaddingBottom] + m[piBorderBottomWidth];
    // Every point of the page reaches the body's sections in hit tests.
    BlockCell->ContentTop = 0;
    BlockCell->ContentBottom = 999000;
    BoxHeight = PaintBottom + m[piMarginBottom] - place.Y;
    PaintHeight = std::max(indent.FloatsBottom() - place.Y, BoxHeight);
    maxWidth = std::max(place.AvailWidth, std::max(NewWidth, contentMax) + m[piMarginLeft] + m[piMarginRight]);
    if (PaintOrder.empty()) BuildPaintOrder();
    return BoxHeight;
}

// The viewer paints the page background; the body only its content.
void TBodyBlock::PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int) {
    for (TSectionBase* section : PaintOrder)
        if (MeetsClip(painter, *section)) section->Paint(painter, indent, x + Indent, xRef, 0);
}

// ---- list items

void TBlockLI::PrepareLayout() {
    const TListStyleKind given = Style->ReadListStyleType();
    const bool unordered = ListSymbol == Symbol::UlSy || ListSymbol == Symbol::DirSy || ListSymbol == Symbol::MenuSy;
    ListStyleType = given;
    if (ListSymbol == Symbol::OlSy) {
        ListType = 1;
        if (given == lbBlank)
            ListStyleType = TypeLetter == L'A' ? lbUpperAlpha : TypeLetter == L'I' ? lbUpperRoman
                            : TypeLetter == L'a' ? lbLowerAlpha : TypeLetter == L'i' ? lbLowerRoman : lbDecimal;
    } else if (unordered) {
        ListType = 2;
        if (Plain || Style->ReadDisplay() == pdInline) ListStyleType = lbNone;
        else if (given == lbBlank && TypeLetter != L'1')
            ListStyleType = TypeLetter == L's' ? lbSquare : TypeLetter == L'c' ? lbCircle : lbDisc;
        else if (given == lbBlank) ListStyleType = ListLevel % 3 == 1 ? lbDisc : ListLevel % 3 == 2 ? lbCircle : lbSquare;
    } else if (ListSymbol == Symbol::DlSy) {
        ListType = 3;
    } else {
        ListType = 4;
        if (given == lbBlank) ListStyleType = lbDisc;
    }
    TBlock::PrepareLayout();
    ListImage = TBackgroundImage::Load(Document->ImageHost, Style->ReadListStyleImage());
    const bool listed = ListType == 1 || ListType == 2;
    // The default indent is the list's: a padding the page gives the list
    // replaces it.
    const TBlock* list = OwnerCell ? OwnerCell->OwnerBlock : nullptr;
    const bool listPadded = listed && list && list->Style->IsSet[piPaddingLeft];
    SetIfUnset(MargArrayV[piPaddingLeft], ListType == 3 || (listed && Plain) || listPadded ? 0 : 40);
    const TPropValue& marginLeft = MargArrayV[piMarginLeft];
    if (ListType == 4 && (!marginLeft.IsPresent() || IsUnsetVariant(marginLeft) || marginLeft.AsInteger(-1) == 0))
        MargArrayV[piMarginLeft] = 16;
}

int TBlockLI::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                      int& caret) {
    TFirstLineTarget target(*Document, FirstLineY);
    return TBlock::Arrange(device, place, indent, maxWidth, caret);
}

std::wstring TBlockLI::MarkerText() const {
    const int n = ItemNumber;
    switch (ListStyleType) {
    case lbDecimal: return std::to_wstring(n) + L".";
    case lbLowerAlpha: return std::wstring(1, static_cast<wchar_t>(L'a' + std::min(n - 1, 25))) + L".";
    case lbUpperAlpha: return std::wstring(1, static_cast<wchar_t>(L'A' + std::min(n - 1, 25))) + L".";
    case lbLowerRoman: case lbUpperRoman: {
        if (n < 1) return std::to_wstring(n) + L".";  // no roman numeral for it
        std::wstring roman = kRomanLower[std::min(n, 20) - 1];
        if (ListStyleType == lbUpperRoman)
            std::transform(roman.begin(), roman.end(), roman.begin(), [](wchar_t c) { return c - L'a' + L'A'; });
        return roman + L".";
    }
    default: return L"";
    }
}

void TBlockLI::PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) {
    TBlock::PaintShown(painter, indent, x, xRef, yRef);
    if (FirstLineY <= 0) return;
    const int e = FirstLineY - painter.ScrollTop;
    if (e < painter.Clip.top - 50 || e > painter.Clip.bottom + 50) return;
    const int mx = x + Indent + (Positioning == posRelative ? LeftP : 0);
    if (ListImage) return ListImage->PaintAt(painter.Device, mx - 16, e - ListImage->Height());
    if (ListType == 3) return;
    const TMyFont& font = *Style->CachedFont;
    const std::wstring text = MarkerText();
    if (!text.empty()) {
        painter.Device.SelectFont(font);
        const ThtFontMetrics metrics = painter.Device.Metrics();
        ThtTextOut out;
        out.X = mx - painter.Device.TextWidth(text) - 10, out.Y = e - (metrics.Height - metrics.Descent);
        out.Text = text, out.Color = font.Color();
        painter.Device.PaintText(out);
        return;
    }
    if (!painter.Dc) return;
    const TColor color = ThemedColor(font.Color());
    switch (ListStyleType) {
    case lbCircle: {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ oldPen = SelectObject(painter.Dc, pen), oldBrush = SelectObject(painter.Dc, GetStockObject(NULL_BRUSH));
        Ellipse(painter.Dc, mx - 16, e - 7, mx - 9, e);
        SelectObject(painter.Dc, oldBrush);
        DeleteObject(SelectObject(painter.Dc, oldPen));
        break;
    }
    case lbDisc: {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HBRUSH brush = CreateSolidBrush(color);
        HGDIOBJ oldPen = SelectObject(painter.Dc, pen), oldBrush = SelectObject(painter.Dc, brush);
        Ellipse(painter.Dc, mx - 15, e - 6, mx - 10, e - 1);
        DeleteObject(SelectObject(painter.Dc, oldBrush));
        DeleteObject(SelectObject(painter.Dc, oldPen));
        break;
    }
    case lbSquare: FillSolidRect(painter.Dc, RECT{mx - 15, e - 6, mx - 10, e - 1}, color); break;
    default: break;
    }
}

// ---- the rule's block

int THRBlock::FindWidth(IHtmlDevice&, int availWidth, int, int) {
    TMarginArray& m = MargArray;
    for (int side : {piMarginLeft, piMarginRight})
        if (m[side] == AutoValue) m[side] = 0;
    const int available = availWidth - LeftSide() - RightSide();
    const int given = m[piWidth] == AutoValue ? 0 : m[piWidth];
    const int width = given < 1 ? std::max(available, 15) : std::min(given, available);
    const int free = available - width;
    const int align = Positioning == posAbsolute ? 1 : Align == L"left" ? 1 : Align == L"right" ? 3 : 2;
    if (align != 1 && free > 0) m[piMarginLeft] += align == 2 ? free / 2 : free;
    return width;
}

// ---- fieldsets

namespace {

// Where the legend's text starts, as its alignment placed its lines; Right
// when it has none.
int LegendTextLeft(const TCellBasic& legend, int right) {
    int left = right;
    for (const TSectionPtr& section : legend.Sections())
        if (auto* text = dynamic_cast<TSection*>(section.get()); text && text->CharCount)
            for (const LineRec& line : text->Lines().Lines)
                if (line.CharCount) left = std::min(left, line.PaintX);
    return left;
}

}  // namespace

void TFieldsetBlock::PrepareLayout() {
    TBlock::PrepareLayout();
    // Its frame, unless the page styles its borders. Border styles and
    // colours always have a value here (none, the text colour), so they are
    // set, not filled in.
    const bool framed = !Style->AnyBorderStyle();
    HasBorderStyle = HasBorderStyle || framed;
    for (int side = 0; side < 4; ++side) {
        if (framed) {
            MargArrayV[piBorderTopStyle + side] = static_cast<int32_t>(bdsSolid);
            MargArrayV[piBorderTopColor + side] = static_cast<int32_t>(kFieldsetBorder);
            SetIfUnset(MargArrayV[piBorderTopWidth + side], 1);
        }
        SetIfUnset(MargArrayV[piPaddingTop + side], 10);
    }
    marginTop_ = MargArray[piMarginTop];
    PrepareCellLayout(*LegendCell);
}

void TFieldsetBlock::MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    int legendMin = 0, legendMax = 0;
    LegendCell->MeasureWidths(device, legendMin, legendMax);
    TBlock::MeasureContent(device, minWidth, maxWidth);
    minWidth = std::max(minWidth, legendMin);
    maxWidth = std::max(maxWidth, legendMax);
}

// The legend stands below the top margin and the top border runs through
// its middle; the content starts its padding below the legend.
void TFieldsetBlock::ConvertMargins(int baseWidth, int baseHeight, int& autoCount) {
    TBlock::ConvertMargins(baseWidth, baseHeight, autoCount);
    TMarginArray& m = MargArray;
    m[piMarginTop] = marginTop_;
    const int height = LegendCell->ContentHeight;
    if (height <= 0) return;
    const int aboveBorder = std::max(0, (height - m[piBorderTopWidth]) / 2);
    m[piMarginTop] += aboveBorder;
    m[piPaddingTop] += std::max(0, height - aboveBorder - m[piBorderTopWidth]);
}

int TFieldsetBlock::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager& indent, int& maxWidth,
                            int& caret) {
    if (DisplayNone()) return TBlock::Arrange(device, place, indent, maxWidth, caret);
    int autoCount = 0;
    TBlock::ConvertMargins(place.AvailWidth, place.AvailHeight, autoCount);
    const int leftSpace = LeftSide(), width = place.AvailWidth - leftSpace - RightSide();
    const void* owner = indent.CurrentOwner;
    indent.CurrentOwner = this;
    const int left = indent.PushLeftEdge(place.X + leftSpace, place.Y);
    const int right = indent.PushRightEdge(place.X + leftSpace + width, place.Y);
    ThtPlace legend = place;
    legend.X = place.X + leftSpace;
    legend.Y = place.Y + std::max(0, indent.ClearDistance(place.Y, ClearKind)) + marginTop_;
    legend.AvailWidth = width;
    int legendMax = 0, legendCaret = caret;
    LegendCell->ArrangeBlockCell(device, legend, indent, legendMax, legendCaret);
    legendTextX_ = LegendTextLeft(*LegendCell, legend.X + width) - legend.X;
    indent.PopRightEdge(right);
    indent.PopLeftEdge(left);
    indent.CurrentOwner = owner;
    return TBlock::Arrange(device, place, indent, maxWidth, caret);
}

void TFieldsetBlock::PaintShown(ThtPainter& painter, TIndentManager& indent, int x, int xRef, int yRef) {
    TBlock::PaintShown(painter, indent, x, xRef, yRef);
    // The legend was laid out inside the frame, as the content was.
    LegendCell->PaintCell(painter, indent, x + Indent, xRef, yRef);
}

// The border leaves a gap behind the legend's text.
void TFieldsetBlock::PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner) {
    if (!painter.Dc) return;
    const int lx = outer.left + MargArray[piBorderLeftWidth] + MargArray[piPaddingLeft] + legendTextX_;
    const int top = LegendCell->StartY - painter.ScrollTop;
    const int saved = SaveDC(painter.Dc);
    ExcludeClipRect(painter.Dc, lx - 2, top, lx + LegendCell->TextWidth + 2, top + LegendCell->ContentHeight);
    TBlock::PaintBorder(painter, outer, inner);
    RestoreDC(painter.Dc, saved);
}

}  // namespace kf
