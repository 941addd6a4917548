// The designer's hints: the component hint that follows the pointer after
// the application's hint pause, and the position and size hints of drags.
#include "designer/DesignerHint.h"

#include "designer/ComponentContainer.h"
#include "designer/FormDesigner.h"
#include "designer/GrabHandles.h"
#include "ui/Application.h"
#include "ui/Timer.h"

namespace kf {

namespace {

constexpr int MaxHintWidth = 255;
constexpr UINT HintFormat = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;

}  // namespace

TDesignerHintWindow::TDesignerHintWindow(TComponent* owner) : TWinControl(owner) {
    SetColor(clInfoBk);
    SetVisible(false);
}

void TDesignerHintWindow::CreateParams(TCreateParams& params) {
    params.WindowClass = ClassName();
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.Caption = TControl::Text();
}

void TDesignerHintWindow::ActivateHint(POINT at, const std::wstring& text) {
    SetText(text);
    HDC screen = GetDC(nullptr);
    TCanvas canvas(screen);
    canvas.Font().Assign(Font());
    RECT r{0, 0, MaxHintWidth, 0};
    canvas.DrawText(text, r, HintFormat | DT_CALCRECT);
    ReleaseDC(nullptr, screen);
    SetBounds(at.x, at.y, r.right + 6 + 2, r.bottom + 2 + 2);
    SetWindowPos(Handle(), HWND_TOPMOST, at.x, at.y, Width(), Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    Invalidate();
}

void TDesignerHintWindow::Hide() {
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TDesignerHintWindow::Paint(HDC dc) {
    TCanvas canvas(dc);
    canvas.Font().Assign(Font());
    canvas.Font().SetColor(SystemColor(COLOR_INFOTEXT));
    canvas.Brush().Color = clInfoBk;
    RECT r{0, 0, Width(), Height()};
    canvas.FillRect(r);
    RECT text{2, 1, r.right - 2, r.bottom};
    canvas.DrawText(Text(), text, HintFormat);
}

std::wstring TCustomFormDesigner::GetComponentHint(TComponent* component) {
    if (!component || dynamic_cast<TGrabHandle*>(component)) return {};
    if (auto* container = dynamic_cast<TComponentContainer*>(component)) component = container->Component();
    if (!component) return {};
    std::wstring text = component->Name() + L": " + std::wstring(component->ClassName());
    OnComponentHint(this, component, text);
    return text;
}

void TCustomFormDesigner::ShowDesignerHint(const std::wstring& text, int kind) {
    bool wanted = kind == 0 ? showComponentHint_ : showMoveSizeHint_;
    if (!hint_ || text.empty() || !wanted) return HideDesignerHint();
    HideDesignerHint();
    DrawSelectionMarkers();
    POINT at;
    GetCursorPos(&at);
    at.y += kind == 0 ? 24 : kind == 1 ? 18 : 8;
    hint_->ActivateHint(at, text);
}

void TCustomFormDesigner::HideDesignerHint() {
    if (hint_) hint_->Hide();
}

// On every pointer move without the left button: the component under the
// pointer gets its hint after the hint pause, at once when another's hint
// is showing.
void TCustomFormDesigner::ComponentHintTiming(TControl* control) {
    if (!showComponentHint_ || !control || IsProtected(control) || GetCapture()) {
        SetHintControl(nullptr);
        hintTimer_->SetEnabled(false);
        return HideDesignerHint();
    }
    if (control != hintControl_) {
        SetHintControl(control);
        if (hintTimer_->Enabled()) {
            ShowDesignerHint(GetComponentHint(control), 0);
            RestartHintTimer(Application().HintHidePause);
        } else {
            RestartHintTimer(Application().HintPause);
        }
    } else if (!hintTimer_->Enabled()) {
        RestartHintTimer(Application().HintHidePause);
    }
}

// The hint's control may be freed while its pause runs, by whoever owns it.
void TCustomFormDesigner::SetHintControl(TControl* control) {
    Unlink(std::exchange(hintControl_, control));
    if (control) control->FreeNotification(this);
}

void TCustomFormDesigner::RestartHintTimer(unsigned interval) {
    hintTimer_->SetEnabled(false);
    hintTimer_->SetInterval(interval);
    hintTimer_->SetEnabled(true);
}

void TCustomFormDesigner::HintTimerTick(TObject*) {
    if (showComponentHint_ && hintTimer_->Interval() == Application().HintPause) {
        ShowDesignerHint(GetComponentHint(hintControl_), 0);
        hintTimer_->SetInterval(Application().HintHidePause);
        return;
    }
    hintTimer_->SetEnabled(false);
    HideDesignerHint();
}

void TCustomFormDesigner::SetShowMoveSizeHint(bool show) {
    showMoveSizeHint_ = show;
    if (!show) HideDesignerHint();
}

void TCustomFormDesigner::SetShowComponentHint(bool show) {
    showComponentHint_ = show;
    if (!show) HideDesignerHint();
}

}  // namespace kf
