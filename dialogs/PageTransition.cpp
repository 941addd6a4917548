#include "dialogs/PageTransition.h"

#include <mmsystem.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dialogs/PageSnapshot.h"
#include "dialogs/TransparentCanvas.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

class TSystemClock : public ITransitionClock {
public:
    DWORD Now() override { return timeGetTime(); }
    void Pause(DWORD milliseconds) override { Sleep(milliseconds); }
};

ITransitionClock* FakeClock = nullptr;  // main thread only
int RefreshRate = 0;

// One running transition: the two pictures, the frame between them, and
// what of the old page's look it changes meanwhile.
class TTransitionWork {
public:
    TTransitionWork(TCustomForm& host, std::unique_ptr<TTransparentCanvas> oldCanvas,
                    std::unique_ptr<TTransparentCanvas> newCanvas, int durationMs, TTransitionEffect effect,
                    TTransitionEasing easing, RECT target)
        : host_(host), old_(std::move(oldCanvas)), new_(std::move(newCanvas)),
          frame_(std::make_unique<TTransparentCanvas>(old_->Width(), old_->Height())), duration_(durationMs),
          effect_(effect), easing_(easing), target_(target) {
        RECT client = host.ClientRect();
        fullArea_ = EqualRect(&client, &target_) != 0;
    }
    TTransitionWork(const TTransitionWork&) = delete;
    TTransitionWork& operator=(const TTransitionWork&) = delete;
    // The controls come back also when a frame fails.
    ~TTransitionWork() { RestoreControls(); }

    void Run() {
        HideControls();
        RenderFrame(0);
        PaintFrame();
        if (duration_ <= 0) return;
        ITransitionClock& clock = TransitionClock();
        const DWORD start = clock.Now();
        for (DWORD now = start + 1; now - start <= static_cast<DWORD>(duration_); now = clock.Now()) {
            float t = static_cast<float>(now - start) / static_cast<float>(duration_);
            RenderFrame(Ease(easing_, t));
            PaceFrame();
            PaintFrame();
            clock.Pause(1);
        }
    }

private:
    void HideControls() {
        doubleBuffered_ = host_.DoubleBuffered();
        host_.SetDoubleBuffered(true);
        for (int i = 0; i < host_.ComponentCount(); ++i) {
            auto* control = dynamic_cast<TControl*>(host_.Components(i));
            if (!control || !control->Visible()) continue;
            control->SetVisible(false);
            hidden_.push_back(control);
        }
    }

    void RestoreControls() {
        host_.SetDoubleBuffered(doubleBuffered_);
        for (TControl* control : hidden_) control->SetVisible(true);
        hidden_.clear();
    }

    void RenderFrame(float x) {
        frame_->Clear();
        ClearGlassAreas(host_, *frame_);
        int offset = static_cast<int>(std::nearbyint(x * static_cast<float>(host_.ClientRect().right)));
        switch (effect_) {
        case TTransitionEffect::CrossFade:
            frame_->DrawTransparentCanvas(0, 0, *old_, static_cast<int>(std::nearbyint((1 - x) * 255)));
            frame_->DrawTransparentCanvas(0, 0, *new_, static_cast<int>(std::nearbyint(x * 255)));
            break;
        case TTransitionEffect::SlideLeft:
            frame_->DrawTransparentCanvas(-offset, 0, *old_, 255);
            frame_->DrawTransparentCanvas(-offset + old_->Width(), 0, *new_, 255);
            break;
        case TTransitionEffect::SlideRight:
            frame_->DrawTransparentCanvas(offset, 0, *old_, 255);
            frame_->DrawTransparentCanvas(offset - old_->Width(), 0, *new_, 255);
            break;
        }
    }

    // The frame onto the host's window at once (no messages run meanwhile):
    // the whole client area, or the old picture around the animated part.
    void PaintFrame() {
        HDC dc = GetDC(host_.Handle());
        RECT client = host_.ClientRect();
        TGdiObject<HBRUSH> background(CreateSolidBrush(ColorToRGB(host_.Color())));
        FillRect(dc, &client, background.Get());
        if (!fullArea_) {
            int saved = SaveDC(dc);
            ExcludeClipRect(dc, target_.left, target_.top, target_.right, target_.bottom);
            old_->BlendToDC(0, 0, dc, 255);
            RestoreDC(dc, saved);
        }
        int saved = SaveDC(dc);
        IntersectClipRect(dc, target_.left, target_.top, target_.right, target_.bottom);
        frame_->BlendToDC(0, 0, dc, 255);
        RestoreDC(dc, saved);
        GdiFlush();
        ReleaseDC(host_.Handle(), dc);
    }

    TCustomForm& host_;
    std::unique_ptr<TTransparentCanvas> old_, new_, frame_;
    int duration_;
    TTransitionEffect effect_;
    TTransitionEasing easing_;
    RECT target_;
    bool fullArea_ = true;
    bool doubleBuffered_ = false;
    std::vector<TControl*> hidden_;
};

float Hermite(float t) {
    // Control values 0, 0, 1, 1 with tension 1.3 and bias 0.
    const float y0 = 0, y1 = 0, y2 = 1, y3 = 1, tension = 1.3f, bias = 0;
    float m0 = (y1 - y0) * (1 + bias) * (1 - tension) / 2 + (y2 - y1) * (1 - bias) * (1 - tension) / 2;
    float m1 = (y2 - y1) * (1 + bias) * (1 - tension) / 2 + (y3 - y2) * (1 - bias) * (1 - tension) / 2;
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y1 + (t3 - 2 * t2 + t) * m0 + (t3 - t2) * m1 + (3 * t2 - 2 * t3) * y2;
}

}  // namespace

float Ease(TTransitionEasing easing, float t) {
    float eased = t;
    if (easing == TTransitionEasing::Cosine) eased = (1 - std::cos(3.14159265f * t)) / 2;
    else if (easing == TTransitionEasing::Spline) eased = Hermite(t);
    // Cubic through 0, 0, 1, 1 is t itself.
    return eased >= 1 ? 1 : eased > 0 ? eased : 0;
}

ITransitionClock& TransitionClock() {
    static TSystemClock system;
    return FakeClock ? *FakeClock : system;
}

void SetTransitionClock(ITransitionClock* clock) { FakeClock = clock; }

int GetRefreshRate() {
    if (RefreshRate) return RefreshRate;
    TScreenDC screen;
    int rate = GetDeviceCaps(screen.Get(), VREFRESH);
    RefreshRate = rate <= 1 ? 60 : rate;
    return RefreshRate;
}

void PaceFrame() {
    int rate = GetRefreshRate();
    if (rate > 30 && rate <= 200) TransitionClock().Pause(static_cast<DWORD>(1000 / rate));
}

void ExecuteTransition(TCustomForm& oldForm, TCustomForm& newForm, int durationMs, TTransitionEffect effect,
                       TTransitionEasing easing, RECT target) {
    RECT oldClient = oldForm.ClientRect(), newClient = newForm.ClientRect();
    if (oldClient.right <= 0 || oldClient.bottom <= 0 || newClient.right <= 0 || newClient.bottom <= 0) return;
    auto oldCanvas = std::make_unique<TTransparentCanvas>(oldClient.right, oldClient.bottom);
    auto newCanvas = std::make_unique<TTransparentCanvas>(newClient.right, newClient.bottom);
    DrawFormToCanvas(oldForm, *oldCanvas);
    DrawFormToCanvas(newForm, *newCanvas);
    if (IsRectEmpty(&target)) target = oldClient;
    TTransitionWork work(oldForm, std::move(oldCanvas), std::move(newCanvas), durationMs, effect, easing, target);
    work.Run();
}

void SetFormOpacity(TCustomForm& form, bool layered, BYTE alpha) {
    HWND window = form.Handle();
    LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE, layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED);
    if (layered) SetLayeredWindowAttributes(window, 0, alpha, LWA_ALPHA);
    // A window that stops being layered must be painted afresh.
    else RedrawWindow(window, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace kf
