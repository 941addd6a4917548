#include "ui/WinControl.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <set>

#include <utility>

#include "engine/core/Text.h"
#include "ui/Align.h"
#include "ui/Application.h"
#include "ui/DragSource.h"
#include "ui/GdiObject.h"
#include "ui/GraphicControl.h"
#include "ui/MouseKeys.h"
#include "ui/UiError.h"

namespace kf {

namespace {

constexpr wchar_t ControlProperty[] = L"KestrelforgeControl";

[[noreturn]] void RaiseWindowError(const std::wstring& what) {
    throw EInvalidOperation(what + L" (error " + IntToText(static_cast<long long>(GetLastError())) + L")");
}

HWND ChildOf(UINT message, LPARAM lParam) {
    switch (message) {
    case WM_NOTIFY: return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        return item->CtlType == ODT_MENU ? nullptr : item->hwndItem;
    }
    case WM_DELETEITEM: return reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem;
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<HWND>(lParam);
    default: return nullptr;
    }
}

}  // namespace

const TClassInfo& TWinControl::StaticClassInfo() {
    using W = TWinControl;
    static constexpr TPropInfo props[] = {
        Prop<&W::OnEnter>(L"OnEnter", TypeNotifyEvent),     Prop<&W::OnExit>(L"OnExit", TypeNotifyEvent),
        Prop<&W::OnDblClick>(L"OnDblClick", TypeNotifyEvent), Prop<&W::OnKeyDown>(L"OnKeyDown", TypeKeyEvent),
        Prop<&W::OnKeyUp>(L"OnKeyUp", TypeKeyEvent),        Prop<&W::OnKeyPress>(L"OnKeyPress", TypeKeyPressEvent),
        Prop<&W::OnMouseDown>(L"OnMouseDown", TypeMouseEvent), Prop<&W::OnMouseUp>(L"OnMouseUp", TypeMouseEvent),
        Prop<&W::OnMouseMove>(L"OnMouseMove", TypeMouseMoveEvent),
    };
    static const TClassInfo info{L"TWinControl", &TControl::StaticClassInfo(), nullptr, props};
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
    Destroying();
    // Child controls go with their parent, whoever owns them.
    while (!controls_.empty()) {
        TControl* child = controls_.back();
        RemoveControl(child);
        delete child;
    }
    DestroyHandle();
    if (brush_) DeleteObject(brush_);
}

HWND TWinControl::Handle() {
    if (!handle_) CreateWnd();
    return handle_;
}

// Window properties are seen by every process: a window of another program
// built on this class layer (a second setup, say) carries the same property,
// holding an address in that program's memory.
TWinControl* TWinControl::FindControl(HWND window) {
    DWORD process = 0;
    if (!window || !GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId()) return nullptr;
    return static_cast<TWinControl*>(GetPropW(window, ControlProperty));
}

void TWinControl::CreateParams(TCreateParams& params) {
    if (!Parent()) throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    params.WindowClass = ClassName();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (Visible()) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (tabStop_) params.Style |= WS_TABSTOP;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.Parent = Parent()->Handle();
    params.Caption = TControl::Text();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    systemClass_ = params.SystemClass;
    if (!systemClass_) RegisterOwnClass(params);
    HWND window = CreateWindowExW(params.ExStyle, params.WindowClass.c_str(), params.Caption.c_str(), params.Style,
                                  params.X, params.Y, params.Width, params.Height, params.Parent, nullptr,
                                  GetModuleHandleW(nullptr), this);
    if (!window) RaiseWindowError(L"Error creating window " + params.WindowClass);
    if (systemClass_) Attach(window);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
    UpdateBoundsFromWindow();
    for (TControl* child : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(child); windowed && !windowed->InState(csLoading))
            windowed->HandleNeeded();
    AlignControls();
    ApplyTabOrder(*this);
}

void TWinControl::RegisterOwnClass(const TCreateParams& params) const {
    static std::set<std::wstring> registered;
    if (registered.count(params.WindowClass)) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &OwnClassProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = params.WindowClass.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        RaiseWindowError(L"Error registering window class " + params.WindowClass);
    registered.insert(params.WindowClass);
}

void TWinControl::Attach(HWND window) {
    handle_ = window;
    SetPropW(window, ControlProperty, this);
    if (systemClass_) SetWindowSubclass(window, &SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void TWinControl::Detach() {
    RemovePropW(handle_, ControlProperty);
    if (systemClass_) RemoveWindowSubclass(handle_, &SubclassProc, 1);
    handle_ = nullptr;
}

LRESULT CALLBACK TWinControl::OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        control->Attach(window);
    }
    TWinControl* control = FindControl(window);
    return control ? Dispatch(control, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::SubclassProc(HWND, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR data) {
    return Dispatch(reinterpret_cast<TWinControl*>(data), message, wParam, lParam);
}

LRESULT TWinControl::Dispatch(TWinControl* control, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    try {
        if (!DragTakesMessage(*control, message, wParam, lParam)) result = control->WndProc(message, wParam, lParam);
    } catch (...) {
        Application().HandleException();
    }
    if (message == WM_NCDESTROY) control->Detach();
    return result;
}

LRESULT TWinControl::Perform(UINT message, WPARAM wParam, LPARAM lParam) { return WndProc(message, wParam, lParam); }

LRESULT TWinControl::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!handle_) return 0;
    return systemClass_ ? DefSubclassProc(handle_, message, wParam, lParam)
                        : DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (ReflectToChild(message, wParam, lParam, result)) return result;
    if (InputEventTakes(message, wParam, lParam)) return 0;
    switch (message) {
    case WM_SETCURSOR:
        if (Application().Cursor() != crDefault && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(CursorHandle(Application().Cursor()));
            return TRUE;
        }
        break;
    case WM_ERASEBKGND:
        if (PaintsBuffered() && !IsBufferErase(wParam, lParam)) return 1;  // the buffer is erased instead
        if (systemClass_) break;
        EraseBackground(reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_PAINT:
        if (PaintsBuffered() && !wParam) {
            PaintBuffered();
            return 0;
        }
        if (systemClass_) break;  // paints into the DC of wParam when one is given
        PaintMessage(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_PRINTCLIENT:  // a window of the control's own class paints into the given DC
        if (systemClass_) break;
        PaintMessage(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        result = DefaultHandler(message, wParam, lParam);
        UpdateBoundsFromWindow();
        AlignControls();
        return result;
    case WM_CONTEXTMENU:
        if (ShowPopupMenu(lParam)) return 0;
        break;
    case CM_DRAG:
        if (TDragMessage* drag = ReceivedDragMessage(lParam)) DragMessage(*drag);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (!systemClass_ && RouteMouseToGraphicControl(*this, message, wParam, lParam)) return 0;
        break;
    case CN_BASE + WM_CTLCOLORBTN:
    case CN_BASE + WM_CTLCOLOREDIT:
    case CN_BASE + WM_CTLCOLORLISTBOX:
    case CN_BASE + WM_CTLCOLORSTATIC: return CtlColor(reinterpret_cast<HDC>(wParam));
    default:
        if (message >= CN_BASE && message < CN_BASE + 0x400) return 0;  // reflected, unhandled
    }
    return DefaultHandler(message, wParam, lParam);
}

bool TWinControl::InputEventTakes(UINT message, WPARAM& wParam, LPARAM lParam) {
    if (InState(csDestroying)) return false;  // the handlers may be gone
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // A mouse handler takes nothing; a windowless child's share is its own.
    auto mouse = [&](const TMouseEvent& event, TMouseButton button) {
        if (systemClass_ || !GraphicChildAt(*this, {x, y})) event(this, button, MouseShift(wParam), x, y);
        return false;
    };
    auto key = [&](const TKeyEvent& event) {
        auto code = static_cast<uint16_t>(wParam);
        event(this, code, KeyboardShiftState());
        wParam = code;
        return code == 0;
    };
    switch (message) {
    case WM_SETFOCUS: OnEnter(this); return false;
    case WM_KILLFOCUS: OnExit(this); return false;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key(OnKeyDown);
    case WM_KEYUP:
    case WM_SYSKEYUP: return key(OnKeyUp);
    case WM_CHAR: {
        auto character = static_cast<wchar_t>(wParam);
        OnKeyPress(this, character);
        wParam = character;
        return character == 0;
    }
    case WM_LBUTTONDOWN: return mouse(OnMouseDown, TMouseButton::mbLeft);
    case WM_RBUTTONDOWN: return mouse(OnMouseDown, TMouseButton::mbRight);
    case WM_MBUTTONDOWN: return mouse(OnMouseDown, TMouseButton::mbMiddle);
    case WM_LBUTTONUP: return mouse(OnMouseUp, TMouseButton::mbLeft);
    case WM_RBUTTONUP: return mouse(OnMouseUp, TMouseButton::mbRight);
    case WM_MBUTTONUP: return mouse(OnMouseUp, TMouseButton::mbMiddle);
    case WM_MOUSEMOVE: OnMouseMove(this, MouseShift(wParam), x, y); return false;
    case WM_LBUTTONDBLCLK:
        if (systemClass_ || !GraphicChildAt(*this, {x, y})) OnDblClick(this);
        return false;
    }
    return false;
}

bool TWinControl::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    TWinControl* child = FindControl(ChildOf(message, lParam));
    if (!child || child == this) return false;
    result = child->Perform(CN_BASE + message, wParam, lParam);
    return true;
}

void TWinControl::UpdateBoundsFromWindow() {
    RECT r;
    if (!handle_ || !GetWindowRect(handle_, &r)) return;
    if (HWND parent = GetParent(handle_); parent && (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    SetBoundsFields(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

HBRUSH TWinControl::BackgroundBrush() {
    if (!brush_) brush_ = CreateSolidBrush(ColorToRGB(Color()));
    return brush_;
}

LRESULT TWinControl::CtlColor(HDC dc) {
    SetTextColor(dc, ColorToRGB(Font().Color()));
    SetBkColor(dc, ColorToRGB(Color()));
    return reinterpret_cast<LRESULT>(BackgroundBrush());
}

void TWinControl::EraseBackground(HDC dc) {
    RECT r;
    GetClientRect(handle_, &r);
    FillRect(dc, &r, BackgroundBrush());
}

void TWinControl::PaintMessage(HDC given) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(handle_, &ps);
    Paint(dc);
    PaintGraphicControls(*this, dc);
    if (!given) EndPaint(handle_, &ps);
}

// The whole client area is drawn into a bitmap (background, then the
// control's own painting, either of which a subclass or the system class
// may handle) and the part to update is copied to the screen at once.
// Without a bitmap (no memory for it) the control paints on screen.
void TWinControl::PaintBuffered() {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(handle_, &ps);
    RECT client;
    GetClientRect(handle_, &client);
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, std::max(client.right, 1L), std::max(client.bottom, 1L)));
    TMemoryDC memory;
    const bool buffered = bitmap && memory.Get();
    TSelectObject selected(memory.Get(), buffered ? bitmap.Get() : nullptr);
    WPARAM dc = reinterpret_cast<WPARAM>(buffered ? memory.Get() : screen);
    Perform(WM_ERASEBKGND, dc, static_cast<LPARAM>(dc));
    Perform(WM_PAINT, dc, 0);
    const RECT& r = ps.rcPaint;
    if (buffered) BitBlt(screen, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.Get(), r.left, r.top, SRCCOPY);
    EndPaint(handle_, &ps);
}

void TWinControl::DestroyHandle() {
    if (handle_) DestroyWindow(handle_);  // WM_NCDESTROY detaches
}

void TWinControl::RecreateWnd() {
    if (!handle_) return;
    DestroyHandle();
    HandleNeeded();
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    auto* windowed = dynamic_cast<TWinControl*>(control);
    // A control being read takes its parent's value once its own
    // settings are in (Loaded).
    if (windowed && !windowed->InState(csLoading)) windowed->TakeParentDoubleBuffered();
    if (windowed && handle_ && !windowed->InState(csLoading)) windowed->HandleNeeded();
    else control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) {
    control->Invalidate();
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) windowed->DestroyHandle();
    std::erase(controls_, control);
    control->parent_ = nullptr;
}

void TWinControl::InvalidateRect(const RECT& rect) {
    if (handle_) ::InvalidateRect(handle_, &rect, TRUE);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    SetBoundsFields(left, top, width, height);
    if (handle_) SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    else AlignControls();
}

std::wstring TWinControl::Text() const {
    if (!handle_) return TControl::Text();
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TWinControl::SetText(const std::wstring& text) {
    SetTextField(text);
    if (handle_) SetWindowTextW(handle_, text.c_str());
}

void TWinControl::SetVisible(bool visible) {
    TControl::SetVisible(visible);
    if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetEnabled(bool enabled) {
    TControl::SetEnabled(enabled);
    if (handle_) EnableWindow(handle_, enabled);
}

void TWinControl::SetTabStop(bool stop) {
    tabStop_ = stop;
    SetStyleBits(WS_TABSTOP, stop);
}

void TWinControl::SetStyleBits(LONG_PTR bits, bool on) {
    if (!handle_) return;
    LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    SetWindowLongPtrW(handle_, GWL_STYLE, on ? (style | bits) : (style & ~bits));
}

void TWinControl::SetDoubleBuffered(bool buffered) {
    parentDoubleBuffered_ = false;
    ApplyDoubleBuffered(buffered);
}

void TWinControl::SetParentDoubleBuffered(bool follow) {
    parentDoubleBuffered_ = follow;
    TakeParentDoubleBuffered();
}

void TWinControl::TakeParentDoubleBuffered() {
    if (parentDoubleBuffered_ && Parent()) ApplyDoubleBuffered(Parent()->DoubleBuffered());
}

void TWinControl::ApplyDoubleBuffered(bool buffered) {
    if (buffered == doubleBuffered_) return;
    doubleBuffered_ = buffered;
    for (TControl* child : controls_)
        if (auto* windowed = dynamic_cast<TWinControl*>(child)) windowed->TakeParentDoubleBuffered();
}

RECT TWinControl::ClientRect() {
    RECT r{0, 0, Width(), Height()};
    if (handle_) GetClientRect(handle_, &r);
    return r;
}

void TWinControl::Loaded() {
    TControl::Loaded();
    TakeParentDoubleBuffered();
    if (Parent() && Parent()->HandleAllocated()) HandleNeeded();
    AlignControls();
    if (handle_) ApplyTabOrder(*this);
}

bool TWinControl::ShowPopupMenu(LPARAM screenPoint) {
    POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the control's corner
        at = {0, 0};
        ClientToScreen(handle_, &at);
    }
    POINT client = at;
    ScreenToClient(handle_, &client);
    TControl* target = this;
    for (int i = ControlCount() - 1; i >= 0; --i) {
        TControl* child = Controls(i);
        RECT r = child->BoundsRect();
        if (!dynamic_cast<TWinControl*>(child) && child->Visible() && child->PopupMenu() && PtInRect(&r, client)) {
            target = child;
            break;
        }
    }
    if (!target->PopupMenu()) return false;
    target->PopupMenu()->Popup(at.x, at.y, handle_);
    return true;
}

void TWinControl::AlignControls() {
    if (InState(csLoading)) return;
    RECT r = AlignArea();
    SIZE now{r.right - r.left, r.bottom - r.top};
    // Anchors count from the first layout of the real window.
    AlignChildren(*this, handle_ ? alignedSize_ : SIZE{}, r);
    if (handle_) alignedSize_ = now;
}

void TWinControl::FontChanged() {
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
    for (TControl* child : controls_) child->TakeParentLook();
}

void TWinControl::ColorChanged() {
    if (brush_) DeleteObject(std::exchange(brush_, nullptr));
    if (handle_) ::InvalidateRect(handle_, nullptr, TRUE);
    for (TControl* child : controls_) child->TakeParentLook();
}

}  // namespace kf
