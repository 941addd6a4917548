#pragma once
// Page transitions: a picture of the page that is shown and of the next
// one, then frames of a cross-fade or a slide painted onto the shown page's
// window until the time is up. Runs on the main thread and returns when the
// animation is over.
#include <windows.h>

#include <cstdint>

namespace kf {

class TCustomForm;

enum class TTransitionEffect : uint8_t { CrossFade, SlideLeft, SlideRight };
enum class TTransitionEasing : uint8_t { Linear, Cosine, Cubic, Spline };

// The eased progress of T (0..1), limited to 0..1.
float Ease(TTransitionEasing easing, float t);

// The time of transitions: the millisecond count and the pause after each
// frame. The default is the multimedia timer and Sleep; a test puts in a
// clock of its own (frames then need no real waiting).
class ITransitionClock {
public:
    virtual ~ITransitionClock() = default;
    virtual DWORD Now() = 0;
    virtual void Pause(DWORD milliseconds) = 0;
};
ITransitionClock& TransitionClock();
void SetTransitionClock(ITransitionClock* clock);

// Shows OldForm's pictures changing into NewForm's on OldForm's window for
// Duration milliseconds; Target (empty: the whole client area) is the part
// animated. The old form's controls are hidden meanwhile and put back.
void ExecuteTransition(TCustomForm& oldForm, TCustomForm& newForm, int durationMs, TTransitionEffect effect,
                       TTransitionEasing easing, RECT target);

// The display's refresh rate (cached once known; 0 without a main form).
int GetRefreshRate();
// Waits a frame of the display when its rate is 31 to 200 Hz.
void PaceFrame();

// A form's opacity through a layered window (255 and off: a plain window).
void SetFormOpacity(TCustomForm& form, bool layered, BYTE alpha);

}  // namespace kf
