#include "html/LineCaret.h"

#include <algorithm>
#include <memory>

#include "html/VisualOrder.h"

namespace kf {

// The pieces as the painter cuts them, without the line's end space or
// break, which it does not draw.
TLineLevels::TLineLevels(const TSectionText& s, const LineRec& line) {
    const int end = line.Start + line.CharCount;
    for (int p = line.Start; p < end;) {
        if (IsObjectMarker(s.Text[p])) {
            ++p;
            continue;
        }
        const int runEnd = std::min(s.FontRunEnd(p), end);
        const int q = static_cast<int>(
            std::find_if(s.Text.begin() + p + 1, s.Text.begin() + runEnd, IsObjectMarker) - s.Text.begin());
        int shown = q;
        if (q == end && (s.Text[q - 1] == L' ' || s.Text[q - 1] == kLineBreakMarker)) --shown;
        AddPiece(std::wstring_view(s.Text).substr(p, shown - p), p);
        p = q;
    }
}

void TLineLevels::AddPiece(std::wstring_view piece, int start) {
    if (std::none_of(piece.begin(), piece.end(), IsRightToLeft)) return;
    const std::vector<BYTE> levels = BidiLevels(piece);
    auto extend = [](std::vector<TStretch>& stretches, int at, bool goesOn) {
        if (goesOn) ++stretches.back().End;
        else stretches.push_back({at, at + 1});
    };
    for (size_t i = 0; i < levels.size(); ++i) {
        if (levels[i] == 0) continue;
        const int at = start + static_cast<int>(i);
        extend(reversed_, at, i > 0 && levels[i - 1] > 0);
        if (levels[i] % 2 == 0) extend(upright_, at, i > 0 && levels[i - 1] > 0 && levels[i - 1] % 2 == 0);
    }
}

const TLineLevels& TSectionText::LevelsOf(const LineRec& line) const {
    auto& levels = lineLevels_[{line.Start, line.CharCount}];
    if (!levels) levels = std::make_shared<const TLineLevels>(*this, line);
    return *levels;
}

TCaretCursor::TCaretCursor(const TSectionText& s, IHtmlDevice& device, const LineRec& line)
    : levels_(s.LevelsOf(line)), at_(s, device, line), ends_(s, device, line), uprightEnds_(s, device, line) {}

int TCaretCursor::XAt(int index) {
    const auto& reversed = levels_.Reversed();
    // A place between two reversed stretches belongs to the second.
    while (stretch_ < reversed.size() &&
           (reversed[stretch_].End < index ||
            (reversed[stretch_].End == index && stretch_ + 1 < reversed.size() &&
             reversed[stretch_ + 1].Start == index)))
        ++stretch_;
    if (!EnterReversed(index)) return at_.XAt(index);
    if (index == reversed[stretch_].End) return start_;
    const bool upright = uprightAt_ = EnterUpright(index);
    const int x = at_.XAt(index);
    return upright ? start_ + end_ - uprightEnd_ + (x - uprightStart_) : start_ + end_ - x;
}

std::vector<std::pair<int, int>> TCaretCursor::Extents(int from, int to) {
    const auto& reversed = levels_.Reversed();
    const auto& upright = levels_.Upright();
    std::vector<std::pair<int, int>> extents;
    for (int i = from; i < to;) {
        while (stretch_ < reversed.size() && reversed[stretch_].End <= i) ++stretch_;
        const bool inReversed = EnterReversed(i), isUpright = inReversed && EnterUpright(i);
        int end = to;
        if (stretch_ < reversed.size())
            end = std::min(end, inReversed ? reversed[stretch_].End : reversed[stretch_].Start);
        if (isUpright) end = std::min(end, upright[upright_].End);
        else if (inReversed && upright_ < upright.size()) end = std::min(end, std::max(upright[upright_].Start, i + 1));
        const int left = at_.XAt(i), right = at_.XAt(end);
        if (!inReversed) extents.emplace_back(left, right);
        else if (isUpright) extents.emplace_back(start_ + end_ - uprightEnd_ + (left - uprightStart_),
                                                 start_ + end_ - uprightEnd_ + (right - uprightStart_));
        else extents.emplace_back(start_ + end_ - right, start_ + end_ - left);
        i = end;
    }
    return extents;
}

bool TCaretCursor::InOrderFrom(int index) const {
    return levels_.Reversed().empty() || levels_.Reversed().back().End < index;
}

const TStretch* TCaretCursor::ReversedAt(int index, int& left) const {
    const auto& reversed = levels_.Reversed();
    if (stretch_ == reversed.size() || index < reversed[stretch_].Start || index >= reversed[stretch_].End ||
        uprightAt_)
        return nullptr;
    left = start_;
    return &reversed[stretch_];
}

bool TCaretCursor::UprightWithin(const TStretch& r) const {
    const auto& upright = levels_.Upright();
    return upright_ < upright.size() && upright[upright_].Start < r.End;
}

bool TCaretCursor::EnterReversed(int index) {
    const auto& reversed = levels_.Reversed();
    if (stretch_ == reversed.size() || index < reversed[stretch_].Start) return false;
    if (entered_ != stretch_) {
        entered_ = stretch_;
        start_ = at_.XAt(reversed[stretch_].Start), end_ = ends_.XAt(reversed[stretch_].End);
    }
    return true;
}

bool TCaretCursor::EnterUpright(int index) {
    const auto& upright = levels_.Upright();
    while (upright_ < upright.size() && upright[upright_].End <= index) ++upright_;
    if (upright_ == upright.size() || index < upright[upright_].Start) return false;
    if (enteredUpright_ != upright_) {
        enteredUpright_ = upright_;
        uprightStart_ = at_.XAt(upright[upright_].Start), uprightEnd_ = uprightEnds_.XAt(upright[upright_].End);
    }
    return true;
}

}  // namespace kf
