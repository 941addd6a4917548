#pragma once
// Controls: components with a place on screen inside a parent windowed
// control (bounds relative to the parent's client area), a text, a hint, a
// font and a colour, visibility and enabled state. Windowless controls are
// drawn by their parent; TWinControl adds the window.
#include <string>

#include "ui/Colors.h"
#include "ui/Component.h"
#include "ui/Cursors.h"
#include "ui/Font.h"

namespace kf {

class TWinControl;

enum TShiftStateBit { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = uint32_t;  // bits by TShiftStateBit
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// The modifier keys held down now.
TShiftState KeyboardShiftState();

inline constexpr TTypeInfo TypeKeyEvent = MethodType(L"TKeyEvent");
inline constexpr TTypeInfo TypeMouseEvent = MethodType(L"TMouseEvent");
using TKeyEvent = TEvent<TypeKeyEvent, TObject*, uint16_t&, TShiftState>;
using TMouseEvent = TEvent<TypeMouseEvent, TObject*, TMouseButton, TShiftState, int, int>;

class TControl : public TComponent {
    KF_CLASS_INFO
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    RECT BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }

    // Caption and Text are the same text, as the classes publish one or the other.
    virtual std::wstring Text() const { return text_; }
    virtual void SetText(const std::wstring& text);
    const std::wstring& Hint() const { return hint_; }
    void SetHint(const std::wstring& hint) { hint_ = hint; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show) { showHint_ = show; }
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }

    // Runs OnClick.
    virtual void Click();
    void Invalidate();

    TNotifyEvent OnClick;

protected:
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    void SetBoundsFields(int left, int top, int width, int height);
    void SetTextField(const std::wstring& text) { text_ = text; }

private:
    TFont* FontObject() const { return const_cast<TFont*>(&font_); }
    void OnFontChange(TObject*) { FontChanged(); }
    friend struct ControlProps;
    friend class TWinControl;  // keeps parent_ and its list of controls in step

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    std::wstring text_;
    std::wstring hint_;
    bool showHint_ = false;
    bool visible_ = true;
    bool enabled_ = true;
    TFont font_;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
};

// The published properties of controls, declared once; each class's table
// lists the ones it publishes.
struct ControlProps {
    static constexpr TPropInfo Left = Prop<&TControl::Left, &TControl::SetLeft>(L"Left", TypeInteger);
    static constexpr TPropInfo Top = Prop<&TControl::Top, &TControl::SetTop>(L"Top", TypeInteger);
    static constexpr TPropInfo Width = Prop<&TControl::Width, &TControl::SetWidth>(L"Width", TypeInteger);
    static constexpr TPropInfo Height = Prop<&TControl::Height, &TControl::SetHeight>(L"Height", TypeInteger);
    static constexpr TPropInfo Caption = Prop<&TControl::Text, &TControl::SetText>(L"Caption", TypeString);
    static constexpr TPropInfo Text = Prop<&TControl::Text, &TControl::SetText>(L"Text", TypeString);
    static constexpr TPropInfo Hint = Prop<&TControl::Hint, &TControl::SetHint>(L"Hint", TypeString);
    static constexpr TPropInfo ShowHint = Prop<&TControl::ShowHint, &TControl::SetShowHint>(L"ShowHint", TypeBoolean, 0);
    static constexpr TPropInfo Visible = Prop<&TControl::Visible, &TControl::SetVisible>(L"Visible", TypeBoolean, 1);
    static constexpr TPropInfo Enabled = Prop<&TControl::Enabled, &TControl::SetEnabled>(L"Enabled", TypeBoolean, 1);
    static constexpr TPropInfo Font = ReadOnlyProp<&TControl::FontObject>(L"Font", TypeFont);
    static constexpr TPropInfo Color = Prop<&TControl::Color, &TControl::SetColor>(L"Color", TypeColor);
    static constexpr TPropInfo Cursor = Prop<&TControl::Cursor, &TControl::SetCursor>(L"Cursor", TypeCursor, 0);
    static constexpr TPropInfo OnClick = Prop<&TControl::OnClick>(L"OnClick", TypeNotifyEvent);
};

}  // namespace kf
