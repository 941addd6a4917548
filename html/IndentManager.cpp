#include "html/IndentManager.h"

#include <algorithm>
#include <climits>

namespace kf {

void TIndentManager::Init(int offset, int width) {
    Offset = offset;
    Width = width;
    leftRecs_.clear();
    rightRecs_.clear();
    CurrentOwner = nullptr;
}

void TIndentManager::PreparePaint(int offset) {
    Offset = offset;
    CurrentOwner = nullptr;
}

int TIndentManager::LeftOffsetAt(int y) const {
    int best = -INT_MAX;
    bool found = false;
    int fallback = 0;
    for (const IndentRec& rec : leftRecs_) {
        if (rec.Top <= y && y < rec.Bottom && Counts(rec) && rec.Edge > best) best = rec.Edge, found = true;
        // The owner's last record holds also where no record covers Y.
        if (Owned(rec)) fallback = rec.Edge;
    }
    return found ? best : fallback;
}

int TIndentManager::RightOffsetAt(int y) const {
    int best = INT_MAX;
    bool found = false;
    for (const IndentRec& rec : rightRecs_)
        if (rec.Top <= y && y < rec.Bottom && Counts(rec) && rec.Edge < best) best = rec.Edge, found = true;
    if (found) return best;
    for (auto it = leftRecs_.rbegin(); it != leftRecs_.rend(); ++it)
        if (Owned(*it)) return it->Edge + Width;
    return Width;
}

int TIndentManager::PushLeftEdge(int x, int top) {
    leftRecs_.push_back({x, top, kNoBottom, CurrentOwner, false});
    return static_cast<int>(leftRecs_.size()) - 1;
}

int TIndentManager::PushRightEdge(int x, int top) {
    rightRecs_.push_back({x, top, kNoBottom, CurrentOwner, false});
    return static_cast<int>(rightRecs_.size()) - 1;
}

void TIndentManager::PopLeftEdge(int index) {
    if (index >= 0 && index < static_cast<int>(leftRecs_.size())) leftRecs_.erase(leftRecs_.begin() + index);
}

void TIndentManager::PopRightEdge(int index) {
    if (index >= 0 && index < static_cast<int>(rightRecs_.size())) rightRecs_.erase(rightRecs_.begin() + index);
}

IndentRec TIndentManager::AddLeftFloat(int top, int bottom, int width) {
    leftRecs_.push_back({LeftOffsetAt(top) + width, top, bottom, nullptr, true});
    return leftRecs_.back();
}

IndentRec TIndentManager::AddRightFloat(int top, int bottom, int width) {
    rightRecs_.push_back({RightOffsetAt(top) - width, top, bottom, nullptr, true});
    return rightRecs_.back();
}

int TIndentManager::PlaceLeftFloat(int& y, int width, int lineUsed, int lineHeight) const {
    const int left = LeftOffsetAt(y);
    if (RightOffsetAt(y) >= left + width + lineUsed) return left + Offset;
    if (lineHeight > 0 && RightOffsetAt(y + lineHeight) >= left + width) {
        y += lineHeight;  // below the line being built
        return left + Offset;
    }
    return SearchBelowFloats(y, width, true) + Offset;
}

int TIndentManager::PlaceRightFloat(int& y, int width, int lineUsed, int lineHeight) const {
    const int x = RightOffsetAt(y) - width;
    if (x >= LeftOffsetAt(y) + lineUsed) return x + Offset;
    if (lineHeight > 0 && x >= LeftOffsetAt(y + lineHeight)) {
        y += lineHeight;
        return x + Offset;
    }
    return SearchBelowFloats(y, width, false) + Offset;
}

// The nearest bottom below Y0 of a float that defines its side's edge just
// above that bottom and beside which Width fits there; the walk stops at the
// current owner's own record, the side's edge when no float gives room.
TIndentManager::TCandidate TIndentManager::SearchSide(const std::vector<IndentRec>& recs, bool leftSide,
                                                      bool placingLeft, int y0, int width, int& maxBottom,
                                                      const IndentRec*& owned) const {
    TCandidate candidate;
    for (auto it = recs.rbegin(); it != recs.rend(); ++it) {
        if (!it->Float) {
            if (it->Owner == CurrentOwner) {
                owned = &*it;
                break;
            }
            continue;
        }
        const int bottom = it->Bottom;
        if (bottom <= y0 || (candidate.Found && bottom >= candidate.Y)) continue;
        const int edge = leftSide ? LeftOffsetAt(bottom - 1) : RightOffsetAt(bottom - 1);
        if (edge != it->Edge) continue;
        maxBottom = std::max(maxBottom, bottom);
        const int left = LeftOffsetAt(bottom), right = RightOffsetAt(bottom);
        if (right - width >= left) candidate = {placingLeft ? left : right - width, bottom, true};
    }
    return candidate;
}

int TIndentManager::SearchBelowFloats(int& y, int width, bool placingLeft) const {
    int maxBottom = y;
    const IndentRec *leftOwned = nullptr, *rightOwned = nullptr;
    const TCandidate left = SearchSide(leftRecs_, true, placingLeft, y, width, maxBottom, leftOwned);
    const TCandidate right = SearchSide(rightRecs_, false, placingLeft, y, width, maxBottom, rightOwned);
    if (!left.Found && !right.Found) {
        y = maxBottom;
        if (placingLeft) return leftOwned ? leftOwned->Edge : 0;
        return (rightOwned ? rightOwned->Edge : Width) - width;
    }
    // At an equal y the right side's candidate wins.
    const TCandidate& chosen = left.Found && (!right.Found || left.Y < right.Y) ? left : right;
    y = chosen.Y;
    return chosen.X;
}

int TIndentManager::NextFloatEnd(int y) const {
    int next = INT_MAX;
    for (const auto* recs : {&leftRecs_, &rightRecs_})
        for (const IndentRec& rec : *recs)
            if (rec.Float && rec.Bottom > y) next = std::min(next, rec.Bottom);
    return next == INT_MAX ? y : next;
}

int TIndentManager::LowestFloat(const std::vector<IndentRec>& recs) {
    int lowest = -1;
    for (const IndentRec& rec : recs)
        if (rec.Float) lowest = std::max(lowest, rec.Bottom);
    return lowest;
}

int TIndentManager::FloatsBottom() const {
    return std::max({LowestFloat(leftRecs_), LowestFloat(rightRecs_), 0});
}

void TIndentManager::SideBottoms(int& leftY, int& rightY) const {
    leftY = LowestFloat(leftRecs_) + 1;
    rightY = LowestFloat(rightRecs_) + 1;
}

int TIndentManager::ClearDistance(int y, int clear) const {
    int left = 0, right = 0;
    SideBottoms(left, right);
    const int l = left > y ? left - y - 1 : 0, r = right > y ? right - y - 1 : 0;
    switch (clear) {
    case 1: return l;
    case 2: return r;
    case 3: return std::max(l, r);
    default: return 0;
    }
}

}  // namespace kf
