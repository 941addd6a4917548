// What the sections do while a document is printed: a page marker ends the
// page, a block keeps its page-break wishes, and an outermost table with a
// head or a foot repeats them on every page it crosses.
#include <algorithm>

#include "html/DocumentTree.h"
#include "html/HtmlPrintPage.h"
#include "html/RuleLayout.h"
#include "html/TablePrintParts.h"

namespace kf {

int TPage::Paint(ThtPainter& painter, TIndentManager&, int, int, int) {
    if (painter.Print) PageMarkerEndsPage(PaintTop, painter.ScrollTop, painter.Clip, painter.Print->PageBottom);
    return PaintTop + BoxHeight;
}

bool THtmlTable::MeasurePrintParts() {
    TPrintedTable& t = PrintParts;
    t.Y = PaintTop + FrameWidth;  // where the rows start
    t.BoxHeight = BoxHeight - 2 * FrameWidth;
    t.CellSpacing = CellSpacing;
    t.BorderTop = t.BorderBottom = FrameWidth;
    t.HeaderHeight = t.HeaderRowCount = t.FooterHeight = t.FootOffset = t.FirstBodyRowHeight = 0;
    t.FootStartRow = -1;
    t.RowCount = static_cast<int>(Rows.size());
    bool body = false;
    for (size_t r = 0; r < Rows.size() && r < RowHeights.size() && r < rowTops_.size(); ++r) {
        const int height = RowHeights[r];
        switch (Rows[r]->RowGroup) {
        case 0:
            ++t.HeaderRowCount;
            t.HeaderHeight += height;
            break;
        case 2:
            if (t.FootStartRow < 0) t.FootStartRow = static_cast<int>(r), t.FootOffset = rowTops_[r] - t.Y;
            t.FooterHeight += height;
            break;
        default:
            if (!body) t.FirstBodyRowHeight = height;
            body = true;
        }
    }
    return body && (t.HeaderHeight > 0 || t.FooterHeight > 0);
}

void THtmlTable::PaintPrinted(ThtPainter& painter, int dx) {
    PrintTableParts(PrintParts, *painter.Print,
                    [&](int first, int last, int, int&) { PaintRows(painter, first, last, dx); });
}

TBlockBreak PrintBreakOf(TBlock& block) {
    TBlockBreak b;
    if (block.Style) block.Style->ReadPageBreaks(b.Before, b.After, b.KeepIntact);
    b.Top = block.PaintTop;
    b.MarginTop = block.MargArray[piMarginTop];
    b.PaintHeight = block.PaintHeight;
    b.Bottom = block.PaintTop + block.BoxHeight;
    if (auto* tableBlock = dynamic_cast<TTableBlock*>(&block); tableBlock && tableBlock->Table) {
        THtmlTable& table = *tableBlock->Table;
        b.Table = true;
        b.TableHeadOrFoot = table.MeasurePrintParts();
        b.TableParts = &table.PrintParts;
        const TPrintedTable& t = table.PrintParts;
        b.TableStart = t.HeaderHeight + t.FooterHeight + t.FirstBodyRowHeight;
        b.CellSpacing = table.CellSpacing;
    }
    return b;
}

}  // namespace kf
