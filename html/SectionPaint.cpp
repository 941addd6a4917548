#include "html/SectionPaint.h"

#include <algorithm>
#include <optional>
#include <string>

#include "html/HtmlFonts.h"
#include "html/HtmlPaintDevice.h"
#include "html/HtmlPrintPage.h"
#include "html/LineCaret.h"

namespace kf {

namespace {

constexpr int kSlack = 40;  // pixels outside the clip that are still painted
constexpr int kAllTheRest = 32000;

bool IsSpaceOrNoBreak(wchar_t ch) { return ch == L' ' || ch == kNoBreakSpace; }

const ThtInlineObject* ObjectAt(const TSectionText& s, int index) {
    auto it = std::find_if(s.Objects.begin(), s.Objects.end(), [&](const auto& o) { return o.Index == index; });
    return it == s.Objects.end() ? nullptr : &*it;
}

int Positive(int value) { return std::max(value, 0); }

// The selection of a section: whether character I is selected and for how
// many characters that answer holds.
class TSelection {
public:
    TSelection(const ThtSectionPaintContext& ctx, int firstCaret)
        : start_(ctx.SelStart - firstCaret), end_(ctx.SelEnd - firstCaret),
          none_(ctx.IsCopy || end_ < start_ || (start_ == end_ && !ctx.ShowCaret)) {}
    bool At(int i, int& limit) const {
        if (none_ || i >= end_) return limit = kAllTheRest, false;
        if (i < start_) return limit = start_ - i, false;
        return limit = end_ - i, start_ != end_;
    }
    // Some of the characters [From, To) are selected.
    bool Within(int from, int to) const { return !none_ && start_ < end_ && start_ < to && end_ > from; }

private:
    int start_, end_;
    bool none_;
};

// The walk over one line: text runs, objects and, when measuring, the
// extents of the line's inline boxes. Y is the bottom of the text cell in
// the document.
class TLineWalk {
public:
    TLineWalk(const TSectionText& s, IHtmlPaintDevice& device, ThtSectionPaintContext& ctx, const LineRec& line,
              int x, int y)
        : s_(s), device_(device), ctx_(ctx), line_(line), sel_(ctx, s.FirstCaret), sectionX_(x), y_(y),
          x_(x + line.Indent), end_(line.Start + line.CharCount) {}

    // Measures the boxes without painting anything.
    void Measure(std::vector<TSectionPainter::BorderRec>& boxes);
    void Paint() { Walk(); }

private:
    struct TCell {
        const TMyFont* Font = nullptr;
        const ThtFontRun* Run = nullptr;
        ThtFontMetrics Metrics;
        int Baseline = 0;  // on the canvas
    };

    void Walk();
    int PieceEnd(int p, int selLimit) const;
    TCell Cell(int p);
    void Object(const ThtInlineObject& object, const TCell& cell);
    int ObjectY(const ThtInlineObject& object, const TCell& cell) const;
    void Text(int p, int count, bool selected, const TCell& cell);
    void Output(int p, int count, bool selected, const TCell& cell, int top);
    void Highlight(int p, int count, const TCell& cell, ThtTextOut out);
    std::vector<int> Extra(int p, int count);
    TColor RunColor(const TCell& cell, bool selected, TColor& background) const;
    bool RunHidden(const TCell& cell) const;
    const ThtFontInfo* LinkState(const TCell& cell) const;
    void Caret(int x, const TCell& cell, TColor color);
    void Cover(int p, int left, int right, int top, int bottom);

    const TSectionText& s_;
    IHtmlPaintDevice& device_;
    ThtSectionPaintContext& ctx_;
    const LineRec& line_;
    TSelection sel_;
    int sectionX_, y_, x_, end_;
    int spaces_ = 0;  // spaces and no-break spaces passed on the line
    std::vector<TSectionPainter::BorderRec>* boxes_ = nullptr;
    // Where the characters show, in a line whose right-to-left text a
    // selection reaches into.
    std::optional<TCaretCursor> shown_;
};

void TLineWalk::Measure(std::vector<TSectionPainter::BorderRec>& boxes) {
    boxes_ = &boxes;
    Walk();
    for (auto& box : boxes) {
        if (!box.Started) continue;
        if (box.OpenEnd) box.BoxRect.right = x_;
        OffsetRect(&box.BoxRect, -sectionX_, ctx_.ScrollTop);
    }
    boxes_ = nullptr;
}

// A piece ends before the next font change, object, box boundary, change
// of selection, the caret and the bounds of the focused link.
int TLineWalk::PieceEnd(int p, int selLimit) const {
    int end = std::min({s_.FontRunEnd(p), end_, p + selLimit});
    for (int i = p + 1; i < end; ++i)
        if (IsObjectMarker(s_.Text[i])) end = i;
    auto cut = [&](int at) {
        if (at > p && at < end) end = at;
    };
    if (boxes_)
        for (const auto& box : *boxes_) cut(box.BoxStart), cut(box.BoxEnd);
    if (ctx_.ShowCaret) cut(ctx_.Caret - s_.FirstCaret);
    cut(ctx_.FocusStart - s_.FirstCaret), cut(ctx_.FocusEnd - s_.FirstCaret);
    return end;
}

TLineWalk::TCell TLineWalk::Cell(int p) {
    TCell cell;
    const ThtFontRun* run = s_.FontRunAt(p);
    cell.Run = run;
    cell.Font = run ? run->Font : nullptr;
    int offset = 0;
    if (cell.Font) {
        device_.SelectFont(*cell.Font);
        cell.Metrics = device_.Metrics();
        if (run->SubSuper == kAlignSuper) offset = -(cell.Metrics.Height + cell.Font->ExtLeading) / 3;
        if (run->SubSuper == kAlignSub) offset = cell.Metrics.Descent / 2 + 1;
    }
    cell.Baseline = y_ - line_.Descent + offset - ctx_.ScrollTop;
    return cell;
}

// A line with right-to-left text is drawn in pieces whole, the selection
// over them where its characters show, so that a selection's edge does not
// reorder the text around it.
void TLineWalk::Walk() {
    if (!boxes_ && sel_.Within(line_.Start, end_)) {
        shown_.emplace(s_, device_, line_);
        if (!shown_->HasReversed()) shown_.reset();
    }
    for (int p = line_.Start; p < end_;) {
        const TCell cell = Cell(p);
        if (IsObjectMarker(s_.Text[p])) {
            if (const ThtInlineObject* object = ObjectAt(s_, p)) Object(*object, cell);
            ++p;
            continue;
        }
        int limit = 0;
        const bool selected = sel_.At(p, limit) && !shown_;
        const int next = PieceEnd(p, shown_ ? kAllTheRest : limit);
        Text(p, next - p, selected, cell);
        p = next;
    }
    const bool sectionEnd = end_ == static_cast<int>(s_.Text.size());
    if (!boxes_ && sectionEnd && ctx_.ShowCaret && ctx_.Caret - s_.FirstCaret == end_ && !s_.Fonts.empty()) {
        const TCell cell = Cell(end_ - 1);
        if (cell.Font) Caret(x_, cell, cell.Font->Color());
    }
}

int TLineWalk::ObjectY(const ThtInlineObject& object, const TCell& cell) const {
    const int y = y_ - ctx_.ScrollTop, h = object.Height, vs = object.VSpace;
    switch (object.Align) {
    case kAlignTop: return y - line_.TextHeight + vs;
    case kAlignMiddle:
        return object.FormControl ? y - (h + line_.TextHeight) / 2 : y - cell.Metrics.Height / 2 - h / 2;
    case kAlignBaseline: return y - h - vs - line_.Descent;
    default: return y - h - vs - (object.FormControl ? 0 : line_.Descent);
    }
}

void TLineWalk::Object(const ThtInlineObject& object, const TCell& cell) {
    if (object.Floating()) {
        if (!boxes_ && ctx_.Objects)
            ctx_.Objects->PlaceObject(object, object.X + sectionX_ - s_.X, object.Y - ctx_.ScrollTop);
        return;
    }
    const int x = x_ + object.HSpace, y = ObjectY(object, cell);
    if (boxes_) Cover(object.Index, x_, x_ + object.OuterWidth(), y, y + object.Height);
    else if (ctx_.Objects) ctx_.Objects->PlaceObject(object, x, y);
    x_ += object.OuterWidth();
}

// Justification spreads the line's extra pixels over its spaces as the
// caret positions count them.
std::vector<int> TLineWalk::Extra(int p, int count) {
    if (line_.SpaceCount <= 0) return {};
    std::vector<int> extra(count);
    const int total = line_.ExtraSpace, n = line_.SpaceCount;
    for (int i = 0; i < count; ++i) {
        if (!IsSpaceOrNoBreak(s_.Text[p + i])) continue;
        ++spaces_;
        extra[i] = total * std::min(spaces_, n) / n - total * std::min(spaces_ - 1, n) / n;
    }
    return extra;
}

void TLineWalk::Text(int p, int count, bool selected, const TCell& cell) {
    if (!cell.Font) return;
    const int top = cell.Baseline - (cell.Metrics.Height - cell.Metrics.Descent);
    const int start = x_;
    Output(p, count, selected, cell, top);
    if (boxes_) {
        Cover(p, start, x_, top, top + cell.Metrics.Height);
        return;
    }
    if (ctx_.ShowCaret && !selected && ctx_.Caret - s_.FirstCaret == p) Caret(start, cell, cell.Font->Color());
    const int focusStart = ctx_.FocusStart - s_.FirstCaret, focusEnd = ctx_.FocusEnd - s_.FirstCaret;
    if (ctx_.ViewerFocused && p >= focusStart && p < focusEnd) {
        const int bottom = y_ - ctx_.ScrollTop;
        device_.FocusRect({start, bottom - cell.Metrics.Height, x_ + 1, bottom});
    }
}

void TLineWalk::Output(int p, int count, bool selected, const TCell& cell, int top) {
    std::vector<int> extra = Extra(p, count);
    std::wstring text = s_.Text.substr(p, count);
    int advance = s_.PieceWidth(device_, p, p + count);
    for (int e : extra) advance += e;
    const bool atEnd = p + count == end_;
    if (atEnd && (text.back() == L' ' || text.back() == kLineBreakMarker)) {
        text.pop_back();
        if (!extra.empty()) extra.pop_back();
    }
    if (atEnd && line_.EndsWithHyphen) {
        text += L'-';
        if (!extra.empty()) extra.push_back(0);
    }
    if (!boxes_ && !ctx_.NoOutput && !text.empty() && !RunHidden(cell)) {
        ThtTextOut out;
        out.X = x_, out.Y = top, out.Text = text;
        out.Color = RunColor(cell, selected, out.Background);
        out.Extra = extra;
        RECT clip{};
        if (s_.Preformatted && ctx_.ClipPreformatted) {
            clip = {ctx_.ClipLeft, y_ - line_.TextHeight - line_.SpaceBefore - ctx_.ScrollTop, ctx_.ClipRight,
                    y_ - ctx_.ScrollTop + 1};
            out.Clip = {&clip, 1};
        }
        device_.PaintText(out);
        if (shown_) Highlight(p, count, cell, out);
    }
    x_ += advance;
}

// The piece again in the selection's colours, clipped to where each stretch
// of its selected characters shows.
void TLineWalk::Highlight(int p, int count, const TCell& cell, ThtTextOut out) {
    const int shift = out.X - shown_->InTextOrder(p);
    std::vector<std::pair<int, int>> spans;
    for (int i = p, limit = 0; i < p + count; i += limit) {
        const bool selected = sel_.At(i, limit);
        limit = std::min(limit, p + count - i);
        if (!selected) continue;
        for (const auto& [left, right] : shown_->Extents(i, i + limit)) {
            if (!spans.empty() && left <= spans.back().second && right >= spans.back().first)
                spans.back() = {std::min(left, spans.back().first), std::max(right, spans.back().second)};
            else
                spans.emplace_back(left, right);
        }
    }
    if (spans.empty()) return;
    device_.SelectFont(*cell.Font);
    out.Color = RunColor(cell, true, out.Background);
    const int top = out.Y, bottom = top + cell.Metrics.Height;
    std::vector<RECT> clips;
    for (const auto& [left, right] : spans) {
        RECT clip{left + shift, top, right + shift, bottom};
        if (out.Clip.empty() || IntersectRect(&clip, &clip, &out.Clip.front())) clips.push_back(clip);
    }
    if (clips.empty()) return;
    out.Clip = clips;
    device_.PaintText(out);
}

// The font of the link state the run's link is in; null for a run that is
// no link or a link in its normal state, which the run's own font shows.
const ThtFontInfo* TLineWalk::LinkState(const TCell& cell) const {
    const ThtRunLink& link = cell.Run->Link;
    const bool visited = link.Link && link.Link->Visited, hover = link.Link && link.Link == ctx_.HoverLink;
    const TLinkState index = visited ? (hover ? lkVisitedHover : lkVisited) : (hover ? lkHover : lkNormal);
    return link.States && index != lkNormal ? &(*link.States)[index] : nullptr;
}

bool TLineWalk::RunHidden(const TCell& cell) const {
    const ThtFontInfo* state = LinkState(cell);
    return state ? state->Hidden : cell.Font->Hidden;
}

// Selected text shows inverted: its own colour behind it and the inverse
// of that (or the run's background colour) for the glyphs.
TColor TLineWalk::RunColor(const TCell& cell, bool selected, TColor& background) const {
    const ThtFontInfo* state = LinkState(cell);
    TColor color = state ? state->Color : cell.Font->Color();
    const TColor back = state ? state->BackColor : cell.Font->BackColor;
    background = back;
    if (selected) {
        background = color;
        color = back == clNone ? static_cast<TColor>(ColorToRGB(ThemedColor(color)) ^ 0xFFFFFF) : back;
    }
    if (ctx_.Printing) {
        if (ctx_.PrintMonochromeBlack && device_.ColorCount() < 3 && color < 0) color = clBlack;
        const uint32_t rgb = ColorToRGB(ThemedColor(color));
        if (!ctx_.PrintTableBackground && (rgb & 0xFF) >= 0xE0 && ((rgb >> 8) & 0xFF) >= 0xE0)
            color = 0x2A0A0A0;
    }
    return color;
}

void TLineWalk::Caret(int x, const TCell& cell, TColor color) {
    const int top = cell.Baseline - (cell.Metrics.Height - cell.Metrics.Descent);
    device_.FillRect({x, top, x + 1, top + cell.Metrics.Height}, color);
}

// The boxes that P begins or lies in grow over (Left, Top, Right, Bottom).
void TLineWalk::Cover(int p, int left, int right, int top, int bottom) {
    for (auto& box : *boxes_) {
        if (p < box.BoxStart || p >= box.BoxEnd) continue;
        RECT& r = box.BoxRect;
        if (!box.Started) {
            box.Started = true;
            r = {left, top, right, bottom};
        } else {
            r.top = std::min<LONG>(r.top, top), r.bottom = std::max<LONG>(r.bottom, bottom);
        }
        r.right = right;
    }
}

}  // namespace

void TSectionPainter::CollectBoxes(const TSectionText& s, const ThtSectionPaintContext& ctx) {
    boxes_.assign(s.Lines.size(), {});
    measured_.assign(s.Lines.size(), false);
    for (size_t i = 0; i < s.Lines.size(); ++i) {
        const LineRec& line = s.Lines[i];
        const int start = line.Start, end = line.Start + line.CharCount;
        for (const ThtInlineBox& box : ctx.InlineBoxes) {
            const int b = box.StartCaret - s.FirstCaret;
            const int e = box.EndCaret < 0 ? kAllTheRest : box.EndCaret - s.FirstCaret;
            if (line.CharCount == 0 || b >= end || e <= start) continue;
            BorderRec rec;
            rec.OpenStart = b < start, rec.BoxStart = std::max(b, start);
            rec.OpenEnd = e > end, rec.BoxEnd = std::min(e, end);
            rec.Style = box.Style;
            boxes_[i].push_back(rec);
        }
    }
}

// Background over the padding box, borders around it; no left side where
// the element began on an earlier line, no right side where it goes on.
void TSectionPainter::PaintBoxes(IHtmlPaintDevice& device, size_t line, int x, int scrollTop) const {
    for (const BorderRec& box : boxes_[line]) {
        if (!box.Started) continue;
        const TMarginArray& m = box.Style;
        RECT r = box.BoxRect;
        OffsetRect(&r, x, -scrollTop);
        r.left -= box.OpenStart ? 0 : Positive(m[piPaddingLeft]);
        r.right += box.OpenEnd ? 0 : Positive(m[piPaddingRight]);
        r.top -= Positive(m[piPaddingTop]), r.bottom += Positive(m[piPaddingBottom]);
        const TColor background = m[piBackgroundColor];
        if (background != clNone && background >= 0) device.FillRect(r, background);
        TBorderStyles styles = {m[piBorderLeftStyle], m[piBorderTopStyle], m[piBorderRightStyle],
                                m[piBorderBottomStyle]};
        if (box.OpenStart) styles[0] = bdsNone;
        if (box.OpenEnd) styles[2] = bdsNone;
        const auto width = [&](int side, int index) { return styles[side] == bdsNone ? 0 : Positive(m[index]); };
        const RECT outer = {r.left - width(0, piBorderLeftWidth), r.top - width(1, piBorderTopWidth),
                            r.right + width(2, piBorderRightWidth), r.bottom + width(3, piBorderBottomWidth)};
        if (!EqualRect(&outer, &r))
            device.Border(outer, r,
                          {m[piBorderLeftColor], m[piBorderTopColor], m[piBorderRightColor], m[piBorderBottomColor]},
                          styles, background >= 0 ? background : clNone);
    }
}

// On screen, lines more than 40 pixels outside the clip are skipped. In
// print, a line that would cross the page bottom starts the next page
// unless it is taller than a page or the page end was moved already.
bool TSectionPainter::Visible(const LineRec& line, int y, const RECT& clip, ThtSectionPaintContext& ctx) {
    if (!ctx.Printing)
        return !(y + line.FullHeight - ctx.ScrollTop + kSlack < clip.top || y - ctx.ScrollTop - kSlack >= clip.bottom);
    return PrintedLineShows(ctx.PageBottom, ctx.PageShortened, clip, ctx.ScrollTop, y, line.FullHeight,
                            ctx.OwnerAbsolute);
}

int TSectionPainter::Paint(const TSectionText& s, IHtmlPaintDevice& device, const RECT& clip, int x,
                           ThtSectionPaintContext& ctx) {
    int height = 0, reach = 0;
    for (const LineRec& line : s.Lines) {
        reach = std::max(reach, height + line.FullHeight);
        height += line.Height();
    }
    const int top = s.AnchorY;
    if (s.Text.empty() || top + reach - ctx.ScrollTop + kSlack < clip.top ||
        top - ctx.ScrollTop - kSlack >= clip.bottom)
        return top + height;
    if (boxes_.size() != s.Lines.size()) CollectBoxes(s, ctx);
    int y = top;
    for (size_t i = 0; i < s.Lines.size(); ++i) {
        const LineRec& line = s.Lines[i];
        const int h = line.Height();
        if (Visible(line, y, clip, ctx)) {
            const int bottom = y + line.SpaceBefore + line.TextHeight;
            if (!measured_[i] && !boxes_[i].empty()) TLineWalk(s, device, ctx, line, x, bottom).Measure(boxes_[i]);
            measured_[i] = true;
            PaintBoxes(device, i, x, ctx.ScrollTop);
            TLineWalk(s, device, ctx, line, x, bottom).Paint();
            ctx.FirstPageItem = false;
        }
        y += h;
    }
    return top + height;
}

}  // namespace kf
