#pragma once
// Controls: components with a place on screen inside a parent windowed
// control (bounds relative to the parent's client area), a text, a hint, a
// font and a colour, visibility and enabled state. Windowless controls are
// drawn by their parent; TWinControl adds the window.
#include <memory>
#include <string>

#include "ui/Actions.h"
#include "ui/Colors.h"
#include "ui/Component.h"
#include "ui/Cursors.h"
#include "ui/DragMessage.h"
#include "ui/Font.h"
#include "ui/Menus.h"

namespace kf {

class TWinControl;

// The reading order of a control's text.
enum class TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
inline constexpr std::wstring_view BiDiModeNames[] = {L"bdLeftToRight", L"bdRightToLeft", L"bdRightToLeftNoAlign",
                                                      L"bdRightToLeftReadingOnly"};
inline constexpr TTypeInfo TypeBiDiMode = EnumType(L"TBiDiMode", BiDiModeNames);

enum TShiftStateBit { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = uint32_t;  // bits by TShiftStateBit
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
// The modifier keys held down now.
TShiftState KeyboardShiftState();
// The shortcut of Key pressed with the modifier keys of Shift.
TShortCut ShortCutOf(uint16_t key, TShiftState shift);

inline constexpr TTypeInfo TypeKeyEvent = MethodType(L"TKeyEvent");
inline constexpr TTypeInfo TypeMouseEvent = MethodType(L"TMouseEvent");
inline constexpr TTypeInfo TypeMouseMoveEvent = MethodType(L"TMouseMoveEvent");
using TKeyEvent = TEvent<TypeKeyEvent, TObject*, uint16_t&, TShiftState>;
using TMouseEvent = TEvent<TypeMouseEvent, TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TypeMouseMoveEvent, TObject*, TShiftState, int, int>;
inline constexpr TTypeInfo TypeKeyPressEvent = MethodType(L"TKeyPressEvent");
inline constexpr TTypeInfo TypeMouseWheelEvent = MethodType(L"TMouseWheelEvent");
// Sender, the character typed (0 keeps it from the control).
using TKeyPressEvent = TEvent<TypeKeyPressEvent, TObject*, wchar_t&>;
// Sender, shift state, wheel delta, the pointer in client coordinates, Handled.
using TMouseWheelEvent = TEvent<TypeMouseWheelEvent, TObject*, TShiftState, int, POINT, bool&>;
inline constexpr TTypeInfo TypeContextPopupEvent = MethodType(L"TContextPopupEvent");
inline constexpr TTypeInfo TypeMouseActivateEvent = MethodType(L"TMouseActivateEvent");
// Sender, the point in client coordinates ((-1, -1) from the keyboard),
// Handled: true keeps the popup menu from showing.
using TContextPopupEvent = TEvent<TypeContextPopupEvent, TObject*, POINT, bool&>;

// Placement inside the parent: docked to an edge or the client area, or
// kept at fixed distances from the anchored edges when the parent resizes.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = uint32_t;  // bits by TAnchorKind
inline constexpr TAnchors DefaultAnchors = (1u << akLeft) | (1u << akTop);
extern const TTypeInfo TypeAlign;
extern const TTypeInfo TypeAnchors;

// Size limits that form files give a control; kept, not enforced.
class TSizeConstraints : public TPersistent {
    KF_CLASS_INFO
public:
    int MaxHeight = 0, MaxWidth = 0, MinHeight = 0, MinWidth = 0;
};

class TControl;

// A control's link to its action: the control takes the action's new
// caption, hint, enabled or visible state where it showed the old one (a
// caption or hint of its own stays).
class TControlActionLink : public TBasicActionLink {
public:
    TControlActionLink(TBasicAction& action, TControl& client) : TBasicActionLink(action), client_(client) {}
    void SetCaption(const std::wstring& value) override;
    void SetHint(const std::wstring& value) override;
    void SetEnabled(bool value) override;
    void SetVisible(bool value) override;

protected:
    TControl& Client() const { return client_; }
    // Only actions tell a link of their properties.
    const TAction& Linked() const { return static_cast<const TAction&>(*Action()); }

private:
    TControl& client_;
};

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

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors) { anchors_ = anchors; }
    // The font and colour follow the parent's while these are true; giving
    // the control its own font or colour clears them.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint) { parentShowHint_ = parentShowHint; }
    // The reading order; the parent's while ParentBiDiMode is true, which
    // setting BiDiMode clears.
    TBiDiMode BiDiMode() const;
    void SetBiDiMode(TBiDiMode mode);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool follow);
    // Text is read from right to left (any mode but left to right).
    bool UseRightToLeftReading() const { return BiDiMode() != TBiDiMode::bdLeftToRight; }
    // Takes the parent's font and colour where the control follows them.
    void TakeParentLook();
    // The menu shown on a right click (or the menu key) over the control.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);
    void Notification(TComponent* component, TOperation operation) override;

    // Runs the linked action, then OnClick unless it is the action's own
    // OnExecute.
    virtual void Click();
    // The action the control follows; none drops the link.
    TBasicAction* Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }
    void SetAction(TBasicAction* action);
    // Takes the action's caption, hint, enabled and visible state; with
    // CheckDefaults (an action read with the control) only where the control
    // still has its default (an empty caption or its name, no hint, enabled,
    // visible).
    virtual void ActionChange(TBasicAction& action, bool checkDefaults);
    void Invalidate();

    // Dragging (DragSource.h): how a drag starts, whether it drags or docks,
    // and the cursor shown over a target that takes the drop.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode mode) { dragMode_ = mode; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind kind) { dragKind_ = kind; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor cursor) { dragCursor_ = cursor; }
    // Starts a drag of the control from the left press now held on it: at
    // once, or once the pointer moves past Threshold pixels (the system's
    // drag distance when negative).
    void BeginDrag(bool immediate, int threshold = -1);
    bool Dragging() const;
    // Ends the control's drag: dropped where the pointer is, or cancelled.
    void EndDrag(bool drop);
    // A drag message that reached the control as a target: the base hands
    // it to OnDragOver and OnDragDrop.
    virtual void DragMessage(TDragMessage& drag) { DeliverDragMessage(this, drag, OnDragOver, OnDragDrop); }
    TSizeConstraints& Constraints() { return constraints_; }

    TNotifyEvent OnClick;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDrag, OnEndDock;

protected:
    virtual std::unique_ptr<TControlActionLink> CreateActionLink(TBasicAction& action);
    TControlActionLink* ActionLink() const { return actionLink_.get(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void ColorChanged() { Invalidate(); }
    void SetBoundsFields(int left, int top, int width, int height);
    void SetTextField(const std::wstring& text) { text_ = text; }

private:
    TFont* FontObject() const { return const_cast<TFont*>(&font_); }
    TSizeConstraints* ConstraintsObject() const { return const_cast<TSizeConstraints*>(&constraints_); }
    void OnFontChange(TObject*);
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
    TAlign align_ = TAlign::alNone;
    TAnchors anchors_ = DefaultAnchors;
    bool parentFont_ = true, parentColor_ = true, parentShowHint_ = true;
    TBiDiMode biDiMode_ = TBiDiMode::bdLeftToRight;
    bool parentBiDiMode_ = true;
    bool takingParentLook_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    TDragMode dragMode_ = TDragMode::dmManual;
    TDragKind dragKind_ = TDragKind::dkDrag;
    TCursor dragCursor_ = crDrag;
    TSizeConstraints constraints_;
    std::unique_ptr<TControlActionLink> actionLink_;
};

inline constexpr TTypeInfo TypePopupMenu = ClassTypeInfo(L"TPopupMenu", &TPopupMenu::StaticClassInfo);
inline constexpr TTypeInfo TypeSizeConstraints = ClassTypeInfo(L"TSizeConstraints", &TSizeConstraints::StaticClassInfo);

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
    static constexpr TPropInfo Align = Prop<&TControl::Align, &TControl::SetAlign>(L"Align", TypeAlign, 0);
    static constexpr TPropInfo Anchors = Prop<&TControl::Anchors, &TControl::SetAnchors>(L"Anchors", TypeAnchors, DefaultAnchors);
    static constexpr TPropInfo ParentFont = Prop<&TControl::ParentFont, &TControl::SetParentFont>(L"ParentFont", TypeBoolean, 1);
    static constexpr TPropInfo ParentColor = Prop<&TControl::ParentColor, &TControl::SetParentColor>(L"ParentColor", TypeBoolean, 1);
    static constexpr TPropInfo PopupMenu = Prop<&TControl::PopupMenu, &TControl::SetPopupMenu>(L"PopupMenu", TypePopupMenu);
    static constexpr TPropInfo ParentShowHint = Prop<&TControl::ParentShowHint, &TControl::SetParentShowHint>(L"ParentShowHint", TypeBoolean, 1);
    static constexpr TPropInfo BiDiMode = Prop<&TControl::BiDiMode, &TControl::SetBiDiMode>(L"BiDiMode", TypeBiDiMode, 0);
    static constexpr TPropInfo ParentBiDiMode = Prop<&TControl::ParentBiDiMode, &TControl::SetParentBiDiMode>(L"ParentBiDiMode", TypeBoolean, 1);
    static constexpr TPropInfo DragMode = Prop<&TControl::DragMode, &TControl::SetDragMode>(L"DragMode", TypeDragMode, 0);
    static constexpr TPropInfo DragKind = Prop<&TControl::DragKind, &TControl::SetDragKind>(L"DragKind", TypeDragKind, 0);
    static constexpr TPropInfo DragCursor = Prop<&TControl::DragCursor, &TControl::SetDragCursor>(L"DragCursor", TypeCursor, crDrag);
    static constexpr TPropInfo OnDragOver = Prop<&TControl::OnDragOver>(L"OnDragOver", TypeDragOverEvent);
    static constexpr TPropInfo OnDragDrop = Prop<&TControl::OnDragDrop>(L"OnDragDrop", TypeDragDropEvent);
    static constexpr TPropInfo OnStartDrag = Prop<&TControl::OnStartDrag>(L"OnStartDrag", TypeStartDragEvent);
    static constexpr TPropInfo OnEndDrag = Prop<&TControl::OnEndDrag>(L"OnEndDrag", TypeEndDragEvent);
    static constexpr TPropInfo OnStartDock = Prop<&TControl::OnStartDock>(L"OnStartDock", TypeStartDockEvent);
    static constexpr TPropInfo OnEndDock = Prop<&TControl::OnEndDock>(L"OnEndDock", TypeEndDragEvent);
    static constexpr TPropInfo Constraints = ReadOnlyProp<&TControl::ConstraintsObject>(L"Constraints", TypeSizeConstraints);
};

}  // namespace kf
