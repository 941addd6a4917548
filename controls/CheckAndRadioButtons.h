#pragma once
// The Qz check box and radio button: a glyph (from the theme, from custom
// glyph bitmaps or an image list, from the set's own pixel art when hot
// tracking, else the system's classic frame control) beside a caption,
// drawn off screen; transparent over the parent, read-only with colours
// of its own, and linked to a frame controller.
#include "controls/GlyphButtonBase.h"
#include "ui/Bitmap.h"
#include "ui/Buttons.h"
#include "ui/ImageList.h"

namespace kf {

class TQzFrameController;

class TQzCustomGlyphButton : public TQzCustomButton {
    KF_CLASS_INFO
public:
    TQzCustomGlyphButton(TComponent* owner, int glyphCells);
    ~TQzCustomGlyphButton() override;

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { Store(alignment_, value); }
    TBitmap* CustomGlyphs() const { return const_cast<TBitmap*>(&customGlyphs_); }
    void SetCustomGlyphs(TBitmap* value);
    TImageList* CustomGlyphImages() const { return customGlyphImages_; }
    void SetCustomGlyphImages(TImageList* value);
    bool UseCustomGlyphs() const { return useCustomGlyphs_; }
    void SetUseCustomGlyphs(bool value);
    bool TabOnEnter() const { return tabOnEnter_; }
    void SetTabOnEnter(bool value) { tabOnEnter_ = value; }
    TQzFrameController* FrameController() const { return frameController_; }
    void SetFrameController(TQzFrameController* value);
    uint32_t FrameControllerNotifications() const { return notifications_; }
    void SetFrameControllerNotifications(uint32_t value) { notifications_ = value; }
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor value) { Store(frameColor_, value); }
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor value) { Store(disabledColor_, value); }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor value) { Store(transparentColor_, value); }
    TColor WinMaskColor() const { return winMaskColor_; }
    void SetWinMaskColor(TColor value) { Store(winMaskColor_, value); }
    TColor FocusColor() const { return focusColor_; }
    void SetFocusColor(TColor value) { Store(focusColor_, value); }
    TColor FillColor() const { return fillColor_; }
    void SetFillColor(TColor value) { Store(fillColor_, value); }
    bool ReadOnly() const { return readOnly_; }
    virtual void SetReadOnly(bool value) { Store(readOnly_, value); }
    TColor ReadOnlyColor() const { return readOnlyColor_; }
    void SetReadOnlyColor(TColor value) { Store(readOnlyColor_, value); }
    bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
    void SetReadOnlyColorOnFocus(bool value) { Store(readOnlyColorOnFocus_, value); }
    TQzHotTrackStyle HotTrackStyle() const { return hotTrackStyle_; }
    void SetHotTrackStyle(TQzHotTrackStyle value) { Store(hotTrackStyle_, value); }
    void SetText(const std::wstring& text) override;

    virtual bool Checked() const = 0;
    virtual void SetChecked(bool value) = 0;
    // Also takes the action's Checked (without a click), unless defaults
    // are checked and the control is already checked.
    void ActionChange(TBasicAction& action, bool checkDefaults) override;
    // Takes the controller's settings under the notification mask.
    void ApplyFrameSettings(const TQzFrameController& controller);
    SIZE GlyphSize() const { return {glyphWidth_, glyphHeight_}; }
    // Where the glyph sits in the control.
    POINT GlyphPosition() const;

    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;

protected:
    std::unique_ptr<TControlActionLink> CreateActionLink(TBasicAction& action) override;
    void CreateWnd() override;
    void FontChanged() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc) override;
    void RepaintDisplay() override;
    RECT HotTrackRect() override;
    void DrawTransparentBackground(HDC dc) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;

    void AdjustSize();
    TQzGlyphState VisualState() const;
    // The pixel art, the theme element or the classic glyph, drawn into Cell.
    virtual void DrawGlyphImage(TBitmap& cell) = 0;
    virtual void DrawTransparentEdge(TBitmap&) {}
    // Custom glyph cell Index into Cell; false without custom glyphs.
    bool DrawCustomGlyph(TBitmap& cell, int index);
    // The colours and state of the pixel art.
    TQzGlyphLook ArtLook() const;
    void SetGlyphSize(int width, int height) { glyphWidth_ = width, glyphHeight_ = height; }
    bool UsingMouse() const { return usingMouse_; }
    int GlyphCells() const { return glyphCells_; }
    bool Focused();
    // Clicks are not reported while the linked action sets the state.
    bool ClicksDisabled() const { return clicksDisabled_; }

private:
    friend class TQzCheckedActionLink;
    // Sets Checked as the action's, without a click.
    void TakeChecked(bool value);
    void DrawGlyph(TCanvas& canvas);
    void RefreshBackground();
    void UpdateUseCustomGlyphs();
    void CustomGlyphsChanged(TObject*);

    int glyphCells_;
    bool autoSize_ = true, wordWrap_ = false;
    int glyphWidth_ = QzGlyphSize, glyphHeight_ = QzGlyphSize;
    TBitmap customGlyphs_;
    TImageList* customGlyphImages_ = nullptr;
    bool useCustomGlyphs_ = false;
    bool tabOnEnter_ = false;
    TQzFrameController* frameController_ = nullptr;
    uint32_t notifications_ = 0xFFFF;
    TColor frameColor_ = clBtnShadow, disabledColor_ = clBtnFace;
    TColor transparentColor_ = 0x00008080, winMaskColor_ = 0x0000FF00;
    TColor focusColor_ = clWindow, fillColor_ = clWindow;
    bool readOnly_ = false;
    TColor readOnlyColor_ = clInfoBk;
    bool readOnlyColorOnFocus_ = false;
    TQzHotTrackStyle hotTrackStyle_ = TQzHotTrackStyle::htsInterior;
    TBitmap background_;
    bool backgroundStale_ = true;
    bool usingMouse_ = false;
    bool clicksDisabled_ = false;
    TAlignment alignment_ = TAlignment::taRightJustify;
};

// The link of a Qz check box or radio button: the control's Checked follows
// the action's, and a click gives an AutoCheck action the state the control
// took.
class TQzCheckedActionLink : public TControlActionLink {
public:
    TQzCheckedActionLink(TBasicAction& action, TQzCustomGlyphButton& client) : TControlActionLink(action, client) {}
    void SetChecked(bool value) override;
    bool Execute() override;
};

class TQzRadioButton : public TQzCustomGlyphButton {
    KF_CLASS_INFO
public:
    explicit TQzRadioButton(TComponent* owner);
    bool Checked() const override { return checked_; }
    // Checking one unchecks every other Qz radio button of the same parent.
    void SetChecked(bool value) override;
    // Read-only goes to every Qz radio button of the same parent.
    void SetReadOnly(bool value) override;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ChangeState(bool fromMouse) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void DrawGlyphImage(TBitmap& cell) override;
    void DrawTransparentEdge(TBitmap& cell) override;
    void DoubleClick() override { OnDblClick(this); }

private:
    template <typename Fn>
    void ForSiblings(Fn fn);

    bool checked_ = false;
};

class TQzCustomCheckBox : public TQzCustomGlyphButton {
    KF_CLASS_INFO
public:
    explicit TQzCustomCheckBox(TComponent* owner);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState value);
    bool Checked() const override { return state_ == TCheckBoxState::cbChecked; }
    void SetChecked(bool value) override {
        SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
    }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ChangeState(bool fromMouse) override;
    void DrawGlyphImage(TBitmap& cell) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyUp(uint16_t& key, TShiftState shift) override;

private:
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
    bool allowGrayed_ = false;
    bool keyToggle_ = false;
};

class TQzCheckBox : public TQzCustomCheckBox {
    KF_CLASS_INFO
public:
    using TQzCustomCheckBox::TQzCustomCheckBox;
};

}  // namespace kf
