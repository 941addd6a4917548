#pragma once
// Buttons: push buttons, check boxes and radio buttons (BUTTON windows),
// TBitBtn (an owner-drawn push button with a glyph and a kind that gives
// its caption and modal result) and TSpeedButton (a windowless button that
// can stay down, alone or in a group).
#include "ui/Bitmap.h"
#include "ui/Form.h"
#include "ui/GraphicControl.h"
#include "ui/StdTypes.h"

namespace kf {

class TButtonControl : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TButtonControl(TComponent* owner);
    // The caption breaks into lines at word ends where it does not fit.
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A BN_CLICKED notification.
    virtual void Clicked() { Click(); }

private:
    bool wordWrap_ = false;
};

class TButton : public TButtonControl {
    KF_CLASS_INFO
public:
    explicit TButton(TComponent* owner);
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel) { cancel_ = cancel; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // A modal result ends the modal form the button is on.
    void Click() override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = 0;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
extern const TTypeInfo TypeCheckBoxState;

class TCheckBox : public TButtonControl {
    KF_CLASS_INFO
public:
    explicit TCheckBox(TComponent* owner);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    bool Checked() const { return State() == TCheckBoxState::cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool allow);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Clicked() override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = TAlignment::taRightJustify;
};

class TRadioButton : public TButtonControl {
    KF_CLASS_INFO
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const;
    // Checking one clears the other radio buttons of the same parent.
    void SetChecked(bool checked);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void Clicked() override;

private:
    bool checked_ = false;
    TAlignment alignment_ = TAlignment::taRightJustify;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
extern const TTypeInfo TypeButtonLayout;

// A glyph: a bitmap of NumGlyphs images side by side (up, disabled, down,
// held), transparent in the colour of its bottom-left pixel, drawn beside
// the caption.
struct TGlyph {
    TGlyph() { Bitmap.SetTransparent(true); }
    TBitmap Bitmap;
    int NumGlyphs = 1;
    TButtonLayout Layout = TButtonLayout::blGlyphLeft;
    int Spacing = 4;
    int Margin = -1;  // -1: glyph and caption centred together

    // Draws glyph image Index and Caption within Rect in the canvas font.
    void Draw(TCanvas& canvas, RECT rect, const std::wstring& caption, int index) const;
};

// The published glyph properties of a button class.
template <typename Base>
class TGlyphButton : public Base {
public:
    using Base::Base;
    TBitmap* GlyphObject() const { return const_cast<TBitmap*>(&glyph_.Bitmap); }
    int NumGlyphs() const { return glyph_.NumGlyphs; }
    void SetNumGlyphs(int count) { glyph_.NumGlyphs = count < 1 ? 1 : count > 4 ? 4 : count; }
    TButtonLayout Layout() const { return glyph_.Layout; }
    void SetLayout(TButtonLayout layout) { glyph_.Layout = layout; }
    int Spacing() const { return glyph_.Spacing; }
    void SetSpacing(int spacing) { glyph_.Spacing = spacing; }
    int Margin() const { return glyph_.Margin; }
    void SetMargin(int margin) { glyph_.Margin = margin; }

protected:
    TGlyph glyph_;
};

class TBitBtn : public TGlyphButton<TButton> {
    KF_CLASS_INFO
public:
    explicit TBitBtn(TComponent* owner);
    TBitBtnKind Kind() const { return kind_; }
    // A kind other than bkCustom gives the caption and modal result.
    void SetKind(TBitBtnKind kind);

protected:
    void CreateParams(TCreateParams& params) override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);
    void GlyphChanged(TObject*) { Invalidate(); }

    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

class TSpeedButton : public TGlyphButton<TGraphicControl> {
    KF_CLASS_INFO
public:
    explicit TSpeedButton(TComponent* owner);
    bool Down() const { return down_; }
    // Down in a group (GroupIndex above 0) raises the group's other buttons.
    void SetDown(bool down);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index) { groupIndex_ = index; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow) { allowAllUp_ = allow; }
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

protected:
    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, int x, int y) override;
    void MouseUp(TMouseButton button, int x, int y) override;

private:
    void GlyphChanged(TObject*) { Invalidate(); }

    bool down_ = false;
    bool pressed_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
};

}  // namespace kf
