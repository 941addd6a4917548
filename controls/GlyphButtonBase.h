#pragma once
// The base of the Qz check box and radio button: a windowed control that
// draws itself, tracks the mouse (pressed look while the button is held
// over it, hot while the mouse is over it), and draws its caption raised,
// recessed or shadowed.
#include "controls/GlyphArt.h"
#include "ui/StdTypes.h"
#include "ui/WinControl.h"

namespace kf {

enum class TAlignmentVertical { avTop, avCenter, avBottom };
enum class TQzTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
enum class TQzAboutInfo { aiQuornComponents };

extern const TTypeInfo TypeAlignmentVertical;
extern const TTypeInfo TypeQzTextStyle;
extern const TTypeInfo TypeHotTrackColorType;
extern const TTypeInfo TypeHotTrackStyle;
extern const TTypeInfo TypeQzAboutInfo;

inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW), clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT),
                        clGrayText = SystemColor(COLOR_GRAYTEXT), cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);

class TQzCustomButton : public TWinControl {
    KF_CLASS_INFO
public:
    explicit TQzCustomButton(TComponent* owner);

    TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
    void SetAlignmentVertical(TAlignmentVertical value) { Store(alignmentVertical_, value); }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool value) { Store(hotTrack_, value); }
    TColor HighlightColor() const { return highlightColor_; }
    void SetHighlightColor(TColor value) { Store(highlightColor_, value); }
    TColor HotTrackColor() const { return hotTrackColor_; }
    void SetHotTrackColor(TColor value) { Store(hotTrackColor_, value); }
    TQzHotTrackColorType HotTrackColorType() const { return hotTrackColorType_; }
    void SetHotTrackColorType(TQzHotTrackColorType value) { Store(hotTrackColorType_, value); }
    bool LightTextStyle() const { return lightTextStyle_; }
    void SetLightTextStyle(bool value) { Store(lightTextStyle_, value); }
    TQzTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TQzTextStyle value) { Store(textStyle_, value); }
    int TextShadowDepth() const { return textShadowDepth_; }
    void SetTextShadowDepth(int value) { Store(textShadowDepth_, value); }
    TColor TextShadowColor() const { return textShadowColor_; }
    void SetTextShadowColor(TColor value) { Store(textShadowColor_, value); }
    TColor TextHighlightColor() const { return textHighlightColor_; }
    void SetTextHighlightColor(TColor value) { Store(textHighlightColor_, value); }
    bool ThemeAware() const { return themeAware_; }
    void SetThemeAware(bool value) { Store(themeAware_, value); }
    bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value) { Store(transparent_, value); }
    TQzAboutInfo About() const { return TQzAboutInfo::aiQuornComponents; }
    void SetAbout(TQzAboutInfo) {}

    void SetEnabled(bool enabled) override;
    void SetText(const std::wstring& text) override;
    // The visual-style theme draws the glyph and the hot look.
    virtual bool UseThemes() const;
    bool MouseOver() const { return mouseOver_; }
    bool PressedLook() const { return pressed_; }

    TNotifyEvent OnMouseEnter, OnMouseLeave;
    TContextPopupEvent OnContextPopup;

protected:
    template <typename T>
    void Store(T& field, T value) {
        if (field == value) return;
        field = value;
        Invalidate();
    }
    void CreateWnd() override;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    virtual void DrawTransparentBackground(HDC) {}
    virtual void RepaintDisplay() {}
    virtual void FocusChanged() { RepaintDisplay(); }
    virtual RECT HotTrackRect() { return ClientRect(); }
    void DrawCaption(TCanvas& canvas, RECT rect, UINT flags);
    virtual void ChangeState(bool fromMouse) = 0;
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    virtual void DoubleClick() {}
    virtual void MouseEnter();
    virtual void MouseLeave();
    bool HidesFocus();
    bool HidesAccelerators();
    void SetPressedLook(bool pressed) { pressed_ = pressed; }

private:
    void MouseMove(TShiftState shift, int x, int y);
    void MouseHover(bool over);
    // OnContextPopup; true when its handler took the request.
    bool ContextPopupTaken(LPARAM screenPoint);

    TAlignmentVertical alignmentVertical_ = TAlignmentVertical::avCenter;
    bool pressed_ = false, dragging_ = false, mouseOver_ = false;
    bool hotTrack_ = false;
    TColor highlightColor_ = clHighlight;
    TColor hotTrackColor_ = 0x00149BF0;
    TQzHotTrackColorType hotTrackColorType_ = TQzHotTrackColorType::htctActual;
    bool lightTextStyle_ = false;
    TQzTextStyle textStyle_ = TQzTextStyle::tsNormal;
    int textShadowDepth_ = 2;
    TColor textShadowColor_ = clBtnShadow;
    TColor textHighlightColor_ = clBtnHighlight;
    bool themeAware_ = true;
    bool transparent_ = false;
};

// The published properties that every Qz button shares.
struct QzButtonProps {
    using B = TQzCustomButton;
    static constexpr TPropInfo List[] = {
        Prop<&B::About, &B::SetAbout>(L"About", TypeQzAboutInfo, 0),
        Prop<&B::AlignmentVertical, &B::SetAlignmentVertical>(L"AlignmentVertical", TypeAlignmentVertical, 0),
        Prop<&B::HighlightColor, &B::SetHighlightColor>(L"HighlightColor", TypeColor, clHighlight),
        Prop<&B::HotTrack, &B::SetHotTrack>(L"HotTrack", TypeBoolean, 0),
        Prop<&B::HotTrackColor, &B::SetHotTrackColor>(L"HotTrackColor", TypeColor, 0x00149BF0),
        Prop<&B::HotTrackColorType, &B::SetHotTrackColorType>(L"HotTrackColorType", TypeHotTrackColorType, 1),
        Prop<&B::LightTextStyle, &B::SetLightTextStyle>(L"LightTextStyle", TypeBoolean, 0),
        Prop<&B::TextHighlightColor, &B::SetTextHighlightColor>(L"TextHighlightColor", TypeColor, clBtnHighlight),
        Prop<&B::TextShadowColor, &B::SetTextShadowColor>(L"TextShadowColor", TypeColor, clBtnShadow),
        Prop<&B::TextShadowDepth, &B::SetTextShadowDepth>(L"TextShadowDepth", TypeInteger, 2),
        Prop<&B::TextStyle, &B::SetTextStyle>(L"TextStyle", TypeQzTextStyle, 0),
        Prop<&B::ThemeAware, &B::SetThemeAware>(L"ThemeAware", TypeBoolean, 1),
        Prop<&B::Transparent, &B::SetTransparent>(L"Transparent", TypeBoolean, 0),
        Prop<&B::OnMouseEnter>(L"OnMouseEnter", TypeNotifyEvent),
        Prop<&B::OnMouseLeave>(L"OnMouseLeave", TypeNotifyEvent),
        Prop<&B::OnContextPopup>(L"OnContextPopup", TypeContextPopupEvent),
    };
};

}  // namespace kf
