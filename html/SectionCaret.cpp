// Caret positions, hit tests, search and copy over a text section's lines.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>

#include "html/HtmlDevice.h"
#include "html/LineCaret.h"
#include "html/SectionText.h"

namespace kf {

// Within a shaped font run the places come from the run's measure: a
// letter's width depends on its neighbours, and measuring the letters one
// by one shaped each alone, once per place, along a line of any length.
int TLineCursor::Advance(int index) {
    const std::wstring& text = text_.Text;
    if (index <= static_cast<int>(text.size()) && text_.FontRunEnd(at_) >= index &&
        std::none_of(text.begin() + at_, text.begin() + index,
                     [](wchar_t ch) { return IsObjectMarker(ch) || ch == kLineBreakMarker; })) {
        const int from = text_.OffsetInRun(device_, at_, at_);
        const int to = from >= 0 ? text_.OffsetInRun(device_, at_, index) : -1;
        if (to >= 0) return to - from;
    }
    return text_.MeasureRun(device_, at_, index - at_, false);
}

int TLineCursor::XAt(int index) {
    if (index > at_) {
        width_ += Advance(index);
        const int end = std::min(index, static_cast<int>(text_.Text.size()));
        for (; at_ < end; ++at_) spaces_ += text_.Text[at_] == L' ' || text_.Text[at_] == kNoBreakSpace;
        at_ = index;
    }
    const int n = line_.SpaceCount;
    return line_.PaintX + width_ + (n > 0 ? line_.ExtraSpace * std::min(spaces_, n) / n : 0);
}

int TSectionText::JustifiedRun(IHtmlDevice& device, const LineRec& line, int count) const {
    return TLineCursor(*this, device, line).XAt(line.Start + count) - line.PaintX;
}

bool TSectionText::CaretToPoint(IHtmlDevice& device, int caret, int& x, int& y) const {
    const int n = static_cast<int>(Text.size());
    if (n == 0 || caret >= FirstCaret + n || Lines.empty()) return false;
    const int c = std::max(caret - FirstCaret, 0);
    y = AnchorY;
    for (const LineRec& line : Lines) {
        if (line.CharCount > 0 && c < line.Start + line.CharCount) {
            x = TCaretCursor(*this, device, line).XAt(c);
            return true;
        }
        y += line.Height();
    }
    return false;
}

bool TSectionText::CaretLine(int caret, int& top, int& bottom) const {
    const int c = caret - FirstCaret;
    if (c < 0 || c >= static_cast<int>(Text.size())) return false;
    top = AnchorY;
    for (const LineRec& line : Lines) {
        if (line.CharCount > 0 && c < line.Start + line.CharCount) {
            bottom = top + std::max(line.Height(), line.FullHeight);
            return true;
        }
        top += line.Height();
    }
    return false;
}

int TSectionText::PointToCaret(IHtmlDevice& device, int x, int y, int& xr, int& yr, int& caretHeight,
                               bool& inText) const {
    int top = AnchorY;
    for (const LineRec& line : Lines) {
        const int bottom = top + line.Height();
        if (bottom <= y || line.CharCount == 0) {
            top = bottom;
            continue;
        }
        // A line that cannot break runs past its width, and is hit where it shows.
        if (x < line.PaintX - 10 ||
            (x > line.PaintX + line.AvailWidth && x > line.PaintX + JustifiedRun(device, line, line.CharCount)))
            return -1;
        inText = true;
        caretHeight = line.TextHeight;
        yr = top + line.SpaceBefore;
        if (x < line.PaintX) {
            inText = false;
            xr = line.PaintX;
            return FirstCaret + line.Start;
        }
        // The caret goes to the place nearest the point, the later one of
        // places as near; in one pass from the line's start, which ends
        // past the point where the rest of the line stands left to right
        // and passes over the rest of a reversed stretch once its places
        // can only move away from the point, to its left side. A reversed
        // stretch the point lies in is searched from its left side, as a
        // left-to-right one is from its start.
        TCaretCursor cursor(*this, device, line);
        const int end = line.Start + line.CharCount;
        int n = line.Start, distance = INT_MAX;
        for (int i = line.Start; i <= end; ++i) {
            const int at = cursor.XAt(i), d = std::abs(at - x);
            if (d < distance || (d == distance && at <= x)) n = i, distance = d, xr = at;
            if (at > x && cursor.InOrderFrom(i)) break;
            int left = 0;
            const TStretch* r = cursor.ReversedAt(i, left);
            if (!r) continue;
            if (i == r->Start && at > x && left <= x && line.SpaceCount <= 0 && !cursor.UprightWithin(*r)) {
                NearestFromTheLeft(device, *r, left, x, n, distance, xr);
                i = r->End - 1;
            } else if (at <= x || left > x) {
                i = r->End - 1;
            }
        }
        if (n == end) inText = false;
        return FirstCaret + n;
    }
    return -1;
}

int TSectionText::NearestCaret(IHtmlDevice& device, int x, int y) const {
    int top = AnchorY;
    for (const LineRec& line : Lines) {
        const int bottom = top + line.Height();
        if (bottom > y && line.CharCount > 0) {
            const int right = line.PaintX + std::max(line.AvailWidth, JustifiedRun(device, line, line.CharCount));
            int xr = 0, yr = 0, height = 0;
            bool inText = false;
            return PointToCaret(device, std::clamp(x, line.PaintX, right), std::max(y, top), xr, yr, height, inText);
        }
        top = bottom;
    }
    return FirstCaret + static_cast<int>(Text.size());
}

// The places of reversed stretch R from its left side (the place after it)
// rightwards, up to the first right of X: from the run's measure where it
// has one, else each letter measured alone.
void TSectionText::NearestFromTheLeft(IHtmlDevice& device, const TStretch& r, int left, int x, int& n,
                                      int& distance, int& xr) const {
    const int whole = OffsetInRun(device, r.Start, r.End);
    int at = left;
    for (int k = r.End; k >= r.Start; --k) {
        const int offset = k < r.End && whole >= 0 ? OffsetInRun(device, r.Start, k) : -1;
        if (offset >= 0) at = left + whole - offset;
        else if (k < r.End) at += MeasureRun(device, k, 1, false);
        const int d = std::abs(at - x);
        if (d < distance || (d == distance && at <= x)) n = k, distance = d, xr = at;
        if (at > x) return;
    }
}

int TSectionText::CaretToSource(int caret) const {
    const int c = caret - FirstCaret;
    if (c < 0 || c >= static_cast<int>(Text.size()) || SourceIndex.Empty()) return -1;
    size_t run = 0;
    return SourceIndex.At(c, run);
}

int TSectionText::SourceToCaret(int sourcePos) const {
    const std::vector<TSourceRun>& runs = SourceIndex.Runs();
    if (runs.empty()) return -1;
    const TSourceRun& last = runs.back();
    const int spanEnd = last.Source + (static_cast<int>(Text.size()) - 1 - last.Start) * last.Step;
    if (sourcePos > spanEnd) return -1;
    if (sourcePos <= runs.front().Source) return FirstCaret;
    for (size_t i = 0; i + 1 < runs.size(); ++i) {
        const TSourceRun &r1 = runs[i], &r2 = runs[i + 1];
        if (r1.Source <= sourcePos && sourcePos < r2.Source) {
            const int c = r1.Start + (sourcePos - r1.Source) / r1.Step;
            // A position in collapsed characters: the one after them.
            return FirstCaret + std::min(c, r2.Start);
        }
    }
    return FirstCaret + last.Start + (sourcePos - last.Source) / last.Step;
}

std::wstring TSectionText::Searched(int length, bool matchCase) const {
    std::wstring text = Text.substr(0, length);
    if (!matchCase)
        for (wchar_t& ch : text) ch = static_cast<wchar_t>(std::towlower(ch));
    return text;
}

int TSectionText::FindForward(int from, std::wstring_view text, bool matchCase) const {
    const int n = static_cast<int>(Text.size());
    if (from >= FirstCaret + n) return -1;
    const size_t at = Searched(n, matchCase).find(text, std::max(from - FirstCaret, 0));
    return at == std::wstring::npos ? -1 : FirstCaret + static_cast<int>(at);
}

int TSectionText::FindBackward(int from, std::wstring_view text, bool matchCase) const {
    const int n = static_cast<int>(Text.size()), length = static_cast<int>(text.size());
    if (from < FirstCaret || n < length || from - FirstCaret + 1 < length || length == 0) return -1;
    const std::wstring searched = Searched(from - FirstCaret < n ? from - FirstCaret : n, matchCase);
    const size_t at = searched.rfind(text);
    return at == std::wstring::npos ? -1 : FirstCaret + static_cast<int>(at);
}

void TSectionText::CopySelection(int selStart, int selEnd, SelTextCount& sink) const {
    const int s = selStart - FirstCaret, e = selEnd - FirstCaret, n = static_cast<int>(Text.size());
    for (const LineRec& line : Lines) {
        const int lineEnd = line.Start + line.CharCount;
        if (line.CharCount == 0 || line.Start >= e || lineEnd < s) continue;
        const int from = line.Start + std::max(s - line.Start, 0);
        int to = line.Start + std::min(e - line.Start, line.CharCount);
        if (lineEnd >= n && to >= n) to = n - 1;  // the end space is not text
        std::wstring piece;
        for (int i = from; i < to; ++i) {
            if (Text[i] == kLineBreakMarker) piece += L"\r\n";
            else if (Text[i] != kImageMarker && Text[i] != kFormControlMarker) piece += Text[i];
        }
        sink.AddText(piece);
    }
    if (n < e) sink.AddText(L"\r\n");
}

}  // namespace kf
