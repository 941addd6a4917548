#pragma once
// Where the caret places and the characters of a laid-out line show. The
// painter draws each piece of a line (a font run within it, up to an
// object) in the order the system's bidirectional levels give it: what
// stands above the line's level runs right to left, the numbers in it (an
// even level again) left to right. Caret placement, hit tests and the
// selection's highlight follow that order, not the order of the text.
#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "html/SectionText.h"

namespace kf {

struct TStretch {
    int Start = 0, End = 0;
};

// A line's reversed stretches and the upright stretches within them, in
// the order of the text.
class TLineLevels {
public:
    TLineLevels(const TSectionText& s, const LineRec& line);
    const std::vector<TStretch>& Reversed() const { return reversed_; }
    const std::vector<TStretch>& Upright() const { return upright_; }

private:
    void AddPiece(std::wstring_view piece, int start);

    std::vector<TStretch> reversed_, upright_;
};

// The x (layout coordinates) of a line's caret places and characters where
// they show, asked in the order of the text: one pass over the line however
// many are asked. One cursor answers either XAt or Extents.
class TCaretCursor {
public:
    TCaretCursor(const TSectionText& s, IHtmlDevice& device, const LineRec& line);

    // The caret place before Index: the leading side of the character
    // there, which in right-to-left text is its right side; the place after
    // a reversed stretch is its left side.
    int XAt(int index);
    // Where the characters [From, To) show: the left and right of each
    // stretch of them of one direction, in the order of the text.
    std::vector<std::pair<int, int>> Extents(int from, int to);
    // The x of the place before Index were the line drawn in the order of
    // its text, as the painter advances along it; asked before the places
    // and characters from Index on.
    int InTextOrder(int index) { return at_.XAt(index); }
    // The places from Index on stand left to right.
    bool InOrderFrom(int index) const;
    // After XAt(Index): the reversed stretch whose place Index is, outside
    // the numbers in it, with the x of its left side; its places after
    // Index stand further left. Null elsewhere.
    const TStretch* ReversedAt(int index, int& left) const;
    // After XAt(R's start): whether numbers stand within reversed stretch R.
    bool UprightWithin(const TStretch& r) const;
    bool HasReversed() const { return !levels_.Reversed().empty(); }

private:
    // Brings Index's reversed stretch in, measuring its ends once; false
    // where Index lies in none.
    bool EnterReversed(int index);
    bool EnterUpright(int index);

    const TLineLevels& levels_;
    TLineCursor at_, ends_, uprightEnds_;
    size_t stretch_ = 0, upright_ = 0;
    std::optional<size_t> entered_, enteredUpright_;
    bool uprightAt_ = false;  // the last place asked lies in numbers within a reversed stretch
    int start_ = 0, end_ = 0, uprightStart_ = 0, uprightEnd_ = 0;
};

}  // namespace kf
