// Aligning, centring and spacing the selected controls, and snapping a
// control to the grid.
#include <climits>

#include "designer/FormDesigner.h"
#include "designer/GrabHandles.h"

namespace kf {

namespace {

// One direction of an alignment: the position, extent and parent extent of
// a control along it.
struct Axis {
    bool Horizontal;
    int Pos(const TControl* c) const { return Horizontal ? c->Left() : c->Top(); }
    int Size(const TControl* c) const { return Horizontal ? c->Width() : c->Height(); }
    int ParentSize(const TControl* c) const {
        RECT r = c->Parent()->ClientRect();
        return Horizontal ? r.right : r.bottom;
    }
    void SetPos(TControl* c, int pos) const {
        if (Horizontal) c->SetBounds(pos, c->Top(), c->Width(), c->Height());
        else c->SetBounds(c->Left(), pos, c->Width(), c->Height());
    }
};

// List: the unlocked selection from the last selected to the first; its
// last element is the primary.
void AlignAxis(const Axis& axis, int mode, const std::vector<TControl*>& list, bool limitToControls) {
    if (mode == 0 || list.empty()) return;
    TControl* ref = list.back();
    size_t n = list.size();
    switch (mode) {
    case 1:
        if (n >= 2) for (TControl* c : list) axis.SetPos(c, axis.Pos(ref));
        break;
    case 2:
        if (n >= 2) {
            int centre = axis.Pos(ref) + axis.Size(ref) / 2;
            if (limitToControls)
                for (TControl* c : list)
                    if (axis.ParentSize(c) < centre + axis.Size(c) / 2) centre = axis.ParentSize(c) - axis.Size(c) / 2;
            for (TControl* c : list) axis.SetPos(c, centre - axis.Size(c) / 2);
        }
        break;
    case 3:
        if (n >= 2) for (TControl* c : list) axis.SetPos(c, axis.Pos(ref) + axis.Size(ref) - axis.Size(c));
        break;
    case 4:
        if (n >= 2) {
            int first = axis.Pos(list.front());
            int step = (axis.Pos(list.back()) - first) / static_cast<int>(n - 1);
            for (size_t i = 0; i < n; ++i) axis.SetPos(list[i], first + step * static_cast<int>(i));
        }
        break;
    case 5: {
        int low = INT_MAX, high = INT_MIN;
        for (TControl* c : list) low = std::min(low, axis.Pos(c)), high = std::max(high, axis.Pos(c) + axis.Size(c));
        int shift = (axis.ParentSize(ref) + low - high) / 2 - low;
        for (TControl* c : list) axis.SetPos(c, axis.Pos(c) + shift);
        break;
    }
    }
}

// Keeps the whole selection inside the primary's parent.
void KeepInside(const Axis& axis, const std::vector<TControl*>& list) {
    int low = INT_MAX, high = INT_MIN;
    for (TControl* c : list) low = std::min(low, axis.Pos(c)), high = std::max(high, axis.Pos(c) + axis.Size(c));
    int shift = low < 0 ? -low : 0;
    if (int limit = axis.ParentSize(list.back()); high + shift > limit) shift -= high + shift - limit;
    if (shift)
        for (TControl* c : list) axis.SetPos(c, axis.Pos(c) + shift);
}

}  // namespace

void TCustomFormDesigner::AlignControls(int horizontal, int vertical) {
    if (!active_ || selection_.empty()) return;
    KeepSiblingSelection(selection_.front(), true);
    if (selection_.empty()) return;
    std::vector<TControl*> list;
    for (auto it = selection_.rbegin(); it != selection_.rend(); ++it)
        if (!IsLocked(*it)) list.push_back(*it);
    if (list.empty()) return;
    bool limit = MoveLimitMode == TMoveLimitMode::lmControls;
    AlignAxis(Axis{true}, horizontal, list, limit);
    AlignAxis(Axis{false}, vertical, list, limit);
    if (limit) KeepInside(Axis{true}, list), KeepInside(Axis{false}, list);
    UpdateSelectionView();
    DoMoveSizeControl();
    DoChange();
}

void TCustomFormDesigner::AlignToGrid(TControl* control) {
    if (!active_ || !IsDesignableControl(control) || IsLocked(control) || IsTransparent(control) ||
        IsProtected(control))
        return;
    int g = gridStep_;
    auto snap = [g](int v) { return v % g < g / 2 ? g * (v / g) : g * (v / g + 1); };
    control->SetBounds(snap(control->Left()), snap(control->Top()), control->Width(), control->Height());
    UpdateSelectionView();
    OnMoveSizeControl(this, control);
    DoChange();
}

}  // namespace kf
