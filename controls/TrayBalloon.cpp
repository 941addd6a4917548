#include "controls/TrayBalloon.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/Composition.h"
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/SystemLibrary.h"
#include "ui/Application.h"
#include "ui/Canvas.h"

namespace kf {

namespace {

constexpr wchar_t BalloonWindowClass[] = L"TSxBalloonForm";
constexpr UINT_PTR AutoHideTimer = 1, FadeTimer = 2;
constexpr UINT FadeInInterval = 5, FadeOutInterval = 3;
constexpr int TextWidth = 350;
constexpr SIZE CloseButtonSize{16, 16};
constexpr COLORREF AeroTitle = RGB(0, 51, 153), AeroTop = RGB(255, 255, 255), AeroBottom = RGB(234, 235, 244);

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
bool TailAtBottom(TBalloonTail tail) { return tail == TBalloonTail::BottomLeft || tail == TBalloonTail::BottomRight; }
bool TailAtTop(TBalloonTail tail) { return tail == TBalloonTail::TopLeft || tail == TBalloonTail::TopRight; }

POINT PlaceOverTray(SIZE size, TBalloonTail tail, const RECT& r, SIZE screen) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT at{cx - size.cx + 21, cy - size.cy - 1};
    if (tail == TBalloonTail::BottomLeft) at = {cx - 21, cy - size.cy - 2};
    if (tail == TBalloonTail::TopRight) at.y = r.bottom - 12;
    return {std::min<LONG>(at.x, screen.cx - size.cx), std::min<LONG>(at.y, screen.cy - size.cy)};
}

POINT PlaceBeside(SIZE size, TBalloonTail tail, const RECT& r, const RECT& workArea) {
    POINT at{};
    switch (tail) {
    case TBalloonTail::BottomLeft: at = {r.right - 23, r.top - size.cy + 3}; break;
    case TBalloonTail::BottomRight: at = {r.left - size.cx + 23, r.top - size.cy + 4}; break;
    case TBalloonTail::TopLeft: at = {r.right - 23, r.bottom - 6}; break;
    case TBalloonTail::TopRight: at = {r.left - size.cx + 23, r.bottom - 7}; break;
    case TBalloonTail::None: at = {workArea.right - size.cx, workArea.bottom - size.cy}; break;
    }
    return {std::min<LONG>(at.x, workArea.right - size.cx), std::min<LONG>(at.y, workArea.bottom - size.cy)};
}

SIZE MeasureText(HDC dc, const TFont& font, const std::wstring& text, UINT format, int width) {
    if (text.empty()) return {};
    HGDIOBJ old = SelectObject(dc, font.Handle());
    RECT r{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    return {r.right, r.bottom};
}

int Channel(int start, int end, int i, int n) {
    return start + static_cast<int>(std::lround(static_cast<double>(end - start) * i / (n - 1)));
}

std::wstring Trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// A 16 x 16 copy that the cache owns.
HICON OwnedIcon(HMODULE module, LPCWSTR id) {
    auto shared = static_cast<HICON>(LoadImageW(module, id, IMAGE_ICON, 16, 16, LR_SHARED));
    return shared ? static_cast<HICON>(CopyImage(shared, IMAGE_ICON, 16, 16, 0)) : nullptr;
}

// Where the error, information and warning icons come from: user32.dll
// when it holds them, else comctl32.dll, else the system's standard icons.
HICON LoadFlagIcon(TSxTrayIconInfoFlags flags) {
    const int index = flags == TSxTrayIconInfoFlags::niifError ? 0 : flags == TSxTrayIconInfoFlags::niifInfo ? 1 : 2;
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 && FindResourceW(user32, MAKEINTRESOURCEW(104), RT_GROUP_ICON)) {
        constexpr WORD ids[] = {103, 104, 101};
        if (HICON icon = OwnedIcon(user32, MAKEINTRESOURCEW(ids[index]))) return icon;
    }
    HMODULE comctl32 = GetModuleHandleW(L"comctl32.dll");
    if (comctl32 && FindResourceW(comctl32, MAKEINTRESOURCEW(20481), RT_GROUP_ICON)) {
        if (HICON icon = OwnedIcon(comctl32, MAKEINTRESOURCEW(20480 + index))) return icon;
    }
    const LPCWSTR standard[] = {IDI_ERROR, IDI_INFORMATION, IDI_WARNING};
    return OwnedIcon(nullptr, standard[index]);
}

}  // namespace

TBalloonTail ChooseBalloonTail(const TBalloonAnchor& anchor, const RECT& workArea) {
    const RECT& r = anchor.Rect;
    if (IsEmpty(r)) return TBalloonTail::None;
    if (anchor.OverTray) {
        if (anchor.TaskbarEdge == ABE_LEFT) return TBalloonTail::BottomLeft;
        return anchor.TaskbarEdge == ABE_TOP ? TBalloonTail::TopRight : TBalloonTail::BottomRight;
    }
    bool left = (r.left + r.right) / 2 < workArea.right / 2, top = (r.top + r.bottom) / 2 < workArea.bottom / 2;
    if (top) return left ? TBalloonTail::TopLeft : TBalloonTail::TopRight;
    return left ? TBalloonTail::BottomLeft : TBalloonTail::BottomRight;
}

POINT PlaceBalloon(SIZE size, TBalloonTail tail, const TBalloonAnchor& anchor, const RECT& workArea, SIZE screen) {
    bool overTray = anchor.OverTray && tail != TBalloonTail::None && tail != TBalloonTail::TopLeft;
    POINT at = overTray ? PlaceOverTray(size, tail, anchor.Rect, screen) : PlaceBeside(size, tail, anchor.Rect, workArea);
    return {std::max<LONG>(at.x, 0), std::max<LONG>(at.y, 0)};
}

TBalloonLayout LayOutBalloon(SIZE title, SIZE text, bool hasIcon, SIZE closeButton, TBalloonTail tail) {
    TBalloonLayout layout;
    const int titleTop = TailAtTop(tail) ? 32 : 11, buttonTop = titleTop - 5;
    if (hasIcon) layout.Icon = {10, titleTop - 1, 26, titleTop + 15};
    const int titleLeft = hasIcon ? 30 : 10;
    layout.Title = {titleLeft, titleTop, titleLeft + title.cx, titleTop + title.cy};
    const int textTop = layout.Title.bottom + 8;
    layout.Text = {10, textTop, 10 + text.cx, textTop + text.cy};
    int width = std::max(layout.Title.right, layout.Text.right) + 10;
    width = std::max<int>(width, layout.Title.right + closeButton.cx + 11);
    layout.Size = {width, layout.Text.bottom + (TailAtBottom(tail) ? 31 : 10)};
    layout.Close = {width - 6 - closeButton.cx, buttonTop, width - 6, buttonTop + closeButton.cy};
    return layout;
}

HRGN BalloonRegion(SIZE size, TBalloonTail tail) {
    const int w = size.cx, h = size.cy;
    HRGN body = TailAtBottom(tail) ? CreateRoundRectRgn(0, 0, w, h - 19, 7, 7)
                : TailAtTop(tail)  ? CreateRoundRectRgn(0, 23, w, h, 7, 7)
                                   : CreateRoundRectRgn(0, 0, w, h, 7, 7);
    POINT points[3];
    switch (tail) {
    case TBalloonTail::None: return body;
    case TBalloonTail::BottomLeft: points[0] = {20, h - 21}, points[1] = {20, h}, points[2] = {40, h - 21}; break;
    case TBalloonTail::BottomRight: points[0] = {w - 40, h - 21}, points[1] = {w - 20, h}, points[2] = {w - 20, h - 21}; break;
    case TBalloonTail::TopLeft: points[0] = {20, 2}, points[1] = {20, 23}, points[2] = {40, 23}; break;
    case TBalloonTail::TopRight: points[0] = {w - 20, 2}, points[1] = {w - 20, 23}, points[2] = {w - 40, 23}; break;
    }
    HRGN triangle = CreatePolygonRgn(points, 3, WINDING);
    CombineRgn(body, body, triangle, RGN_OR);
    DeleteObject(triangle);
    return body;
}

COLORREF BalloonGradientBand(int i, int n) {
    if (n < 2) return AeroTop;
    return RGB(Channel(GetRValue(AeroTop), GetRValue(AeroBottom), i, n),
               Channel(GetGValue(AeroTop), GetGValue(AeroBottom), i, n),
               Channel(GetBValue(AeroTop), GetBValue(AeroBottom), i, n));
}

// One balloon window. It frees itself when its window is destroyed.
class TSxBalloonForm {
public:
    TSxBalloonForm(TSxBalloonManager& manager, TBalloonRequest request);
    HWND Handle() const { return window_; }
    const void* Owner() const { return request_.Owner; }
    // Fires the show event and starts the time-out.
    void Show();
    void Close(bool silently);
    // The owner is going: no more events.
    void Detach() { request_.OnShow = request_.OnHide = request_.OnTimeout = request_.OnUserClick = nullptr; }

private:
    enum class TButtonState { Inactive, Active, Pushed };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void LayOut();
    void CreateBalloonWindow(POINT at);
    void Paint(HDC dc);
    void PaintBackground(HDC dc, HRGN region);
    void PaintCloseButton(HDC dc);
    void SetCloseState(TButtonState state);
    void MouseMove(WPARAM keys, POINT at);
    void ButtonUp(POINT at);
    void TimedOut();
    void FadeStep();
    COLORREF TextColor() const;

    TSxBalloonManager& manager_;
    TBalloonRequest request_;
    HICON icon_ = nullptr;  // not owned
    TFont titleFont_, textFont_;
    TBalloonTail tail_ = TBalloonTail::None;
    TBalloonLayout layout_;
    HWND window_ = nullptr;
    HWND previousForeground_ = nullptr;
    TButtonState close_ = TButtonState::Inactive;
    bool pressedOnBody_ = false;
    POINT pressedAt_{};
    bool closing_ = false;
    int alpha_ = 255;
    int fadeStep_ = 0;  // positive: fading in; negative: fading out
};

TSxBalloonForm::TSxBalloonForm(TSxBalloonManager& manager, TBalloonRequest request)
    : manager_(manager), request_(std::move(request)) {
    request_.Title = Trimmed(request_.Title);
    request_.Text = Trimmed(request_.Text);
    icon_ = request_.Icon;
    if (!icon_ && request_.Flags == TSxTrayIconInfoFlags::niifApplication) {
        icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        if (!icon_) icon_ = LoadIconW(nullptr, IDI_APPLICATION);
    } else if (!icon_) {
        icon_ = manager_.FlagIcon(request_.Flags);
    }
    titleFont_.SetStyle(1u << fsBold);
    if (request_.AeroLook) titleFont_.SetSize(9);
    LayOut();
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    CreateBalloonWindow(PlaceBalloon(layout_.Size, tail_, request_.Anchor, workArea, screen));
}

void TSxBalloonForm::LayOut() {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    tail_ = ChooseBalloonTail(request_.Anchor, workArea);
    HDC dc = GetDC(nullptr);
    SIZE title = MeasureText(dc, titleFont_, request_.Title.empty() ? L" " : request_.Title, DT_SINGLELINE, 0);
    SIZE text = MeasureText(dc, textFont_, request_.Text, DT_WORDBREAK, TextWidth);
    ReleaseDC(nullptr, dc);
    if (!request_.Text.empty()) text.cx = std::max<LONG>(text.cx, TextWidth);
    layout_ = LayOutBalloon(title, text, icon_ != nullptr, CloseButtonSize, tail_);
}

void TSxBalloonForm::CreateBalloonWindow(POINT at) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_SAVEBITS | CS_DROPSHADOW;
    wc.lpfnWndProc = &TSxBalloonForm::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = BalloonWindowClass;
    RegisterClassExW(&wc);  // a class registered before is fine
    DWORD exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | (request_.Fade ? WS_EX_LAYERED : 0);
    window_ = CreateWindowExW(exStyle, BalloonWindowClass, request_.Title.c_str(), WS_POPUP, at.x, at.y, layout_.Size.cx,
                              layout_.Size.cy, nullptr, nullptr, wc.hInstance, this);
    if (!window_) throw EEngineError(L"Cannot create the balloon window (error " + std::to_wstring(GetLastError()) + L")");
    SetWindowRgn(window_, BalloonRegion(layout_.Size, tail_), FALSE);  // the window owns the region now
    alpha_ = request_.Fade ? 0 : request_.Opacity;
    if (request_.Fade || request_.Opacity < 255) {
        SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
        SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(alpha_), LWA_ALPHA);
    }
}

void TSxBalloonForm::Show() {
    previousForeground_ = GetForegroundWindow();
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (request_.Fade) {
        fadeStep_ = request_.Anchor.OverTray ? 10 : 13;
        SetTimer(window_, FadeTimer, FadeInInterval, nullptr);
    }
    HWND window = window_;
    if (request_.OnShow) request_.OnShow();
    if (IsWindow(window) && request_.TimeoutSeconds > 0)
        SetTimer(window_, AutoHideTimer, request_.TimeoutSeconds * manager_.SecondLength, nullptr);
}

void TSxBalloonForm::Close(bool silently) {
    if (std::exchange(closing_, true)) return;
    KillTimer(window_, AutoHideTimer);
    KillTimer(window_, FadeTimer);
    if (!silently && request_.OnHide) {
        auto onHide = request_.OnHide;
        onHide();
    }
    if (GetForegroundWindow() == window_ && IsWindow(previousForeground_)) SetForegroundWindow(previousForeground_);
    manager_.Forget(this);
    DestroyWindow(window_);  // frees this object
}

void TSxBalloonForm::TimedOut() {
    KillTimer(window_, AutoHideTimer);
    HWND window = window_;
    if (request_.OnTimeout) {
        auto onTimeout = request_.OnTimeout;
        onTimeout();
    }
    if (!IsWindow(window) || closing_) return;
    if (!request_.Fade) return Close(false);
    fadeStep_ = -(request_.Anchor.OverTray ? 10 : 13);
    SetTimer(window_, FadeTimer, FadeOutInterval, nullptr);
}

void TSxBalloonForm::FadeStep() {
    alpha_ = std::clamp(alpha_ + fadeStep_, 0, static_cast<int>(request_.Opacity));
    SetLayeredWindowAttributes(window_, 0, static_cast<BYTE>(alpha_), LWA_ALPHA);
    if (fadeStep_ > 0 && alpha_ >= request_.Opacity) KillTimer(window_, FadeTimer);
    if (fadeStep_ < 0 && alpha_ == 0) Close(false);
}

LRESULT CALLBACK TSxBalloonForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* balloon = reinterpret_cast<TSxBalloonForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (balloon) balloon->manager_.Forget(balloon);
        delete balloon;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    try {
        if (balloon && balloon->window_) return balloon->HandleMessage(message, wParam, lParam);
    } catch (...) {
        Application().HandleException();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Every branch returns at once after Close: the object is gone then.
LRESULT TSxBalloonForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        Paint(dc);
        EndPaint(window_, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
        SetCapture(window_);
        if (PtInRect(&layout_.Close, at)) SetCloseState(TButtonState::Pushed);
        else pressedOnBody_ = true, pressedAt_ = at;
        return 0;
    case WM_MOUSEMOVE: MouseMove(wParam, at); return 0;
    case WM_MOUSELEAVE:
        if (close_ == TButtonState::Active) SetCloseState(TButtonState::Inactive);
        return 0;
    case WM_LBUTTONUP: ButtonUp(at); return 0;
    case WM_TIMER:
        if (wParam == AutoHideTimer) TimedOut();
        else if (wParam == FadeTimer) FadeStep();
        return 0;
    case WM_ACTIVATEAPP:
        if (!wParam && !request_.Anchor.OverTray) Close(false);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// A press on the body that moves beyond the drag distance drags the
// balloon; one that comes up where it went down is a click.
void TSxBalloonForm::MouseMove(WPARAM keys, POINT at) {
    if (pressedOnBody_ && (keys & MK_LBUTTON)) {
        if (std::abs(at.x - pressedAt_.x) < GetSystemMetrics(SM_CXDRAG) &&
            std::abs(at.y - pressedAt_.y) < GetSystemMetrics(SM_CYDRAG))
            return;
        pressedOnBody_ = false;
        ReleaseCapture();
        SendMessageW(window_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
        return;
    }
    if (close_ == TButtonState::Pushed) return;
    bool over = PtInRect(&layout_.Close, at);
    if (over && close_ == TButtonState::Inactive) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, window_, 0};
        TrackMouseEvent(&track);
    }
    SetCloseState(over ? TButtonState::Active : TButtonState::Inactive);
}

void TSxBalloonForm::ButtonUp(POINT at) {
    ReleaseCapture();
    if (close_ == TButtonState::Pushed) {
        if (PtInRect(&layout_.Close, at)) return Close(false);
        return SetCloseState(TButtonState::Inactive);
    }
    if (!std::exchange(pressedOnBody_, false)) return;
    HWND window = window_;
    if (request_.OnUserClick) {
        auto onUserClick = request_.OnUserClick;
        onUserClick();
    }
    if (IsWindow(window)) Close(false);
}

void TSxBalloonForm::SetCloseState(TButtonState state) {
    if (state == close_) return;
    close_ = state;
    InvalidateRect(window_, &layout_.Close, FALSE);
}

COLORREF TSxBalloonForm::TextColor() const {
    return request_.AeroLook ? RGB(0, 0, 0) : GetSysColor(COLOR_INFOTEXT);
}

void TSxBalloonForm::Paint(HDC dc) {
    HRGN region = BalloonRegion(layout_.Size, tail_);
    PaintBackground(dc, region);
    COLORREF border = !request_.AeroLook          ? TextColor()
                      : request_.Anchor.OverTray ? RGB(0, 0, 0)
                                                  : RGB(118, 118, 118);
    HBRUSH borderBrush = CreateSolidBrush(border);
    FrameRgn(dc, region, borderBrush, 1, 1);
    DeleteObject(borderBrush);
    DeleteObject(region);
    if (icon_) DrawIconEx(dc, layout_.Icon.left, layout_.Icon.top, icon_, 16, 16, 0, nullptr, DI_NORMAL);
    TCanvas canvas(dc);
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.Font().Assign(titleFont_);
    canvas.Font().SetColor(static_cast<TColor>(request_.AeroLook ? AeroTitle : TextColor()));
    RECT title = layout_.Title;
    canvas.DrawText(request_.Title, title, DT_SINGLELINE | DT_NOPREFIX);
    canvas.Font().Assign(textFont_);
    canvas.Font().SetColor(static_cast<TColor>(TextColor()));
    RECT text = layout_.Text;
    canvas.DrawText(request_.Text, text, DT_WORDBREAK | DT_NOPREFIX);
    PaintCloseButton(dc);
}

// Under the Aero look a gradient from white to a pale blue in at most 100
// bands; plain: the tool-tip colour.
void TSxBalloonForm::PaintBackground(HDC dc, HRGN region) {
    RECT client{0, 0, layout_.Size.cx, layout_.Size.cy};
    bool gradient = request_.AeroLook && GetDeviceCaps(dc, BITSPIXEL) >= 16;
    HBRUSH plain = CreateSolidBrush(request_.AeroLook ? AeroTop : GetSysColor(COLOR_INFOBK));
    FillRgn(dc, region, plain);
    DeleteObject(plain);
    if (!gradient) return;
    SelectClipRgn(dc, region);
    RECT area{1, 1, client.right - 1, client.bottom - 1};
    const int height = area.bottom - area.top, n = std::min(height, 100);
    for (int i = 0; i < n; ++i) {
        RECT band{area.left, area.top + i * height / n, area.right, area.top + (i + 1) * height / n};
        HBRUSH brush = CreateSolidBrush(BalloonGradientBand(i, n));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
    }
    SelectClipRgn(dc, nullptr);
}

// A cross; framed while the mouse is over it, sunk while pressed.
void TSxBalloonForm::PaintCloseButton(HDC dc) {
    RECT r = layout_.Close;
    if (close_ != TButtonState::Inactive) {
        HBRUSH frame = CreateSolidBrush(TextColor());
        FrameRect(dc, &r, frame);
        DeleteObject(frame);
    }
    int shift = close_ == TButtonState::Pushed ? 1 : 0;
    HPEN pen = CreatePen(PS_SOLID, 2, TextColor());
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, r.left + 4 + shift, r.top + 4 + shift, nullptr);
    LineTo(dc, r.right - 4 + shift, r.bottom - 4 + shift);
    MoveToEx(dc, r.right - 5 + shift, r.top + 4 + shift, nullptr);
    LineTo(dc, r.left + 3 + shift, r.bottom - 4 + shift);
    SelectObject(dc, old);
    DeleteObject(pen);
}

TSxBalloonManager::TSxBalloonManager() = default;

TSxBalloonManager::~TSxBalloonManager() {
    Close(nullptr, true);
    for (HICON icon : icons_)
        if (icon) DestroyIcon(icon);
}

bool TSxBalloonManager::Show(TBalloonRequest request) {
    if (settingUp_) return false;
    settingUp_ = true;
    struct TDone {
        bool& flag;
        ~TDone() { flag = false; }
    } done{settingUp_};
    Close();
    auto balloon = std::make_unique<TSxBalloonForm>(*this, std::move(request));
    current_ = balloon.release();  // its window frees it
    current_->Show();
    return true;
}

void TSxBalloonManager::Close(const void* owner, bool silently) {
    if (!current_ || (owner && current_->Owner() != owner)) return;
    if (silently) current_->Detach();
    current_->Close(silently);
}

HWND TSxBalloonManager::Window() const { return current_ ? current_->Handle() : nullptr; }

void TSxBalloonManager::Forget(TSxBalloonForm* balloon) {
    if (current_ == balloon) current_ = nullptr;
}

HICON TSxBalloonManager::FlagIcon(TSxTrayIconInfoFlags flags) {
    if (flags == TSxTrayIconInfoFlags::niifNone || flags == TSxTrayIconInfoFlags::niifApplication) return nullptr;
    HICON& icon = icons_[static_cast<int>(flags)];
    if (!icon) icon = LoadFlagIcon(flags);
    return icon;
}

TSxBalloonManager& BalloonManager() {
    static TSxBalloonManager manager;
    return manager;
}

bool SystemFadesToolTips() {
    BOOL animate = FALSE;
    return SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animate, 0) && animate;
}

bool IsAeroThemeStyle() {
    using GetCurrentThemeNameFn = HRESULT(WINAPI*)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    if (Composition().WindowsMajorVersion() < 6 || !Composition().ThemeActive()) return false;
    static auto fn = SystemFunction<GetCurrentThemeNameFn>(L"uxtheme.dll", "GetCurrentThemeName");
    wchar_t file[MAX_PATH] = {};
    return fn && SUCCEEDED(fn(file, MAX_PATH, nullptr, 0, nullptr, 0)) && EndsWithText(file, L"aero.msstyles");
}

}  // namespace kf
