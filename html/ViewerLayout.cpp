#include "html/ViewerLayout.h"

#include <algorithm>

namespace kf {

int& VerticalBarBalance() {
    static int balance = 0;
    return balance;
}

TViewArea ComputeViewArea(const TViewGeometry& g, int contentWidth, int contentHeight) {
    TViewArea a;
    a.BorderTotal = g.BorderTotal;
    a.Inset = g.BorderTotal / 2;
    a.Width = g.Width - g.BorderTotal;
    a.Height = g.Height - g.BorderTotal;
    switch (g.Bars) {
    case TScrollStyle::ssNone: break;
    case TScrollStyle::ssHorizontal:
        a.HorzBar = a.Width < contentWidth;
        if (a.HorzBar) a.Height -= g.BarWidth;
        break;
    case TScrollStyle::ssVertical:
    case TScrollStyle::ssBoth:
        a.VertBar = g.ShowVScroll || a.Height < contentHeight;
        if (a.VertBar) a.Width -= g.BarWidth;
        if (g.Bars == TScrollStyle::ssVertical) break;
        a.HorzBar = a.Width < contentWidth;
        if (!a.HorzBar) break;
        a.Height -= g.BarWidth;
        // The horizontal bar can make a vertical one necessary.
        if (!a.VertBar && a.Height < contentHeight) {
            a.VertBar = true;
            a.Width -= g.BarWidth;
        }
        break;
    }
    return a;
}

namespace {

class TBarLayout {
public:
    TBarLayout(const TViewGeometry& g, const TLayoutAtSize& layout, TLaidOutSize& laidOut)
        : g_(g), layout_(layout), laidOut_(laidOut), base_(Frame(g)) {}

    TViewArea Run() {
        if (g_.Bars == TScrollStyle::ssNone || g_.Bars == TScrollStyle::ssHorizontal) {
            At(base_.Width);
        } else {
            const bool needed = VerticalBarBalance() >= 0 ? NarrowFirst() : WideFirst();
            if (laidOut_.Height > 0 && !g_.ShowVScroll) VerticalBarBalance() += needed ? 1 : -1;
        }
        return ComputeViewArea(g_, laidOut_.ScrollWidth, laidOut_.Height);
    }

private:
    // The space inside the frame. A bar that always shows is taken off
    // once, where the narrow width is tried.
    static TViewArea Frame(TViewGeometry g) {
        g.Bars = TScrollStyle::ssNone;
        return ComputeViewArea(g, 0, 0);
    }
    void At(int width) {
        laidOut_ = layout_(width, base_.Height);
        laidOut_.ScrollWidth = std::min(laidOut_.ScrollWidth, kMaxScrollWidth);
    }
    bool VertBar() const { return ComputeViewArea(g_, laidOut_.ScrollWidth, laidOut_.Height).VertBar; }

    // Recent documents needed the bar: try the narrow width first.
    bool NarrowFirst() {
        At(base_.Width - g_.BarWidth);
        if (g_.ShowVScroll || laidOut_.Height <= 0) return true;
        // A document more than twice the view's height keeps its bar without a check.
        if (VertBar() && laidOut_.Height > 2 * base_.Height) return true;
        At(base_.Width);
        if (!VertBar()) return false;
        At(base_.Width - g_.BarWidth);
        return true;
    }

    bool WideFirst() {
        if (g_.ShowVScroll) {
            At(base_.Width - g_.BarWidth);
            return true;
        }
        At(base_.Width);
        if (!VertBar()) return false;
        At(base_.Width - g_.BarWidth);
        if (VertBar()) return true;
        At(base_.Width);
        return false;
    }

    const TViewGeometry& g_;
    const TLayoutAtSize& layout_;
    TLaidOutSize& laidOut_;
    TViewArea base_;
};

}  // namespace

TViewArea LayoutForBars(const TViewGeometry& geometry, const TLayoutAtSize& layoutAtSize, TLaidOutSize& laidOut) {
    return TBarLayout(geometry, layoutAtSize, laidOut).Run();
}

}  // namespace kf
