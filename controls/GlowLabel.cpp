#include "controls/GlowLabel.h"

#include "controls/Composition.h"
#include "controls/Win11Forms.h"
#include "ui/GdiObject.h"
#include "ui/PropertyTables.h"

namespace kf {

const TClassInfo& TCustomGlowLabel::StaticClassInfo() {
    static const TClassInfo info{L"TCustomGlowLabel", &TCustomLabel::StaticClassInfo()};
    return info;
}

const TClassInfo& TGlowLabel::StaticClassInfo() {
    using G = TCustomGlowLabel;
    // Glow and GlowSize have no default: they are always stored.
    static const TPropInfo props[] = {
        Prop<&G::Glow, &G::SetGlow>(L"Glow", TypeBoolean),
        Prop<&G::GlowSize, &G::SetGlowSize>(L"GlowSize", TypeInteger),
        ControlProps::BiDiMode,
        ControlProps::ParentBiDiMode,
        Prop<&G::OnMouseDown>(L"OnMouseDown", TypeMouseEvent),
        Prop<&G::OnMouseUp>(L"OnMouseUp", TypeMouseEvent),
        KeptControlProps::OnMouseMove,
        KeptControlProps::OnMouseEnter,
        KeptControlProps::OnMouseLeave,
    };
    static const TClassInfo base{L"TGlowLabelBase", &TCustomGlowLabel::StaticClassInfo(), nullptr, LabelProps};
    static const TClassInfo info{L"TGlowLabel", &base, &Construct<TGlowLabel>, props};
    return info;
}

void TCustomGlowLabel::SetGlow(bool glow) {
    if (glow == glow_) return;
    glow_ = glow;
    GlowChanged();
}

void TCustomGlowLabel::SetGlowSize(int size) {
    if (size == glowSize_) return;
    glowSize_ = size;
    GlowChanged();
}

void TCustomGlowLabel::GlowChanged() {
    AdjustBounds();
    Invalidate();
}

void TCustomGlowLabel::AdjustBounds() {
    RECT r = BoundsRect();
    bool changed = false;
    // Streamed bounds already include the margin of the streamed glow.
    if (GlowActive() && InState(csReading)) marginApplied_ = true, appliedSize_ = glowSize_;
    if (marginApplied_) {
        int m = GlowMargin(appliedSize_);
        InflateRect(&r, -m, -m);
        marginApplied_ = false;
        changed = true;
    }
    if (!InState(csReading | csLoading) && AutoSize()) {
        SIZE size = MeasureCaption(r);
        if (Alignment() == TAlignment::taRightJustify) r.left = r.right - size.cx;
        r.right = r.left + size.cx;
        r.bottom = r.top + size.cy;
        changed = true;
    }
    if (GlowActive()) {
        int m = GlowMargin(glowSize_);
        InflateRect(&r, m, m);
        marginApplied_ = true;
        appliedSize_ = glowSize_;
        changed = true;
    }
    if (changed) SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TCustomGlowLabel::DrawCaption(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT flags) {
    bool calculating = (flags & DT_CALCRECT) != 0;
    RECT r = rect;
    if (GlowActive() && !calculating) {
        int m = GlowMargin(glowSize_);
        int dx = Alignment() == TAlignment::taLeftJustify ? m : Alignment() == TAlignment::taRightJustify ? -m : 0;
        int dy = Layout() == TTextLayout::tlTop ? m : Layout() == TTextLayout::tlBottom ? -m : 0;
        OffsetRect(&r, dx, dy);
    }
    bool onGlass = Win11Forms::IsOnGlassFrame(*this);
    if (onGlass && !calculating) {
        TSelectObject font(canvas.Handle(), canvas.Font().Handle());
        COLORREF color = ColorToRGB(canvas.Font().Color());
        if (Composition().DrawCompositedText(canvas.Handle(), text, r, flags, color, GlowActive() ? glowSize_ : 0))
            return;
    }
    canvas.DrawText(text, r, flags);
    if (calculating) rect = r;
}

}  // namespace kf
