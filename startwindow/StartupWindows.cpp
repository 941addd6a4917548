#include "startwindow/StartupWindows.h"

#include "ui/Application.h"

namespace kf {

namespace {

SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

void PaintNow(TWinControl& control) {
    if (control.HandleAllocated()) UpdateWindow(control.Handle());
}

// A frameless window is shown without taking the activation: it looks the
// same either way, and under Wine activating it (and the first page after
// it) cost the start about 10 ms. A framed one shows its caption active.
void ShowStartupForm(TCustomForm& form) {
    if (form.BorderStyle() == TFormBorderStyle::bsNone) form.ShowInactive();
    else form.Show();
}

void CentreOnScreen(TControl& control) {
    SIZE screen = ScreenSize();
    control.SetBounds((screen.cx - control.Width()) / 2, (screen.cy - control.Height()) / 2, control.Width(),
                      control.Height());
}

}  // namespace

POINT PlaceBelowSplash(const RECT& splash, SIZE screen, SIZE window) {
    LONG width = splash.right - splash.left, height = splash.bottom - splash.top;
    POINT at{splash.left + width / 2 + 50, splash.top + height + 25};
    if (at.y > screen.cy - 45 - window.cy) at.y = screen.cy - 45 - window.cy;
    if (at.x > screen.cx - 25 - window.cx) at.x = screen.cx - 25 - window.cx;
    return at;
}

TStartupWindows::TStartupWindows(const TStartupPlatform& platform, HMODULE resources, TTickSource ticks)
    : platform_(platform), resources_(resources), ticks_(ticks) {}

// Both are placed before their windows are made: moving the start-up
// window once made cost a round of the display's requests before it showed.
void TStartupWindows::Prepare(const std::wstring& exeFolder, const std::wstring&) {
    init_ = std::make_unique<TSetupInit>(nullptr, platform_, resources_);
    logoShown_ = init_->LogoImage != nullptr;
    const std::wstring picture = exeFolder + L"setup.bmp";
    if (GetFileAttributesW(picture.c_str()) != INVALID_FILE_ATTRIBUTES) {
        splash_ = std::make_unique<TSetupSplash>(nullptr);
        splash_->LoadPicture(picture);
        CentreOnScreen(*splash_);
        POINT at = PlaceBelowSplash(splash_->BoundsRect(), ScreenSize(), {init_->Width(), init_->Height()});
        init_->SetBounds(at.x, at.y, init_->Width(), init_->Height());
    } else {
        CentreOnScreen(*init_);
    }
    init_->HandleNeeded();
}

void TStartupWindows::WriteLogo(const std::wstring& supportDir) {
    if (logoShown_) ExtractStartupLogo(supportDir + L"kestrelforge.png", resources_);
}

void TStartupWindows::Show(const std::wstring& exeFolder, const std::wstring& supportDir) {
    if (!init_) Prepare(exeFolder, supportDir);
    if (splash_) {
        ShowStartupForm(*splash_);
        PaintNow(*splash_);
        splashShown_ = true;
    }
    ShowStartupForm(*init_);
    PaintNow(*init_);
}

HWND TStartupWindows::Window() const {
    return init_ && !closed_ && init_->HandleAllocated() ? init_->Handle() : nullptr;
}

void TStartupWindows::ReloadLogo(const std::wstring& pngFile) {
    if (init_) init_->ReloadLogo(pngFile);
}

void TStartupWindows::SetProgressRange(int count) {
    if (!init_) return;
    init_->ProgressBar->SetMin(0);
    init_->ProgressBar->SetMax(count);
    stepped_ = 1;
    ShowProgress();
}

// The bar paints itself whenever its position changes, about 1.5 ms under
// Wine; pages preloaded a few ms apart would repaint it faster than the
// screen shows it. A step within a frame of the last shown one is held and
// shown with the next step after it.
void TStartupWindows::StepProgress() {
    if (!init_) return;
    ++stepped_;
    if (ticks_() - shownAt_ < kProgressFrameMs) return;
    ShowProgress();
    if (splashShown_) PaintNow(*splash_);
}

void TStartupWindows::ShowProgress() {
    init_->ProgressBar->SetPosition(stepped_);
    PaintNow(*init_);
    shownAt_ = ticks_();
}

// Closing only hides: Wine's X11 driver finishes hiding a window through
// the message queue, and freeing the window before that leaves it
// unmapping a window that no longer exists (BadWindow). Waiting for it here
// cost 6 to 10 ms before the first page; the wizard's own message loop
// finishes the hiding instead, and the windows are freed at the end.
void TStartupWindows::Close() {
    if (init_) init_->Hide();
    if (splashShown_) splash_->Hide();
    closed_ = true;
}

TStartupWindows::~TStartupWindows() {
    Close();
    Application().ProcessMessages();
}

}  // namespace kf
