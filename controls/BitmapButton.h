#pragma once
// The Qz bitmap button: a focusable push or toggle button drawn from up to
// six bitmaps (up, up and focused, disabled, down, stay-down, hot), with an
// optional border, a caption beside the bitmap, colour-keyed transparency,
// radio-style groups and a modal result for the form it closes.
#include "controls/GlyphButtonBase.h"
#include "ui/Bitmap.h"
#include "ui/Buttons.h"

namespace kf {

class TQzButtonBitmaps : public TPersistent {
    KF_CLASS_INFO
public:
    TQzButtonBitmaps();
    enum TKind { Up, UpAndFocused, Disabled, Down, StayDown, Hot, Count };
    TBitmap& Bitmap(TKind kind) { return bitmaps_[kind]; }
    const TBitmap& Bitmap(TKind kind) const { return bitmaps_[kind]; }
    template <TKind Kind>
    TBitmap* Get() const {
        return const_cast<TBitmap*>(&bitmaps_[Kind]);
    }
    template <TKind Kind>
    void Set(TBitmap* bitmap) {
        if (bitmap) bitmaps_[Kind].Assign(*bitmap);
    }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color);

    TNotifyEvent OnChange;

private:
    void Changed(TObject*) { OnChange(this); }

    TBitmap bitmaps_[Count];
    TColor transparentColor_ = 0x00008080;
};

enum class TQzButtonBorder { bbNone, bbSingle, bbButton };
enum class TQzButtonStyle { bsAutoDetect, bsWin31, bsNew };
enum class TQzButtonSize { bszNeither, bszButtonToBitmap, bszStretchToButton, bszTileToButton };

class TQzBmpButton : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TQzBmpButton(TComponent* owner);
    ~TQzBmpButton() override;

    TQzButtonBitmaps* Bitmaps() const { return const_cast<TQzButtonBitmaps*>(&bitmaps_); }
    TQzButtonBorder ButtonBorder() const { return border_; }
    void SetButtonBorder(TQzButtonBorder value);
    TQzButtonStyle ButtonStyle() const { return style_; }
    void SetButtonStyle(TQzButtonStyle value);
    TQzButtonSize ButtonSize() const { return size_; }
    void SetButtonSize(TQzButtonSize value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value) { Store(layout_, value); }
    int Margin() const { return margin_; }
    // Values below -1 are ignored; -1 centres.
    void SetMargin(int value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value) { Store(spacing_, value); }
    int CaptionDownOffset() const { return captionDownOffset_; }
    void SetCaptionDownOffset(int value) { Store(captionDownOffset_, value); }
    bool Down() const { return down_; }
    // Only a grouped button can be down; an exclusive group's down button
    // cannot be raised directly.
    void SetDown(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    bool ShowDownPattern() const { return showDownPattern_; }
    void SetShowDownPattern(bool value) { Store(showDownPattern_, value); }
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool value) { Store(showFocus_, value); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { Store(wordWrap_, value); }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    TQzAboutInfo About() const { return TQzAboutInfo::aiQuornComponents; }
    void SetAbout(TQzAboutInfo) {}
    void SetEnabled(bool enabled) override;
    void SetText(const std::wstring& text) override;
    void Loaded() override;
    // Hands ModalResult to the parent form, then fires OnClick.
    void Click() override;

    // The bitmap's and the caption's rectangles within Client.
    struct TLayout {
        RECT Bitmap, Caption;
    };
    TLayout CalcLayout(const RECT& client, const TBitmap* bitmap);
    // Up 0, disabled 1, pressed 2, stay-down 3.
    enum class TState { Up, Disabled, Pressed, StayDown };
    TState State() const { return state_; }
    // The shared 8 x 8 checker pattern of stay-down buttons (none while no
    // button exists).
    static const TBitmap* CheckerPattern();

    TNotifyEvent OnMouseEnter, OnMouseLeave;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;

private:
    template <typename T>
    void Store(T& field, T value) {
        if (field == value) return;
        field = value;
        Invalidate();
    }
    void Resize();
    void UpdateExclusive();
    void GroupPressed(int groupIndex, TQzBmpButton& sender);
    void FinishClick(bool clicked);
    void BitmapsChanged(TObject*);
    void SetState(TState state);
    bool Inside(int x, int y);
    void MouseDown();
    void MouseMove(int x, int y);
    void MouseUp(int x, int y);
    bool NewFace() const;
    const TBitmap* ChosenBitmap(TBitmap& generated);
    void PaintBorder(TCanvas& canvas, RECT& r, int bevel);
    void PaintCaption(TCanvas& canvas, RECT r);

    TQzButtonBitmaps bitmaps_;
    TQzButtonBorder border_ = TQzButtonBorder::bbNone;
    TQzButtonStyle style_ = TQzButtonStyle::bsAutoDetect;
    TQzButtonSize size_ = TQzButtonSize::bszButtonToBitmap;
    TButtonLayout layout_ = TButtonLayout::blGlyphLeft;
    int margin_ = -1, spacing_ = 4, captionDownOffset_ = 1;
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false, showDownPattern_ = true, showFocus_ = true, wordWrap_ = false;
    TModalResult modalResult_ = 0;
    TState state_ = TState::Up;
    bool focused_ = false, tracking_ = false, mouseOver_ = false;
};

}  // namespace kf
