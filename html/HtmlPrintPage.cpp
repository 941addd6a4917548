#include "html/HtmlPrintPage.h"

#include <algorithm>

namespace kf {

void TPrintPage::StartPaint(int scrollTop, const RECT& clip) {
    ScrollTop = scrollTop;
    Clip = clip;
    PageBottom = scrollTop + clip.bottom;
    PageShortened = false;
    FirstPageItem = true;
    SkipRest = false;
    TableNestLevel = 0;
}

void TPrintPage::EndPageAt(int y) { PageBottom = std::min(PageBottom, y); }

bool PrintedLineShows(int& pageBottom, bool pageShortened, const RECT& clip, int scrollTop, int y, int fullHeight,
                      bool ownerAbsolute) {
    if (y + fullHeight > pageBottom) {
        if (fullHeight >= clip.bottom - clip.top || pageShortened || ownerAbsolute) return true;
        if (y < pageBottom) pageBottom = y;
        return false;
    }
    return y + fullHeight - 1 >= clip.top + scrollTop;
}

namespace {

// A table that cannot show its head, first row and foot on this page but
// could on an empty one; one without repeated parts that starts in the
// lower third of the page and is shorter than a page.
bool TableStartsNextPage(TPrintPage& page, const TBlockBreak& b, bool belowPageTop) {
    const int top = b.Top - page.ScrollTop;
    const RECT& clip = page.Clip;
    if (!b.TableHeadOrFoot) {
        if (clip.top + (clip.bottom - clip.top) * 2 / 3 < top && page.PageBottom < b.Top + b.PaintHeight &&
            b.PaintHeight < page.PageHeight) {
            page.EndPageAt(b.Top + b.MarginTop);
            return true;
        }
        return false;
    }
    if (page.TableNestLevel != 0 || (page.PrintingTable && page.PrintingTable != b.TableParts)) return false;
    if (belowPageTop && b.Top + b.TableStart > page.PageBottom && b.TableStart < page.PageHeight) {
        page.EndPageAt(b.Top + b.CellSpacing / 2);
        page.PageShortened = true;
        return true;
    }
    return false;
}

}  // namespace

bool BlockStartsNextPage(TPrintPage& page, const TBlockBreak& b) {
    const bool belowPageTop = page.Clip.top < b.Top - page.ScrollTop;
    if (b.Before && !page.FirstPageItem) {
        if (page.Clip.top + page.ScrollTop < b.Top + b.MarginTop) {
            page.EndPageAt(b.Top + b.MarginTop);
            page.SkipRest = true;
            return true;
        }
    } else if (b.KeepIntact) {
        if (belowPageTop && page.PageBottom < b.Top + b.PaintHeight && b.PaintHeight - b.MarginTop < page.PageHeight) {
            page.EndPageAt(b.Top + b.MarginTop);
            return true;
        }
    } else if (!b.After && b.Table) {
        if (TableStartsNextPage(page, b, belowPageTop)) return true;
    }
    if (b.After && page.Clip.top + page.ScrollTop < b.Bottom && b.Bottom < page.PageBottom) page.PageBottom = b.Bottom;
    return false;
}

bool PrintedRowShows(TPrintPage& page, int y, int spanHeight) {
    if (spanHeight > 100 || page.PageBottom >= y + spanHeight) {
        const int top = y - page.ScrollTop;
        return !(top + spanHeight < page.Clip.top || top >= page.Clip.bottom || y >= page.PageBottom);
    }
    page.EndPageAt(y);
    return false;
}

}  // namespace kf
