#pragma once
// Labels: TLabel draws its caption without a window (aligned, laid out,
// wrapped, with ellipsis, greyed when disabled) and sizes itself to it;
// TStaticText is the same text in a STATIC window.
#include "ui/GraphicControl.h"
#include "ui/StdTypes.h"
#include "ui/WinControl.h"

namespace kf {

class TCustomLabel : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TCustomLabel(TComponent* owner);

    void SetText(const std::wstring& text) override;
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);
    TEllipsisPosition EllipsisPosition() const { return ellipsis_; }
    void SetEllipsisPosition(TEllipsisPosition position);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint(TCanvas& canvas) override;
    void FontChanged() override;
    // Sizes the control to its caption when AutoSize is on.
    virtual void AdjustBounds();
    // Draws (or with DT_CALCRECT measures into Rect) the caption.
    virtual void DoDrawText(TCanvas& canvas, RECT& rect, UINT flags);
    // The one drawing call of DoDrawText.
    virtual void DrawCaption(TCanvas& canvas, const std::wstring& text, RECT& rect, UINT flags);
    // Measures the caption with AdjustBounds' flags, within Rect's size.
    SIZE MeasureCaption(const RECT& rect);

private:
    void Changed();

    bool autoSize_ = true;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TTextLayout layout_ = TTextLayout::tlTop;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool showAccelChar_ = true;
    TEllipsisPosition ellipsis_ = TEllipsisPosition::epNone;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
    KF_CLASS_INFO
public:
    using TCustomLabel::TCustomLabel;
};

// The caption cut at its last words so that it fits Rect in one client
// height (or one line) with "..." appended; empty when nothing fits.
// Flags: the word-wrapping DrawText flags it is measured with.
std::wstring FitWithEllipsis(TCanvas& canvas, std::wstring text, const RECT& rect, UINT flags, int clientHeight);

// The size of Text measured into Measured (DT_CALCRECT, with Font and
// Flags), widened to what its ink reaches: what a caption sized to its
// text takes.
SIZE InkedCaptionSize(const TFont& font, const std::wstring& text, const RECT& measured, UINT flags);

// The label's published properties, for its descendants' tables.
extern const std::span<const TPropInfo> LabelProps;

enum class TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TStaticText(TComponent* owner);
    void SetText(const std::wstring& text) override;
    // On (the default), the control takes its caption's size, on one line,
    // with its border; off, it keeps the bounds it is given.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle style);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool show);

    void Loaded() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void FontChanged() override;

private:
    void AdjustBounds();

    bool autoSize_ = true;
    TAlignment alignment_ = TAlignment::taLeftJustify;
    TStaticBorderStyle borderStyle_ = TStaticBorderStyle::sbsNone;
    bool showAccelChar_ = true;
};

}  // namespace kf
