#pragma once
// Windowed controls: a control with a Win32 window, created on first need
// (or when its parent's window exists), holding child controls. A window of
// a system class (BUTTON, EDIT) is subclassed; other windows get a window
// class named after the control's class. Either way the window keeps its
// object pointer as a window property, and one window procedure routes
// every message to the object's virtual WndProc, catching every exception
// at that boundary (TApplication::HandleException).
#include <windows.h>

#include <vector>

#include "ui/Control.h"

namespace kf {

// Messages that a parent reflects back to the child control they concern
// (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*, WM_DRAWITEM, WM_DELETEITEM, WM_HSCROLL,
// WM_VSCROLL).
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// A double-buffered control erases into its off-screen bitmap with a
// WM_ERASEBKGND whose lParam repeats the memory DC of wParam; an erase of
// the screen (lParam 0) is skipped.
inline bool IsBufferErase(WPARAM wParam, LPARAM lParam) { return wParam != 0 && static_cast<LPARAM>(wParam) == lParam; }

struct TCreateParams {
    std::wstring WindowClass;  // a system class, or the name to register
    bool SystemClass = false;
    void UseSystemClass(const wchar_t* name) {
        WindowClass = name;
        SystemClass = true;
    }
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND Parent = nullptr;
    std::wstring Caption;
};

class TWinControl : public TControl {
    KF_CLASS_INFO
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // The window, created when first asked for.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    // The window if it exists (for const queries; never creates it).
    HWND ExistingHandle() const { return handle_; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    void RecreateWnd();
    LRESULT Perform(UINT message, WPARAM wParam, LPARAM lParam);
    static TWinControl* FindControl(HWND window);

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(static_cast<size_t>(index)); }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void InvalidateRect(const RECT& rect);

    void SetBounds(int left, int top, int width, int height) override;
    std::wstring Text() const override;
    void SetText(const std::wstring& text) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) { tabOrder_ = order; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool stop);
    RECT ClientRect();
    // Painted off screen and copied in one piece, so that it does not
    // flicker. The value follows the parent's while ParentDoubleBuffered
    // is true; setting DoubleBuffered clears ParentDoubleBuffered.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool buffered);
    bool ParentDoubleBuffered() const { return parentDoubleBuffered_; }
    void SetParentDoubleBuffered(bool follow);
    void Loaded() override;
    // Lays out the aligned and anchored children (see Align.h).
    void AlignControls();
    // Shows the popup menu of the control (or of a windowless child) under
    // the screen point of a WM_CONTEXTMENU; false when there is none.
    bool ShowPopupMenu(LPARAM screenPoint);

    // The window's input: focus, keys (a handler that sets the key or
    // character to 0 keeps it from the control) and the mouse over the
    // window itself (a windowless child's share goes to the child).
    TNotifyEvent OnEnter, OnExit, OnDblClick;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    // Routes one message; the base handles reflection, bounds, painting of
    // its own classes and colours, and passes the rest to DefaultHandler.
    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // Paints a window of the control's own class (WM_PAINT).
    virtual void Paint(HDC dc) {}
    // The part of the client area that aligned children share.
    virtual RECT AlignArea() { return ClientRect(); }
    // False for a window class that ignores the DC a WM_PAINT hands it: such
    // a control paints on screen even when DoubleBuffered is set.
    virtual bool PaintsIntoGivenDC() const { return true; }
    // Raises the input event of a message that reaches WndProc; true when a
    // handler took it. A control that raises these events itself, at points
    // of its own handling, raises none here.
    virtual bool InputEventTakes(UINT message, WPARAM& wParam, LPARAM lParam);
    // Sets or clears Bits of the window's style while the window exists.
    void SetStyleBits(LONG_PTR bits, bool on);
    void FontChanged() override;
    void ColorChanged() override;
    HBRUSH BackgroundBrush();

private:
    static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    static LRESULT Dispatch(TWinControl* control, UINT message, WPARAM wParam, LPARAM lParam);
    void RegisterOwnClass(const TCreateParams& params) const;
    void Attach(HWND window);
    void Detach();
    bool ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void UpdateBoundsFromWindow();
    LRESULT CtlColor(HDC dc);
    void EraseBackground(HDC dc);
    void PaintMessage(HDC given);
    void PaintBuffered();
    bool PaintsBuffered() const { return doubleBuffered_ && PaintsIntoGivenDC(); }
    void TakeParentDoubleBuffered();
    void ApplyDoubleBuffered(bool buffered);

    HWND handle_ = nullptr;
    bool systemClass_ = false;
    std::vector<TControl*> controls_;
    int tabOrder_ = -1;
    bool tabStop_ = false;
    bool doubleBuffered_ = false;
    bool parentDoubleBuffered_ = true;
    HBRUSH brush_ = nullptr;
    SIZE alignedSize_{};
};

struct WinControlProps {
    static constexpr TPropInfo TabOrder =
        Prop<&TWinControl::TabOrder, &TWinControl::SetTabOrder>(L"TabOrder", TypeInteger, -1);
    static constexpr TPropInfo TabStop = Prop<&TWinControl::TabStop, &TWinControl::SetTabStop>(L"TabStop", TypeBoolean, 0);
    static constexpr TPropInfo DoubleBuffered =
        Prop<&TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered>(L"DoubleBuffered", TypeBoolean, 0);
    static constexpr TPropInfo ParentDoubleBuffered = Prop<&TWinControl::ParentDoubleBuffered, &TWinControl::SetParentDoubleBuffered>(
        L"ParentDoubleBuffered", TypeBoolean, 1);
};

inline constexpr TTypeInfo TypeWinControl = ClassTypeInfo(L"TWinControl", &TWinControl::StaticClassInfo);

}  // namespace kf
