// Tables in the flow: the grid of cells, column widths from what the cells
// measure, row heights, the cells' contents placed by their vertical
// alignment, and painting of cells with backgrounds and borders.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "engine/core/Text.h"
#include "html/DocumentTree.h"
#include "html/HtmlDevice.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPrintPage.h"
#include "html/StyleColors.h"
#include "html/StyleValues.h"
#include "html/TableGrid.h"

namespace kf {

namespace {

int IntAttribute(const TAttributeList& attributes, Symbol symbol, int fallback) {
    const TAttribute* a = attributes.Find(symbol);
    return a ? a->IntValue : fallback;
}

TColor ColorAttribute(const TAttributeList& attributes, Symbol symbol) {
    TColor color = clNone;
    const TAttribute* a = attributes.Find(symbol);
    if (a && ParseColor(a->Text, false, color)) return color;
    return clNone;
}

TWidthSpec WidthAttribute(const TAttributeList& attributes, Symbol symbol) {
    const TAttribute* a = attributes.Find(symbol);
    return a && a->IntValue >= 0 ? ConvertWidthSpec(a->IntValue, a->Text) : TWidthSpec{};
}

// A row's HEIGHT is held to 100 whatever its unit.
TWidthSpec RowHeightAttribute(const TAttributeList& attributes) {
    const TAttribute* a = attributes.Find(Symbol::HeightSy);
    return a && a->IntValue >= 0 ? ConvertWidthSpec(std::min(a->IntValue, 100), a->Text) : TWidthSpec{};
}

// A row's height applies to its cells: over those of another kind that
// ranks below it (absolute over percent over relative over none), and over
// a smaller one of its own kind.
TWidthSpec RowHeightOverCell(TWidthSpec row, TWidthSpec cell) {
    using enum TWidthType;
    if (row.Kind == wtNone) return cell;
    if (cell.Kind == row.Kind) return cell.Value >= row.Value ? cell : row;
    const auto rank = [](TWidthType kind) { return kind == wtAbsolute ? 3 : kind == wtPercent ? 2 : kind == wtRelative ? 1 : 0; };
    return rank(cell.Kind) > rank(row.Kind) ? cell : row;
}

}  // namespace

namespace {

// A table's height may ask for more than the block around it, as far as
// this many percent.
constexpr double kMostTablePercent = 10000;

// A CSS size in pixels or tenths of a percent (at most Most); none when it
// is unset or unreadable.
std::optional<TWidthSpec> CssSizeSpec(const TProperties& style, TPropIndex css, double most = 100) {
    if (const TPropValue& value = style.Props[css]; value.IsText() && !IsUnsetVariant(value)) {
        double number = 0;
        std::wstring unit;
        if (SplitNumberUnit(value.Text(), number, unit) && unit == L"%" && number >= 0)
            return TWidthSpec{static_cast<int>(std::min(number, most)) * 10, TWidthType::wtPercent};
        if (const int pixels = ParseLength(value.Text(), false, 0, style.EmSize, style.ExSize, -1); pixels >= 0)
            return TWidthSpec{pixels, TWidthType::wtAbsolute};
    }
    return std::nullopt;
}

}  // namespace

TWidthSpec StyleSizeSpec(const TProperties& style, TPropIndex css, const TAttributeList& attributes, Symbol symbol) {
    return CssSizeSpec(style, css).value_or(WidthAttribute(attributes, symbol));
}

namespace {

TWidthSpec CellSizeSpec(const TCellObj& cell, TPropIndex css, Symbol symbol) {
    return StyleSizeSpec(*cell.Style, css, cell.Attributes, symbol);
}

int Sum(const std::vector<int>& values, int first, int count) {
    const int last = std::min(first + count, static_cast<int>(values.size()));
    return first < last ? std::accumulate(values.begin() + first, values.begin() + last, 0) : 0;
}

}  // namespace

int TCellObj::HzSpace() const {
    return Box[piPaddingLeft] + Box[piPaddingRight] + Box[piBorderLeftWidth] + Box[piBorderRightWidth];
}

int TCellObj::VrSpace() const {
    return Box[piPaddingTop] + Box[piPaddingBottom] + Box[piBorderTopWidth] + Box[piBorderBottomWidth];
}

void THtmlTable::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    BorderWidth = BorderAttribute().value_or(0);
    // A CSS border style on the table is drawn by its block, at BORDER's width.
    FrameWidth = Style && Style->AnyVisibleBorder() ? 0 : BorderWidth;
    CellSpacing = std::clamp(IntAttribute(Attributes, Symbol::CellspacingSy, 2), -1, 40);
    CellPadding = std::clamp(IntAttribute(Attributes, Symbol::CellpaddingSy, 1), 0, 50);
    // Collapsed borders: neighbouring cells overlap by their one-pixel frames.
    if (Style && Style->CollapsesBorders()) CellSpacing = -1;
    BorderColor = ColorAttribute(Attributes, Symbol::BordercolorSy);
    if (const TColor light = ColorAttribute(Attributes, Symbol::BordercolorlightSy); light != clNone)
        BorderColorLight = light;
    if (const TColor dark = ColorAttribute(Attributes, Symbol::BordercolordarkSy); dark != clNone)
        BorderColorDark = dark;
    TGridRows grid(Rows.size());
    for (size_t r = 0; r < Rows.size(); ++r)
        for (size_t i = 0; i < Rows[r]->Cells.size(); ++i)
            grid[r].push_back({Rows[r]->Cells[i]->ColSpan, Rows[r]->Cells[i]->RowSpan, static_cast<int>(i)});
    NumCols = NormaliseGrid(grid);
    for (const auto& row : Rows) {
        if (row->Style) row->Style->ReadPageBreaks(row->BreakBefore, row->BreakAfter, row->KeepIntact);
        for (const auto& cell : row->Cells) {
            bool before = false, after = false, keep = false;
            cell->Style->ReadPageBreaks(before, after, keep);
            row->BreakBefore |= before, row->BreakAfter |= after, row->KeepIntact |= keep;
        }
    }
    for (size_t r = 0; r < grid.size(); ++r) {
        for (size_t c = 0; c < grid[r].size(); ++c) {
            if (grid[r][c].Placeholder()) continue;
            TCellObj& cell = *Rows[r]->Cells[static_cast<size_t>(grid[r][c].Source)];
            cell.Column = static_cast<int>(c);
            cell.Row = static_cast<int>(r);
            cell.ColSpan = grid[r][c].ColSpan;
            cell.RowSpan = grid[r][c].RowSpan;
            InitializeCell(cell, *Rows[r]);
        }
    }
}

std::optional<int> THtmlTable::BorderAttribute() const {
    const TAttribute* border = Attributes.Find(Symbol::BorderSy);
    if (!border || (Style && Style->AnyBorderWidth())) return std::nullopt;
    return std::clamp(border->Text.empty() ? 1 : border->IntValue, 0, 100);
}

TColor THtmlTable::FrameShade(const ThtPainter& painter, TColor color) const {
    if (painter.Print && painter.Print->MonochromeBlack && painter.Dc && GetDeviceCaps(painter.Dc, BITSPIXEL) == 1 &&
        GetDeviceCaps(painter.Dc, PLANES) == 1)
        return clBlack;
    if (color != kButtonHighlight) return color;
    const bool whitePage = Document && ColorToRGB(Document->Background) == 0xFFFFFF;
    return painter.Print || whitePage ? clSilver : color;
}

// A table border gives every cell a 1-pixel frame; otherwise the cell's own
// CSS borders count. CSS paddings replace the table's.
void THtmlTable::InitializeCell(TCellObj& cell, const TCellList& row) {
    TProperties& style = *cell.Style;
    if (!style.CachedFont) style.MakeFont();
    TVMarginArray vm;
    style.CopyBoxValues(vm, false);
    int autoCount = 0;
    ConvertBoxValues(vm, 100, 0, style.EmSize, style.ExSize, 0, autoCount, cell.Box);
    TMarginArray& box = cell.Box;
    for (int side = 0; side < 4; ++side) {
        // A padding in percent has no width to be a share of: the table's applies.
        int& padding = box[piPaddingTop + side];
        const TPropValue& given = vm[piPaddingTop + side];
        if (!given.IsPresent() || IsUnsetVariant(given) || padding < 0 ||
            (given.IsText() && given.Text().find(L'%') != std::wstring::npos))
            padding = CellPadding;
        if (BorderWidth > 0 && box[piBorderTopStyle + side] == bdsNone) {
            box[piBorderTopWidth + side] = 1;
            box[piBorderTopStyle + side] = BorderColor == clNone ? bdsInset : bdsSolid;
            box[piBorderTopColor + side] = BorderColor == clNone ? clSilver : BorderColor;
        }
        if (box[piBorderTopColor + side] == clNone) box[piBorderTopColor + side] = clSilver;
    }
    cell.ShowEmptyCells = style.ShowsEmptyCells();
    cell.SpecHt = RowHeightOverCell(RowHeightAttribute(row.Attributes), CellSizeSpec(cell, piHeight, Symbol::HeightSy));
    cell.Background = ColorAttribute(cell.Attributes, Symbol::BgcolorSy);
    if (cell.Background == clNone) cell.Background = ColorAttribute(row.Attributes, Symbol::BgcolorSy);
    if (cell.Background == clNone) cell.Background = style.ReadBackgroundColor();
    cell.BgImage = LoadBoxBackground(Document, style, {&cell.Attributes, &row.Attributes}, cell.BgPlacement);
}

TTableColumns THtmlTable::Columns(IHtmlDevice& device) const {
    std::vector<TWidthSpec> colSpecs(static_cast<size_t>(NumCols));
    for (size_t i = 0; i < colSpecs.size() && i < ColSpecs.size(); ++i) colSpecs[i] = ColSpecs[i].Width;
    std::vector<std::vector<TCellWidths>> rows;
    for (const auto& row : Rows) {
        auto& widths = rows.emplace_back();
        for (const auto& cell : row->Cells) {
            TCellWidths w;
            w.Column = cell->Column;
            w.ColSpan = cell->ColSpan;
            cell->Cell->MeasureWidths(device, w.MinWidth, w.MaxWidth);
            w.Spec = CellSizeSpec(*cell, piWidth, Symbol::WidthSy);
            w.HorzExtra = cell->HzSpace();
            widths.push_back(w);
        }
    }
    return GetMinMaxWidths(NumCols, colSpecs, rows, CellSpacing);
}

// Measured once per arrangement: the content does not change within one.
void THtmlTable::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    const int count = Document ? Document->ArrangeCount : 0;
    if (count != measuredFor_ || count == 0) {
        measuredFor_ = count;
        const TTableColumns columns = Columns(device);
        ColumnPercents = Sum(columns.Percents, 0, NumCols);
        const int frame = CellSpacing + 2 * FrameWidth;
        measured_ = {Sum(columns.MinWidths, 0, NumCols) + frame, Sum(columns.MaxWidths, 0, NumCols) + frame};
    }
    minWidth = measured_.first;
    maxWidth = measured_.second;
}

int THtmlTable::Arrange(IHtmlDevice& device, const ThtPlace& place, TIndentManager&, int& maxWidth,
                        int& caret) {
    ArrangeX = TableX = place.X;
    FirstCaret = caret;
    // A table laid out again at the same size in the same arrangement (its
    // container measured it first) keeps its widths and heights: nested
    // tables would otherwise double the work at every level.
    const TSizeKey key{Document ? Document->ArrangeCount : 0, place.AvailWidth, place.AvailHeight};
    if (key != sizedFor_) {
        sizedFor_ = key;
        TableWidth = place.AvailWidth;
        const TTableColumns columns = Columns(device);
        ColWidths = FindColumnWidths(columns, TableWidth - 2 * FrameWidth - CellSpacing, SpecifiedWidth > 0);
        // The block's height (its CSS height, else HEIGHT) is the table's.
        RowHeights = RowHeightsFor(device, std::max(0, place.AvailHeight - 2 * FrameWidth - CellSpacing));
    }
    PlaceCells(device, place, caret);
    CharCount = caret - FirstCaret;
    BoxHeight = Sum(RowHeights, 0, static_cast<int>(RowHeights.size())) + CellSpacing + 2 * FrameWidth;
    AnchorY = ContentTop = PaintTop = place.Y;
    ContentBottom = PaintBottom = place.Y + BoxHeight;
    PaintHeight = BoxHeight;
    maxWidth = TableWidth;
    return BoxHeight;
}

// Each cell's content is laid out at its width to learn its height; the
// rows then share the height as their cells need.
// A cell's height in percent is of the table's height less the spacing
// between the rows; the cell of a table of one row that asks for no height
// has the table's height for its content.
std::vector<int> THtmlTable::RowHeightsFor(IHtmlDevice& device, int availHeight) {
    const int rowCount = static_cast<int>(Rows.size());
    const int contentHeight = std::max(0, availHeight - rowCount * CellSpacing);
    std::vector<std::vector<TRowHeightNeed>> needs;
    for (const auto& row : Rows) {
        for (const auto& cell : row->Cells) {
            const TWidthSpec spec = cell->SpecHt;
            int asked = spec.Kind == TWidthType::wtAbsolute ? spec.Value
                        : spec.Kind == TWidthType::wtPercent
                            ? static_cast<int>(std::nearbyint(static_cast<double>(contentHeight) * spec.Value / 1000))
                            : 0;
            if (asked == 0 && rowCount == 1) asked = contentHeight;
            cell->Wd = Sum(ColWidths, cell->Column, cell->ColSpan);
            const int width = std::max(0, cell->Wd - cell->HzSpace() - CellSpacing);
            int maxWidth = 0, caret = 0;
            cell->ContentHt = cell->Cell->ArrangeCell(device, 0, 0, width, std::max(0, asked - cell->VrSpace()),
                                                      maxWidth, caret);
            const size_t span = static_cast<size_t>(std::max(cell->RowSpan, 1));
            if (needs.size() < span) needs.resize(span, std::vector<TRowHeightNeed>(static_cast<size_t>(rowCount)));
            TRowHeightNeed& need = needs[span - 1][static_cast<size_t>(cell->Row)];
            need.MinHeight = std::max(need.MinHeight, cell->ContentHt + cell->VrSpace() + CellSpacing);
            if (spec.Kind == TWidthType::wtAbsolute) need.MinHeight = std::max(need.MinHeight, asked + CellSpacing);
            if (spec.Kind == TWidthType::wtPercent) need.DesiredHeight = std::max(need.DesiredHeight, asked + CellSpacing);
            need.HasSpec = need.HasSpec || spec.Kind == TWidthType::wtAbsolute || spec.Kind == TWidthType::wtPercent;
            need.DesiredHeight = std::max(need.DesiredHeight, need.MinHeight);
        }
    }
    return FindRowHeights(rowCount, availHeight, CellSpacing, needs);
}

void THtmlTable::PlaceCells(IHtmlDevice& device, const ThtPlace& place, int& caret) {
    rowTops_.assign(Rows.size(), 0);
    int top = place.Y + FrameWidth;
    for (size_t r = 0; r < Rows.size(); ++r) {
        rowTops_[r] = top;
        top += r < RowHeights.size() ? RowHeights[r] : 0;
    }
    for (const auto& row : Rows) {
        for (const auto& cell : row->Cells) {
            TCellObj& c = *cell;
            c.Ht = Sum(RowHeights, c.Row, c.RowSpan);
            const int free = c.Ht - c.ContentHt - c.VrSpace() - CellSpacing;
            c.VSize = c.VAlign == kAlignTop ? 0 : c.VAlign == kAlignMiddle ? free / 2 : free;
            c.VSize = std::max(c.VSize, 0);
            c.ContentX = TableX + FrameWidth + Sum(ColWidths, 0, c.Column) + CellSpacing + c.Box[piPaddingLeft] +
                         c.Box[piBorderLeftWidth];
            const int contentY =
                rowTops_[static_cast<size_t>(c.Row)] + CellSpacing + c.Box[piPaddingTop] + c.Box[piBorderTopWidth] + c.VSize;
            const int width = std::max(0, c.Wd - c.HzSpace() - CellSpacing);
            int maxWidth = 0;
            c.Cell->ArrangeCell(device, c.ContentX, contentY, width, c.Ht - c.VrSpace() - CellSpacing, maxWidth, caret,
                                place.Container);
        }
    }
}

int THtmlTable::Paint(ThtPainter& painter, TIndentManager&, int x, int, int) {
    const int dx = x - TableX;
    TPrintPage* page = painter.Print;
    if (page) ++page->TableNestLevel;
    if (painter.Dc && FrameWidth > 0) PaintFrame(painter, dx);
    const bool parts = page && page->TableNestLevel == 1 && PaintTop < page->PageBottom &&
                       (!page->PrintingTable || page->PrintingTable == &PrintParts) && MeasurePrintParts();
    if (parts) PaintPrinted(painter, dx);
    else PaintRows(painter, 0, static_cast<int>(Rows.size()), dx);
    if (page) --page->TableNestLevel;
    return PaintTop + BoxHeight;
}

// BORDERCOLOR draws the frame solid; without it the frame is lit on the top
// and left and shaded on the right and bottom.
void THtmlTable::PaintFrame(ThtPainter& painter, int dx) {
    const RECT outer{TableX + dx, PaintTop - painter.ScrollTop, TableX + dx + TableWidth,
                     PaintTop + BoxHeight - painter.ScrollTop};
    const RECT inner{outer.left + FrameWidth, outer.top + FrameWidth, outer.right - FrameWidth,
                     outer.bottom - FrameWidth};
    const TColor light = FrameShade(painter, BorderColor != clNone ? BorderColor : BorderColorLight);
    const TColor dark = FrameShade(painter, BorderColor != clNone ? BorderColor : BorderColorDark);
    DrawBorder(painter.Dc, outer, inner, {light, light, dark, dark}, {bdsSolid, bdsSolid, bdsSolid, bdsSolid}, clNone);
}

void THtmlTable::PaintRows(ThtPainter& painter, int first, int last, int dx) {
    last = std::min(last, static_cast<int>(std::min(Rows.size(), rowTops_.size())));
    for (int r = std::max(first, 0); r < last; ++r) {
        const auto& cells = Rows[static_cast<size_t>(r)]->Cells;
        if (painter.Print) {
            int spanHeight = 0;
            for (const auto& cell : cells) spanHeight = std::max(spanHeight, cell->Ht);
            const int top = rowTops_[static_cast<size_t>(r)];
            if (RowWaitsForNextPage(*painter.Print, *Rows[static_cast<size_t>(r)], top, RowHeights[static_cast<size_t>(r)],
                                    spanHeight) ||
                !PrintedRowShows(*painter.Print, top, spanHeight))
                continue;
        }
        for (const auto& cell : cells) PaintCellBox(painter, *cell, dx);
    }
}

// A row's page breaks on paper: one before it, or one to keep it whole,
// ends the page above it (true: the row waits for the next page); one
// after it ends the page below it.
bool THtmlTable::RowWaitsForNextPage(TPrintPage& page, const TCellList& row, int y, int height, int spanHeight) const {
    const auto moveEnd = [&](int to) {
        if (to < page.PageBottom) page.PageBottom = to, page.PageShortened = true;
        return true;
    };
    const bool belowPageTop = page.Clip.top < y - page.ScrollTop;
    const int half = CellSpacing / 2;
    if (row.BreakBefore) {
        if (belowPageTop) return moveEnd(y + half);
    } else if (row.KeepIntact) {
        if (belowPageTop && page.PageBottom < y + spanHeight && spanHeight < page.PageHeight) return moveEnd(y);
        if (belowPageTop && page.PageBottom < y + height && height < page.PageHeight) return moveEnd(y + half);
    } else if (row.BreakAfter) {
        if (page.Clip.top + page.ScrollTop < y + height && y + height + half < page.PageBottom)
            page.PageBottom = y + height + half, page.PageShortened = true;
    }
    return false;
}

void THtmlTable::PaintCellBox(ThtPainter& painter, const TCellObj& cell, int dx) {
    if (static_cast<size_t>(cell.Row) >= rowTops_.size()) return;  // not laid out
    const int top = rowTops_[static_cast<size_t>(cell.Row)] - painter.ScrollTop;
    if (top > painter.Clip.bottom || top + cell.Ht < painter.Clip.top) return;
    const TMarginArray& b = cell.Box;
    const int left = cell.ContentX - b[piPaddingLeft] - b[piBorderLeftWidth] - CellSpacing + dx;
    const RECT outer{left + CellSpacing, top + CellSpacing, left + cell.Wd, top + cell.Ht};
    const RECT inner{outer.left + b[piBorderLeftWidth], outer.top + b[piBorderTopWidth],
                     outer.right - b[piBorderRightWidth], outer.bottom - b[piBorderBottomWidth]};
    const bool colorPrints = !painter.Print || painter.Print->TableBackgrounds;
    if (painter.Dc && cell.Background != clNone && colorPrints)
        FillSolidRect(painter.Dc, inner, ThemedColor(cell.Background));
    PaintBoxPicture(painter, cell.BgImage.get(), cell.BgPlacement, inner, painter.Clip);
    {
        std::optional<TClipToRect> clip;
        if (painter.Dc) clip.emplace(painter.Dc, outer, painter.Print != nullptr);
        cell.Cell->PaintOwnCell(painter, cell.ContentX + dx);
    }
    // An empty cell has no frame unless its style shows empty cells.
    if (!painter.Dc || EqualRect(&outer, &inner) || (cell.Cell->Sections().empty() && !cell.ShowEmptyCells)) return;
    const TBorderColors colors{b[piBorderLeftColor], b[piBorderTopColor], b[piBorderRightColor], b[piBorderBottomColor]};
    const TBorderStyles styles{b[piBorderLeftStyle], b[piBorderTopStyle], b[piBorderRightStyle], b[piBorderBottomStyle]};
    DrawBorder(painter.Dc, outer, inner, colors, styles, cell.Background);
}

bool THtmlTable::CellContains(const TCellObj& cell, int x, int y) const {
    if (static_cast<size_t>(cell.Row) >= rowTops_.size()) return false;  // not laid out
    const int left = cell.ContentX - cell.Box[piPaddingLeft] - cell.Box[piBorderLeftWidth];
    const int top = rowTops_[static_cast<size_t>(cell.Row)];
    return x >= left && x < left - CellSpacing + cell.Wd && y >= top + CellSpacing && y < top + cell.Ht;
}

// The content's links come first; the cell's own link and title fill in.
bool THtmlTable::LinkAtPoint(IHtmlDevice& device, int x, int y, ThtLinkHit& hit) {
    for (const auto& row : Rows) {
        for (const auto& cell : row->Cells) {
            if (!CellContains(*cell, x, y)) continue;
            if (cell->Cell->LinkAtPoint(device, x, y, hit) && (hit.Link || hit.FormControl)) return true;
            if (hit.Title.empty()) hit.Title = cell->Title;
            if (!hit.Link && !hit.FormControl) hit.Link = cell->Link;
            return hit.Link || !hit.Title.empty();
        }
    }
    return false;
}

void THtmlTable::RegisterPositions(std::vector<TSectionBase*>& list) {
    list.push_back(this);
}

// ---- the table's block

namespace {

// HSPACE or VSPACE of a floated table: its size, at most Limit.
int SpaceAttribute(const TAttributeList& attributes, Symbol symbol, int limit) {
    const TAttribute* attribute = attributes.Find(symbol);
    return attribute ? std::abs(std::clamp(attribute->IntValue, -limit, limit)) : 0;
}

// The free space of a box narrower than its room goes to its left margin:
// half of it to centre (Justify 2), all of it to align right (3).
void JustifyBox(TMarginArray& m, int justify, int freeSpace) {
    if (freeSpace > 0 && justify != 0) m[piMarginLeft] += justify == 2 ? freeSpace / 2 : freeSpace;
}

int BorderPaddingWidth(const TMarginArray& m) {
    return m[piPaddingLeft] + m[piPaddingRight] + m[piBorderLeftWidth] + m[piBorderRightWidth];
}

// Auto margins centre a box (both) or push it right (the left one), as
// Justify does; they count 0 themselves. ALIGN's Justify places the box
// only where both its margins are 0: a margin the page sets keeps the box
// where that margin puts it.
int MarginJustify(TMarginArray& m, int justify) {
    const bool leftAuto = m[piMarginLeft] == AutoValue, rightAuto = m[piMarginRight] == AutoValue;
    for (int side : {piMarginLeft, piMarginRight})
        if (m[side] == AutoValue) m[side] = 0;
    if (leftAuto) return rightAuto ? 2 : 3;
    return m[piMarginLeft] == 0 && m[piMarginRight] == 0 ? justify : 0;
}

int BorderPaddingHeight(const TMarginArray& m) {
    return m[piPaddingTop] + m[piPaddingBottom] + m[piBorderTopWidth] + m[piBorderBottomWidth];
}

// What a table asks for of a size: its CSS size, else the attribute's,
// where a percentage above 100 asks for nothing.
// A width above 100% is none; a height above it is taller than its room.
TWidthSpec TableSizeSpec(const TTableBlock& block, TPropIndex css, Symbol symbol) {
    const bool height = css == piHeight;
    if (block.Style)
        if (const std::optional<TWidthSpec> spec = CssSizeSpec(*block.Style, css, height ? kMostTablePercent : 100))
            return *spec;
    const TAttribute* a = block.Attributes.Find(symbol);
    if (a && a->Text.find(L'%') != std::wstring::npos && a->IntValue > 100)
        return height ? TWidthSpec{static_cast<int>(std::min<double>(a->IntValue, kMostTablePercent)) * 10,
                                   TWidthType::wtPercent}
                      : TWidthSpec{};
    return WidthAttribute(block.Attributes, symbol);
}

}  // namespace

void TTableBlock::PrepareLayout() {
    TBlock::PrepareLayout();
    if (!InCaptionBlock) return;
    FloatKind = 0;
    Positioning = posStatic;
    ZIndex = 0;
}

// The table's width is found from what it asks for (AskedSpec), not as a
// block's from its CSS width. Its height, as its width, is its border box:
// its CSS height, else HEIGHT, a percentage of the room's height (in a
// caption block, of the caption block's room).
void TTableBlock::ConvertMargins(int baseWidth, int baseHeight, int& autoCount) {
    TBlock::ConvertMargins(baseWidth, baseHeight, autoCount);
    TMarginArray& m = MargArray;
    m[piWidth] = AutoValue;
    if (InCaptionBlock)
        for (int side : {piMarginTop, piMarginRight, piMarginBottom, piMarginLeft}) m[side] = 0;
    const TWidthSpec height = TableSizeSpec(*this, piHeight, Symbol::HeightSy);
    const int box = height.Kind == TWidthType::wtAbsolute ? height.Value
                    : height.Kind == TWidthType::wtPercent
                        ? MulDiv(InCaptionBlock ? heightInCaption_ : baseHeight, height.Value, 1000)
                        : 0;
    m[piHeight] = std::max(0, box - BorderPaddingHeight(m));
}

TWidthSpec TTableBlock::AskedSpec() const {
    const TWidthSpec spec = TableSizeSpec(*this, piWidth, Symbol::WidthSy);
    return spec.Value > 0 && spec.Kind != TWidthType::wtRelative ? spec : TWidthSpec{};
}

// A width in pixels is what the table needs at least and wants at most, so
// that a caption block around it, or a cell, makes room for all of it; a
// table whose content needs more needs its minimum.
void TTableBlock::MeasureWidths(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    TBlock::MeasureWidths(device, minWidth, maxWidth);
    const TWidthSpec spec = AskedSpec();
    if (spec.Kind == TWidthType::wtAbsolute)
        minWidth = maxWidth = std::max(minWidth, spec.Value + LeftSide() + RightSide() - BorderPaddingWidth(MargArray));
}

int TTableBlock::ContentWidth(IHtmlDevice& device, int room, std::optional<int> asked) {
    int mn = 0, mx = 0;
    Table->MeasureWidths(device, mn, mx);
    Table->SpecifiedWidth = asked.value_or(0);
    if (asked) return std::max(*asked, mn);
    // Columns that ask for percentages take that share of the room at
    // least, and the columns fill the width so found, not only their maxima.
    const int percents = std::min(Table->ColumnPercents, 1000);
    const int share = percents > 0 ? MulDiv(room, percents, 1000) : 0;
    const int width = std::max(mn, std::min(std::max(mx, share), room));
    if (share > mx) Table->SpecifiedWidth = width;
    return width;
}

namespace {

// The content width a table asks for: its pixels less the table's borders
// and paddings, or its percentage (in tenths) as PercentWidth turns it into
// pixels; none when it asks for nothing.
template <class F>
std::optional<int> AskedWidth(const TTableBlock& block, F percentWidth) {
    const TWidthSpec spec = block.AskedSpec();
    if (spec.Kind == TWidthType::wtAbsolute) return spec.Value - BorderPaddingWidth(block.MargArray);
    if (spec.Kind == TWidthType::wtPercent) return percentWidth(spec.Value);
    return std::nullopt;
}

}  // namespace

int TTableBlock::FindWidth(IHtmlDevice& device, int availWidth, int, int) {
    TMarginArray& m = MargArray;
    const int justify = MarginJustify(m, TableJustify);
    if (Floated()) {
        const int hSpace = SpaceAttribute(Attributes, Symbol::HspaceSy, 40);
        const int vSpace = SpaceAttribute(Attributes, Symbol::VspaceSy, 200);
        for (int side : {piMarginLeft, piMarginRight})
            if (m[side] == 0) m[side] = hSpace;
        for (int side : {piMarginTop, piMarginBottom})
            if (m[side] == 0) m[side] = vSpace;
    }
    // BGCOLOR fills in where the style gives no background colour.
    if (m[piBackgroundColor] == clNone) m[piBackgroundColor] = ColorAttribute(Attributes, Symbol::BgcolorSy);
    const int mbp = LeftSide() + RightSide();
    // In a caption block the width was found for the block's room, which
    // the table's own would only be a part of.
    const int width = InCaptionBlock ? widthInCaption_
                                     : ContentWidth(device, availWidth - mbp, AskedWidth(*this, [&](int percent) {
                                           return MulDiv(availWidth, percent, 1000) - mbp;
                                       }));
    if (!Floated()) JustifyBox(m, justify, availWidth - width - mbp);
    return width;
}

// A percentage is of the caption block's room, the table's borders and
// paddings within it and its margins, the block's, outside.
int TTableBlock::WidthInCaption(IHtmlDevice& device, int availWidth, int availHeight, int outer) {
    heightInCaption_ = availHeight;
    int autoCount = 0;
    ConvertMargins(availWidth, 0, autoCount);
    const int bp = BorderPaddingWidth(MargArray), room = availWidth - outer;
    widthInCaption_ = ContentWidth(device, room - bp, AskedWidth(*this, [&](int percent) {
                                       return std::min(MulDiv(availWidth, percent, 1000), room) - bp;
                                   }));
    return widthInCaption_ + bp;
}

int TTableBlock::DefaultBorderWidth() const {
    const int border = Table ? Table->BorderAttribute().value_or(0) : 0;
    return border > 0 ? border : 3;
}

void TTableBlock::PaintBorder(ThtPainter& painter, const RECT& outer, const RECT& inner) {
    if (!painter.Dc || !HasBorderStyle || EqualRect(&outer, &inner)) return;
    const TMarginArray& m = MargArray;
    TBorderColors colors{m[piBorderLeftColor], m[piBorderTopColor], m[piBorderRightColor], m[piBorderBottomColor]};
    TBorderStyles styles{m[piBorderLeftStyle], m[piBorderTopStyle], m[piBorderRightStyle], m[piBorderBottomStyle]};
    for (size_t side = 0; side < 4; ++side) {
        if (colors[side] == clNone && Table) {
            const bool leftTop = side < 2;
            if (styles[side] == bdsInset || styles[side] == bdsOutset) {
                const bool lit = (styles[side] == bdsOutset) == leftTop;
                colors[side] = lit ? Table->BorderColorLight : Table->BorderColorDark;
                styles[side] = bdsSolid;
            } else {
                colors[side] = Table->BorderColor != clNone ? Table->BorderColor : clSilver;
            }
        }
        if (Table) colors[side] = Table->FrameShade(painter, colors[side]);
    }
    DrawBorder(painter.Dc, outer, inner, colors, styles, m[piBackgroundColor]);
}

void TTableAndCaptionBlock::SetCaption(TBlock& caption, TTableBlock& table) {
    CaptionBlock = &caption;
    TableBlock = &table;
    CaptionJustify = table.TableJustify;
    FloatKind = table.FloatKind;
    table.TableJustify = 2;
    table.FloatKind = 0;
    table.InCaptionBlock = true;
}

// The block draws nothing of its own: what its style would draw is the table's.
void TTableAndCaptionBlock::PrepareLayout() {
    TBlock::PrepareLayout();
    HasBorderStyle = false;
    BgImage.reset();
}

void TTableAndCaptionBlock::ConvertMargins(int baseWidth, int baseHeight, int& autoCount) {
    TBlock::ConvertMargins(baseWidth, baseHeight, autoCount);
    TMarginArray& m = MargArray;
    for (int i = piPaddingTop; i <= piBorderLeftWidth; ++i) m[i] = 0;
    for (int i = piBorderTopStyle; i <= piBorderLeftStyle; ++i) m[i] = bdsNone;
    for (int i : {piMinHeight, piMinWidth, piMaxHeight, piMaxWidth, piHeight}) m[i] = 0;
    m[piWidth] = AutoValue;
    m[piBackgroundColor] = clNone;
}

void TTableAndCaptionBlock::MeasureContent(IHtmlDevice& device, int& minWidth, int& maxWidth) {
    int tableMin = 0, tableMax = 0, captionMin = 0, captionMax = 0;
    TableBlock->MeasureWidths(device, tableMin, tableMax);
    CaptionBlock->MeasureWidths(device, captionMin, captionMax);
    minWidth = std::max(tableMin, captionMin);
    maxWidth = std::max(tableMax, captionMin);
}

// As wide as the table, or as the caption needs when that is wider.
int TTableAndCaptionBlock::FindWidth(IHtmlDevice& device, int availWidth, int availHeight, int) {
    TMarginArray& m = MargArray;
    const int justify = MarginJustify(m, CaptionJustify);
    const int outer = LeftSide() + RightSide();
    int captionMin = 0, captionMax = 0;
    CaptionBlock->MeasureWidths(device, captionMin, captionMax);
    const int width = std::max(TableBlock->WidthInCaption(device, availWidth, availHeight, outer), captionMin);
    if (!Floated()) JustifyBox(m, justify, availWidth - width - outer);
    return width;
}

}  // namespace kf
