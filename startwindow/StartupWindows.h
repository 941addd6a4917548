#pragma once
// What the main block does with the splash and the start-up window: make
// them at their places and show them (the splash only when the executable's
// folder holds "setup.bmp"), write the logo on the extraction's thread,
// count the preloaded pages on the progress bar, reload the logo after the
// payload extraction, and close both before the wizard.
#include <memory>
#include <string>

#include "engine/startup/StartupServices.h"
#include "startwindow/SplashForm.h"
#include "startwindow/StartupForm.h"

namespace kf {

// The start-up window's top-left corner below a splash at SplashRect:
// half the splash's width plus 50 to the right of its left edge, 25 below
// it, pulled back on screen at the right and the bottom (no lower bound).
POINT PlaceBelowSplash(const RECT& splashRect, SIZE screen, SIZE window);

class TStartupWindows : public IStartupWindows {
public:
    using TTickSource = ULONGLONG(WINAPI*)();
    // Resources: the module that carries the logo (the executable by default);
    // Ticks: the millisecond clock the progress bar's repaints follow.
    explicit TStartupWindows(const TStartupPlatform& platform = CurrentStartupPlatform(), HMODULE resources = nullptr,
                             TTickSource ticks = GetTickCount64);
    ~TStartupWindows() override;
    TStartupWindows(const TStartupWindows&) = delete;
    TStartupWindows& operator=(const TStartupWindows&) = delete;

    // A missing logo resource or a "setup.bmp" that cannot be read raises.
    void Prepare(const std::wstring& exeFolder, const std::wstring& supportDir) override;
    // A logo that cannot be written raises.
    void WriteLogo(const std::wstring& supportDir) override;
    void Show(const std::wstring& exeFolder, const std::wstring& supportDir) override;
    // The start-up window, owner of the start-up error boxes; null when none
    // or closed.
    HWND Window() const override;
    void ReloadLogo(const std::wstring& pngFile) override;
    // Minimum 0, maximum Count, position 1, painted.
    void SetProgressRange(int count) override;
    // Position + 1, shown (and the start-up window and a shown splash
    // painted) unless the bar was shown less than a frame ago; then it is
    // held for the next step.
    void StepProgress() override;
    // Hides the start-up window and a shown splash without waiting for the
    // hiding to finish; they are freed with this object.
    void Close() override;

    TSetupInit* Init() const { return init_.get(); }
    TSetupSplash* Splash() const { return splashShown_ && !closed_ ? splash_.get() : nullptr; }

private:
    static constexpr ULONGLONG kProgressFrameMs = 16;
    void ShowProgress();

    TStartupPlatform platform_;
    HMODULE resources_;
    TTickSource ticks_;
    int stepped_ = 0;  // the bar's position, shown or held
    ULONGLONG shownAt_ = 0;
    std::unique_ptr<TSetupSplash> splash_;  // made only when there is a "setup.bmp"
    std::unique_ptr<TSetupInit> init_;
    bool logoShown_ = false;  // fixed by Prepare, read by WriteLogo on another thread
    bool splashShown_ = false;
    bool closed_ = false;
};

}  // namespace kf
