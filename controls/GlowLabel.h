#pragma once
// Glow labels: a label that, on a glass frame, draws its caption with the
// theme's composited text and a glow of GlowSize pixels, and grows its
// bounds by the glow's margin (ceil(GlowSize / 2) + 1 on each side) so that
// the glow is not clipped. Off glass it draws as a plain label, still moved
// in by the margin.
#include "ui/Label.h"

namespace kf {

class TCustomGlowLabel : public TCustomLabel {
    KF_CLASS_INFO
public:
    explicit TCustomGlowLabel(TComponent* owner) : TCustomLabel(owner) {}
    bool Glow() const { return glow_; }
    void SetGlow(bool glow);
    int GlowSize() const { return glowSize_; }
    void SetGlowSize(int size);
    bool GlowActive() const { return glow_ && glowSize_ > 0; }

protected:
    void AdjustBounds() override;
    void DrawCaption(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT flags) override;

private:
    void GlowChanged();

    bool glow_ = false;
    int glowSize_ = 10;
    int appliedSize_ = 0;
    bool marginApplied_ = false;
};

class TGlowLabel : public TCustomGlowLabel {
    KF_CLASS_INFO
public:
    using TCustomGlowLabel::TCustomGlowLabel;
};

// The margin a glow of Size needs on each side.
constexpr int GlowMargin(int size) { return (size + 1) / 2 + 1; }

}  // namespace kf
