#pragma once
// Windowless decorations: TShape (a filled and outlined figure), TBevel (a
// sunken or raised frame or line), TImage (a picture: plain, stretched,
// centred, proportional, transparent) and TGauge (a progress figure with its
// percentage).
#include "ui/Graphic.h"
#include "ui/GraphicControl.h"

namespace kf {

enum class TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TShape(TComponent* owner);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);
    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }

protected:
    void Paint(TCanvas& canvas) override;

private:
    TPen* PenObject() const { return const_cast<TPen*>(&pen_); }
    TBrush* BrushObject() const { return const_cast<TBrush*>(&brush_); }
    friend struct ShapeProps;

    TShapeType shape_ = TShapeType::stRectangle;
    TPen pen_;
    TBrush brush_;
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void Paint(TCanvas& canvas) override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
};

class TImage : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TImage(TComponent* owner);
    TPicture& Picture() { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool proportional);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // Sizes the control to its picture whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Where the picture is drawn in the client area.
    RECT DestRect() const;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TPicture* PictureObject() const { return const_cast<TPicture*>(&picture_); }
    void PictureChanged(TObject*);
    friend struct ImageProps;

    TPicture picture_;
    bool stretch_ = false, center_ = false, proportional_ = false, transparent_ = false, autoSize_ = false;
};

// A windowless area that its OnPaint draws, on Canvas while it paints.
class TPaintBox : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TPaintBox(TComponent* owner);
    TCanvas* Canvas() const { return canvas_; }
    TNotifyEvent OnPaint;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TCanvas* canvas_ = nullptr;
};

enum class TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TGauge : public TGraphicControl {
    KF_CLASS_INFO
public:
    explicit TGauge(TComponent* owner);
    TGaugeKind Kind() const { return kind_; }
    void SetKind(TGaugeKind kind);
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    int Progress() const { return progress_; }
    void SetProgress(int value);
    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor color);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    bool ShowText() const { return showText_; }
    void SetShowText(bool show);
    // Progress as a whole percentage of the range (0 for an empty range).
    int PercentDone() const;

protected:
    void Paint(TCanvas& canvas) override;

private:
    TGaugeKind kind_ = TGaugeKind::gkHorizontalBar;
    int minValue_ = 0, maxValue_ = 100, progress_ = 0;
    TColor foreColor_ = clBlack, backColor_ = clWhite;
    bool showText_ = true;
};

}  // namespace kf
