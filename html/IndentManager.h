#pragma once
// Where the free horizontal space of a cell begins and ends at any y: the
// content edges of the containers being laid out, narrowed by floats.
// Edges are kept relative to Offset; the *EdgeAt operations add it.
#include <vector>

namespace kf {

// A container record states its owner's content edge from Top down; a float
// record (no owner) the outer edge of a float between Top and Bottom.
// Containers push their records with themselves as CurrentOwner.
struct IndentRec {
    int Edge = 0;  // left side: right edge of the used space; right side: its left edge
    int Top = 0;
    int Bottom = 0;  // exclusive
    const void* Owner = nullptr;
    bool Float = false;
};

class TIndentManager {
public:
    static constexpr int kNoBottom = 9999999;

    void Init(int offset, int width);
    // Before painting: the records of the last layout stay.
    void PreparePaint(int offset);

    int LeftOffsetAt(int y) const;
    int RightOffsetAt(int y) const;
    int LeftEdgeAt(int y) const { return LeftOffsetAt(y) + Offset; }
    int RightEdgeAt(int y) const { return RightOffsetAt(y) + Offset; }

    // A container record of CurrentOwner; the index is for the matching pop.
    int PushLeftEdge(int x, int top);
    int PushRightEdge(int x, int top);
    void PopLeftEdge(int index);
    void PopRightEdge(int index);

    IndentRec AddLeftFloat(int top, int bottom, int width);
    IndentRec AddRightFloat(int top, int bottom, int width);
    // The absolute x of a float of Width; Y moves down to where it fits.
    int PlaceLeftFloat(int& y, int width, int lineUsed, int lineHeight) const;
    int PlaceRightFloat(int& y, int width, int lineUsed, int lineHeight) const;

    // The nearest float bottom below Y; Y when there is none.
    int NextFloatEnd(int y) const;
    // The lowest float bottom; 0 without floats.
    int FloatsBottom() const;
    // One past the lowest float bottom of each side; 0 for a side without floats.
    void SideBottoms(int& leftY, int& rightY) const;
    // How far below Y something that clears the floats (1 left, 2 right,
    // 3 both) starts: to a pixel above the lowest float bottom; 0 for none.
    int ClearDistance(int y, int clear) const;

    int Offset = 0;
    int Width = 0;
    int ClipWidth = 0;  // stored by painters for clipping preformatted text
    const void* CurrentOwner = nullptr;

private:
    struct TCandidate {
        int X = 0, Y = 0;
        bool Found = false;
    };
    bool Owned(const IndentRec& rec) const { return !rec.Float && rec.Owner == CurrentOwner; }
    bool Counts(const IndentRec& rec) const { return rec.Float || rec.Owner == CurrentOwner; }
    TCandidate SearchSide(const std::vector<IndentRec>& recs, bool leftSide, bool placingLeft, int y0, int width,
                          int& maxBottom, const IndentRec*& owned) const;
    int SearchBelowFloats(int& y, int width, bool placingLeft) const;
    static int LowestFloat(const std::vector<IndentRec>& recs);

    std::vector<IndentRec> leftRecs_, rightRecs_;
};

}  // namespace kf
