#include "html/TablePrintParts.h"

#include <algorithm>

namespace kf {

namespace {

void PaintAll(TPrintedTable& t, TPrintPage& page, const TPaintRows& paintRows) {
    paintRows(0, t.RowCount, t.Y, page.PageBottom);
}

void AskForHead(TPrintedTable& t) {
    t.Part = {tpHead, t.Y - t.BorderTop, t.HeaderHeight + t.BorderTop, t.Part.FootHeight};
}

void AskForFoot(TPrintedTable& t) {
    const int cs = t.CellSpacing;
    t.Part = {tpFoot, t.Y + t.FootOffset, std::max(2 * cs, cs + 1) + t.FooterHeight + t.BorderBottom,
              t.Part.FootHeight};
}

// After a body part: the foot comes next when there is one, else the head.
void AskForNextPart(TPrintedTable& t) {
    if (t.FootStartRow >= 0) AskForFoot(t);
    else if (t.HeaderHeight > 0) AskForHead(t);
}

bool RestFits(const TPrintedTable& t, const TPrintPage& page) {
    return t.Y + t.BoxHeight + t.BorderBottom < page.PageBottom;
}

void PrintNormal(TPrintedTable& t, TPrintPage& page, const TPaintRows& paintRows) {
    page.PrintingTable = &t;
    if (page.PageBottom - t.Y >= t.BoxHeight + t.BorderBottom) {
        PaintAll(t, page, paintRows);
        page.PrintingTable = nullptr;
        return;
    }
    const int first = t.HeaderHeight + t.FooterHeight + t.FirstBodyRowHeight;
    if (page.Clip.top < t.Y - page.ScrollTop && t.Y + first > page.PageBottom && first < page.PageHeight) {
        // Head, first row and foot fit only on a page of their own: start there.
        if (t.Y + t.CellSpacing / 2 < page.PageBottom) {
            page.PageShortened = true;
            page.PageBottom = t.Y + t.CellSpacing / 2;
        }
        return;
    }
    page.PageBottom -= t.FooterHeight + t.CellSpacing + t.BorderBottom + 5;  // room for the foot
    PaintAll(t, page, paintRows);
    t.BodyBreak = page.PageBottom;
    AskForNextPart(t);
}

}  // namespace

void PrintTableParts(TPrintedTable& t, TPrintPage& page, const TPaintRows& paintRows) {
    const int cs = t.CellSpacing;
    switch (t.Part.TablePart) {
    case tpNormal: PrintNormal(t, page, paintRows); break;
    case tpHead:
        paintRows(0, t.HeaderRowCount, t.Y, page.PageBottom);
        t.Part.TablePart = tpFirstBody;
        t.Part.PartStart = t.BodyBreak - 1;
        t.Part.FootHeight = std::max(cs, 1) + t.FooterHeight + t.BorderBottom;
        break;
    case tpFirstBody:
        if (RestFits(t, page)) {
            PaintAll(t, page, paintRows);
            t.Part.TablePart = tpNormal;
            break;
        }
        page.PageBottom = std::max(cs, 1) + page.PageBottom - t.FooterHeight - t.BorderBottom;
        PaintAll(t, page, paintRows);
        t.BodyBreak = page.PageBottom;
        AskForNextPart(t);
        break;
    case tpSecondBody: {
        if (RestFits(t, page)) {
            PaintAll(t, page, paintRows);
            t.Part.TablePart = tpNormal;
            page.PrintingTable = nullptr;
            break;
        }
        const int saved = page.PageBottom;
        PaintAll(t, page, paintRows);
        t.BodyBreak = page.PageBottom;
        if (t.FootStartRow >= 0) AskForFoot(t);
        else if (t.HeaderHeight > 0) page.PageBottom = saved, AskForHead(t);
        break;
    }
    case tpFoot:
        paintRows(t.FootStartRow, t.RowCount, t.Part.PartStart, page.PageBottom);
        if (t.HeaderHeight <= 0)
            t.Part = {tpBodyAfterFoot, t.BodyBreak - 1, t.Part.PartHeight, std::max(cs, 1) + t.FooterHeight};
        else AskForHead(t);
        break;
    default: return;  // the page loop goes on with the body by itself
    }
    page.PartInUse = &t.Part;
}

}  // namespace kf
