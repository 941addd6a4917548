// The line loop of a text section: how many characters fit a line beside
// the floats, where the line may end, and the line's heights and indent.
#include <algorithm>

#include "html/HtmlDevice.h"
#include "html/HtmlFonts.h"
#include "html/IndentManager.h"
#include "html/SectionText.h"

namespace kf {

// The first character at or after a place that Picks takes, or the end of
// the text. Lines ask from later and later places, so a search starts where
// the last one ended and a long paragraph is walked about once, not once
// for each of its lines.
template <bool (*Picks)(wchar_t)>
class TMarkerSearch {
public:
    int Next(const std::wstring& text, int from) {
        if (from < from_ || from > at_) {
            from_ = at_ = from;
            while (at_ < static_cast<int>(text.size()) && !Picks(text[at_])) ++at_;
        }
        return at_;
    }

private:
    int from_ = -1, at_ = -1;  // At is the first pick at or after From
};

bool IsLineBreakMarker(wchar_t ch) { return ch == kLineBreakMarker; }

class TLineArranger {
public:
    TLineArranger(TSectionText& s, IHtmlDevice& device, TIndentManager& indent, int x, int y, int& maxWidth,
                  IFloatedBoxes* boxes)
        : s_(s), device_(device), indent_(indent), boxes_(boxes), x_(x), y_(y), maxWidth_(maxWidth),
          last_(static_cast<int>(s.Text.size()) - 1), floatY_(y) {}

    int Run();

private:
    void AddSpacer(int height);
    int Fit(int remaining);
    int FitWalk(int reach, int& left, int& avail);
    void PlaceFloat(ThtInlineObject& object, int used);
    bool ObjectFits(int index, int& used, int avail);
    int FitText(int at, int end, int used, int avail, int& extent);
    int FitOnDevice(int at, int end, int used, int avail, int& extent);
    int LineWidth(int count);
    int JoinSpaces(int end) const;
    int LongWordEnd(int p) const;
    int BackwardBreak(int p) const;
    bool EndsLine(int p) const {
        const wchar_t ch = s_.Text[p];
        return ch == L' ' || ch == kImageMarker || ch == kLineBreakMarker ||
               (IsWideChar(ch) && s_.BreakClasses[p] != kBreakNever);
    }
    int DownToWider() const { return indent_.NextFloatEnd(y_) - y_; }
    void FinishLine(int count);
    void LineMetrics(LineRec& line, int count);
    void AlignObjects(LineRec& line, int count, int& sb, int& sa);
    void SetIndent(LineRec& line, int count, bool lastLine);

    TSectionText& s_;
    IHtmlDevice& device_;
    TIndentManager& indent_;
    IFloatedBoxes* boxes_;
    int x_, y_;
    int& maxWidth_;
    int last_;
    int start_ = 0;
    int boxHeight_ = 0;
    int lastFloat_ = -1, floatY_;
    int imgHt_ = 0;
    int fitStart_ = -1;  // where the last text measured for the line began
    // The extents of that text from its start where they came from its
    // run's measure, not the device's fitting.
    std::vector<int> runExtents_;
    bool fittedInRun_ = false;
    TMarkerSearch<IsLineBreakMarker> lineBreaks_;
    TMarkerSearch<IsObjectMarker> objects_;
};

void TLineArranger::AddSpacer(int height) {
    LineRec spacer;
    spacer.Start = start_;
    spacer.TextHeight = height;
    s_.Lines.push_back(spacer);
    boxHeight_ += height;
    y_ += height;
}

void TLineArranger::PlaceFloat(ThtInlineObject& object, int used) {
    floatY_ = std::max(floatY_, y_);
    if (object.Box && boxes_) {
        boxes_->Place(object, floatY_, used);
        floatY_ = std::max(floatY_, object.Y);
        imgHt_ = std::max(imgHt_, object.Height);
        return;
    }
    const int w = object.OuterWidth(), h = object.OuterHeight();
    if (object.Align == kAlignLeft) {
        indent_.PlaceLeftFloat(floatY_, w, used, 0);
        const IndentRec rec = indent_.AddLeftFloat(floatY_, floatY_ + h, w);
        object.X = rec.Edge + indent_.Offset - w + object.HSpace;
    } else {
        indent_.PlaceRightFloat(floatY_, w, used, 0);
        const IndentRec rec = indent_.AddRightFloat(floatY_, floatY_ + h, w);
        object.X = rec.Edge + indent_.Offset + object.HSpace;
    }
    object.Y = floatY_ + object.VSpace;
    imgHt_ = std::max(imgHt_, h);
}

int TLineArranger::FitText(int at, int end, int used, int avail, int& extent) {
    const TMyFont* font = s_.FontAt(at);
    extent = 0;
    if (!font) return end - at;
    device_.SelectFont(*font);
    fitStart_ = at;
    int fitted = s_.FitInRun(device_, at, end, avail - used, runExtents_);
    fittedInRun_ = fitted >= 0;
    if (fittedInRun_) {
        extent = fitted > 0 ? runExtents_[static_cast<size_t>(fitted) - 1] : 0;
    } else {
        fitted = FitOnDevice(at, end, used, avail, extent);
    }
    if (fitted > 0 && s_.BreakClasses[at + fitted - 1] == kBreakSoftHyphen &&
        used + extent + device_.TextWidth(L"-") > avail) {
        --fitted;
        extent = device_.TextWidth(std::wstring_view(s_.Text).substr(at, fitted));
    }
    return fitted;
}

int TLineArranger::FitOnDevice(int at, int end, int used, int avail, int& extent) {
    const TMyFont* font = s_.FontAt(at);
    // Measured in pieces a little longer than the room left can hold: the
    // system measures every character it is given, and handing it the rest
    // of a long paragraph for each line made a paragraph's layout quadratic.
    int fitted = 0;
    for (;;) {
        const int room = avail - used - extent;
        if (room <= 0) break;
        const int piece = font->AveCharWidth > 0 ? room * 5 / 4 / font->AveCharWidth + 8 : 256;
        const int count = std::min(piece, end - at - fitted);
        SIZE size{};
        fitStart_ = at + fitted;
        const int n = device_.FitText(std::wstring_view(s_.Text).substr(at + fitted, count), room, size);
        fitted += n;
        extent += size.cx;
        if (n < count || at + fitted >= end) break;
    }
    return fitted;
}

// The walk of the fitting step over Reach characters from the line start.
int TLineArranger::FitWalk(int reach, int& left, int& avail) {
    const bool first = start_ == 0;
    int used = 0, count = 0, placed = 0;
    while (count < reach) {
        const int p = start_ + count;
        if (IsObjectMarker(s_.Text[p])) {
            ThtInlineObject* object = s_.ObjectAt(p);
            if (object && object->Floating()) {
                if (p > lastFloat_) {
                    PlaceFloat(*object, used);
                    lastFloat_ = p;
                    left = indent_.LeftEdgeAt(y_) + (first ? s_.FirstLineIndent : 0);
                    avail = indent_.RightEdgeAt(y_) - left;
                    // The line narrowed: measure it again from its start.
                    if (count >= placed++) {
                        used = count = 0;
                        continue;
                    }
                }
            } else if (object) {
                used += object->OuterWidth();
                if (used > avail) return count;
                if (!object->FormControl) imgHt_ = std::max(imgHt_, object->OuterHeight());
            }
            ++count;
            continue;
        }
        const int end = std::min({s_.FontRunEnd(p), start_ + reach, objects_.Next(s_.Text, p)});
        int extent = 0;
        const int fitted = FitText(p, end, used, avail, extent);
        if (count + fitted >= reach) return reach;
        count += fitted;
        if (fitted < end - p) return count;
        used += extent;
    }
    return count;
}

int TLineArranger::Fit(int remaining) {
    imgHt_ = 0;
    fitStart_ = -1;
    int reach = remaining, plus = 0;
    if (const int k = lineBreaks_.Next(s_.Text, start_) - start_; k < remaining) {
        if (k == 0) return 1;  // the line is that break alone
        reach = k, plus = 1;
    }
    const bool first = start_ == 0;
    int left = indent_.LeftEdgeAt(y_) + (first ? s_.FirstLineIndent : 0);
    int avail = indent_.RightEdgeAt(y_) - left;
    if (first && s_.Objects.empty() && s_.Fonts.size() == 1 && s_.Fonts[0].Font) {
        device_.SelectFont(*s_.Fonts[0].Font);
        if (device_.Metrics().MaxCharWidth * reach <= avail) return reach + plus;
    }
    const int count = FitWalk(reach, left, avail);
    return count >= reach ? reach + plus : count;
}

int TLineArranger::JoinSpaces(int end) const {
    while (end <= last_ && s_.Text[end] == L' ') ++end;
    return end;
}

// Searching back from P for a place to end the line: at a break letter, or
// after a break character, or before a wide one; no-break characters are
// passed over. Returns the character the line ends after, or -1.
int TLineArranger::BackwardBreak(int p) const {
    while (p > start_) {
        const char cls = s_.BreakClasses[p];
        if (cls == kBreakOpportunity || cls == kBreakSoftHyphen) break;
        if (cls != kBreakNever && (IsBreakChar(s_.Text[p]) || IsWideChar(s_.Text[p + 1]))) break;
        --p;
    }
    if (p > start_) return p;
    if (IsObjectMarker(s_.Text[p]) && s_.BreakClasses[p] != kBreakNever) return p;
    return -1;
}

// A word longer than the line ends at its first place to break.
int TLineArranger::LongWordEnd(int p) const {
    while (p < last_) {
        const char cls = s_.BreakClasses[p];
        const wchar_t ch = s_.Text[p], next = s_.Text[p + 1];
        if (ch == L'-' || ch == L'/' || ch == L'?' || cls == kBreakOpportunity || cls == kBreakSoftHyphen) break;
        if (cls != kBreakNever && (IsObjectMarker(next) || next == kLineBreakMarker || next == L' ' || IsWideChar(next)))
            break;
        ++p;
    }
    int end = JoinSpaces(p + 1);
    if (end <= last_ && s_.Text[end] == kLineBreakMarker) ++end;
    return end;
}

int TLineArranger::Run() {
    while (start_ <= last_) {
        const int remaining = last_ - start_ + 1;
        if (s_.Lines.empty()) {
            const int clear = s_.ClearAmount(indent_, y_);
            if (clear > 0) AddSpacer(clear);
        }
        const int fit = s_.Preformatted && !s_.BreakWord ? 0 : Fit(remaining);
        const int n = s_.Preformatted && !s_.BreakWord ? remaining : std::max(fit, 1);
        const int p = start_ + std::min(n, remaining) - 1;
        int end;
        if (fit == 0 && DownToWider() > 0) {
            if (!EndsLine(p)) {
                AddSpacer(DownToWider());
                continue;
            }
            end = JoinSpaces(p + 1);
        } else if (n >= remaining) {
            end = last_ + 1;
        } else if (EndsLine(p) || s_.Text[p] == kFormControlMarker) {
            end = JoinSpaces(p + 1);
        } else if (s_.Text[p + 1] == L' ' && s_.BreakClasses[p + 1] != kBreakNever) {
            end = JoinSpaces(p + 1);
        } else if (IsObjectMarker(s_.Text[p + 1]) && s_.BreakClasses[p] != kBreakNever) {
            end = p + 1;
        } else if (const int at = BackwardBreak(p); at >= 0) {
            end = JoinSpaces(at + 1);
        } else if (s_.BreakWord) {
            end = p + 1;
        } else {
            end = LongWordEnd(p);
            if (DownToWider() > 0) {
                AddSpacer(DownToWider());
                continue;
            }
            maxWidth_ = std::max(maxWidth_, s_.MeasureRun(device_, start_, end - start_, true));
        }
        FinishLine(std::min(end, last_ + 1) - start_);
    }
    return boxHeight_;
}

void TLineArranger::LineMetrics(LineRec& line, int count) {
    bool hasText = count == 1 && s_.Text[start_] == kLineBreakMarker;
    for (int i = start_; i < start_ + count && !hasText; ++i) {
        const wchar_t ch = s_.Text[i];
        hasText = !(IsObjectMarker(ch) || ch == kLineBreakMarker || (i == last_ && ch == L' '));
    }
    if (!hasText) return;
    for (int i = start_; i < start_ + count; i = s_.FontRunEnd(i))
        if (const TMyFont* font = s_.FontAt(i)) {
            device_.SelectFont(*font);
            const ThtFontMetrics m = device_.Metrics();
            line.TextHeight = std::max(line.TextHeight, m.Height);
            line.Descent = std::max(line.Descent, m.Descent);
        }
}

// Inline objects raise the space above or below the text by their alignment.
void TLineArranger::AlignObjects(LineRec& line, int count, int& sb, int& sa) {
    const auto first = s_.Objects.begin() + (s_.FirstObjectFrom(start_) - s_.Objects.cbegin());
    for (auto it = first; it != s_.Objects.end() && it->Index < start_ + count; ++it) {
        ThtInlineObject& object = *it;
        if (object.Floating()) continue;
        object.Y = y_;
        int maxHt = line.TextHeight;
        const int ht = object.FormControl ? object.Height : object.OuterHeight();
        const int top = object.FormControl ? object.VSpace : 0, bottom = top;
        switch (object.Align) {
        case kAlignTop: sa = std::max(sa, bottom + ht + top - maxHt); break;
        case kAlignMiddle: {
            if (maxHt == 0 && !object.FormControl && s_.FontAt(start_)) {
                device_.SelectFont(*s_.FontAt(start_));
                line.TextHeight = maxHt = device_.Metrics().Height;
                line.Descent = device_.Metrics().Descent;
            }
            const int d = (ht - maxHt) / 2;
            sa = std::max(sa, bottom + d);
            sb = std::max(sb, ht - maxHt - d + top);
            break;
        }
        case kAlignBaseline: sb = std::max(sb, top + ht + bottom - (maxHt - line.Descent)); break;
        default:
            sb = std::max(sb, top + ht + bottom - (object.FormControl ? maxHt : maxHt - line.Descent));
            break;
        }
    }
}

// A line of one font that was fitted in one piece has its width from the
// fitting's own extents: measuring it again took a third of the text
// measuring of a long document.
int TLineArranger::LineWidth(int count) {
    int n = count;
    while (n > 0 && (s_.Text[start_ + n - 1] == L' ' || s_.Text[start_ + n - 1] == kLineBreakMarker)) --n;
    const std::span<const int> extents = fittedInRun_ ? std::span<const int>(runExtents_) : device_.FittedExtents();
    if (fitStart_ != start_ || n == 0 || static_cast<size_t>(n) > extents.size() || s_.FontRunEnd(start_) < start_ + n)
        return s_.MeasureRun(device_, start_, count, true);
    return extents[static_cast<size_t>(n) - 1] + device_.Metrics().Overhang;
}

void TLineArranger::SetIndent(LineRec& line, int count, bool lastLine) {
    const int left = indent_.LeftEdgeAt(y_) + (start_ == 0 ? s_.FirstLineIndent : 0);
    const int right = indent_.RightEdgeAt(y_);
    int w = LineWidth(count);
    if (line.EndsWithHyphen) {
        device_.SelectFont(*s_.FontAt(start_ + count - 1));
        w += device_.TextWidth(L"-");
    }
    s_.TextWidth = std::max(s_.TextWidth, w);
    switch (s_.TextAlign) {
    case TTextAlign::Center: line.Indent = (right + left - w) / 2 - x_; break;
    case TTextAlign::Right: line.Indent = right - x_ - w; break;
    default: line.Indent = left - x_; break;
    }
    if (s_.TextAlign == TTextAlign::Justify && !lastLine) {
        line.ExtraSpace = right - left - w;
        for (int i = start_; i < start_ + count - 1; ++i)
            if (s_.Text[i] == L' ' || s_.Text[i] == kNoBreakSpace) ++line.SpaceCount;
    }
    line.AvailWidth = right - left;
    line.PaintX = x_ + line.Indent;
}

void TLineArranger::FinishLine(int count) {
    LineRec line;
    line.Start = start_;
    line.CharCount = count;
    LineMetrics(line, count);
    int sb = 0, sa = 0;
    if (s_.LineHeight >= 0 && line.TextHeight > 0) {
        // Extra line height goes half above the text and the rest below.
        sb = (s_.LineHeight - line.TextHeight) / 2;
        sa = s_.LineHeight - line.TextHeight - sb;
    }
    AlignObjects(line, count, sb, sa);
    line.EndsWithHyphen = s_.BreakClasses[start_ + count - 1] == kBreakSoftHyphen;
    SetIndent(line, count, start_ + count > last_);
    line.SpaceBefore = sb;
    line.SpaceAfter = sa;
    line.PaintY = y_ + sb;
    const int height = line.TextHeight + sa + sb;
    line.FullHeight = std::max(imgHt_, height);
    s_.Lines.push_back(line);
    start_ += count;
    boxHeight_ += height;
    y_ += height;
}

int TSectionText::Arrange(IHtmlDevice& device, int x, int y, int availWidth, TIndentManager& indent, int& maxWidth,
                          int& caret, IFloatedBoxes* boxes) {
    X = x;
    AnchorY = y;
    FirstCaret = caret;
    Lines.clear();
    lineLevels_.clear();
    TextWidth = 0;
    caret += static_cast<int>(Text.size());
    maxWidth = 0;
    if (Text.empty() && Preformatted) {
        // An empty source line is one line of its font.
        if (!Fonts.empty() && Fonts[0].Font) device.SelectFont(*Fonts[0].Font);
        return Fonts.empty() || !Fonts[0].Font ? 0 : device.Metrics().Height;
    }
    if (Text.empty()) return ClearAmount(indent, y);
    if (FirstLineIndentPercent) FirstLineIndent = FirstLineIndentPercent * availWidth / 100;
    const int avail = std::min(indent.RightEdgeAt(y) - indent.LeftEdgeAt(y), availWidth);
    maxWidth = avail;
    for (const ThtInlineObject& object : Objects) maxWidth = std::max(maxWidth, object.OuterWidth());
    const bool unbounded = Preformatted && !BreakWord;
    // The lines' record made about its size at once: under Wine's heap each
    // regrowth leaves a free block that later allocations search through.
    if (const TMyFont* font = Fonts.empty() ? nullptr : Fonts[0].Font; font && avail > 0 && !unbounded)
        Lines.reserve(std::min(Text.size(), Text.size() * std::max(font->AveCharWidth, 1) / avail + 2));
    const int savedWidth = indent.Width;
    if (unbounded) indent.Width = 32000;
    TLineArranger arranger(*this, device, indent, x, y, maxWidth, boxes);
    const int height = arranger.Run();
    indent.Width = savedWidth;
    if (unbounded) {
        int minWidth = 0;
        MeasureWidths(device, minWidth, maxWidth);
    }
    return height;
}

}  // namespace kf
