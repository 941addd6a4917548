#pragma once
// Balloons drawn by the engine for the notification-area icon, where the
// shell cannot show one (a text beyond its 255 characters, a system without
// shell balloons): a title, an icon, a word-wrapped text, a close button
// and a tail pointing at the icon, fading in and out, hidden after a time.
// One balloon shows at a time in the process.
#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>

namespace kf {

// The icon kinds of a balloon, in the order of the tray icon's InfoFlags.
enum class TSxTrayIconInfoFlags { niifError, niifInfo, niifNone, niifWarning, niifApplication };

enum class TBalloonTail { None, BottomLeft, BottomRight, TopLeft, TopRight };

// What the balloon points at. An empty rectangle: nothing, the balloon sits
// in the work area's bottom-right corner.
struct TBalloonAnchor {
    RECT Rect{};
    bool OverTray = false;         // the rectangle lies over the notification area
    UINT TaskbarEdge = ABE_BOTTOM;  // where the taskbar is, for a balloon over it
};

TBalloonTail ChooseBalloonTail(const TBalloonAnchor& anchor, const RECT& workArea);
// The balloon's top-left corner on the screen, kept inside the work area
// (anchored over the tray: inside the screen).
POINT PlaceBalloon(SIZE size, TBalloonTail tail, const TBalloonAnchor& anchor, const RECT& workArea, SIZE screen);

// Where the parts of a balloon go, from the measured title and text.
struct TBalloonLayout {
    RECT Icon{}, Title{}, Text{}, Close{};
    SIZE Size{};
};
TBalloonLayout LayOutBalloon(SIZE title, SIZE text, bool hasIcon, SIZE closeButton, TBalloonTail tail);
// The rounded body with its tail (none: no tail).
HRGN BalloonRegion(SIZE size, TBalloonTail tail);
// Band I of N of the vertical background gradient of the Aero look.
COLORREF BalloonGradientBand(int i, int n);

struct TBalloonRequest {
    std::wstring Title, Text;
    TSxTrayIconInfoFlags Flags = TSxTrayIconInfoFlags::niifNone;
    HICON Icon = nullptr;  // shown in place of the flags' icon; not owned
    bool Fade = false;
    BYTE Opacity = 255;
    unsigned TimeoutSeconds = 0;  // 0: shown until clicked or closed
    TBalloonAnchor Anchor;
    bool AeroLook = false;
    const void* Owner = nullptr;  // whose balloon it is
    std::function<void()> OnShow, OnHide, OnTimeout, OnUserClick;
};

class TSxBalloonForm;

// The process's one balloon.
class TSxBalloonManager {
public:
    TSxBalloonManager();
    ~TSxBalloonManager();
    // Closes the balloon showing and shows Request's; false (nothing shown)
    // while another balloon is being set up.
    bool Show(TBalloonRequest request);
    // Closes the balloon showing, if any; a balloon of Owner only, when one
    // is given. Silently: without its hide event.
    void Close(const void* owner = nullptr, bool silently = false);
    // The balloon window showing, or null.
    HWND Window() const;
    // The length of a balloon's second; tests make it short.
    UINT SecondLength = 1000;
    // The icon of a kind, 16 x 16, loaded on first use (none for niifNone).
    HICON FlagIcon(TSxTrayIconInfoFlags flags);

private:
    friend class TSxBalloonForm;
    void Forget(TSxBalloonForm* balloon);

    TSxBalloonForm* current_ = nullptr;
    bool settingUp_ = false;
    HICON icons_[5] = {};
};

TSxBalloonManager& BalloonManager();

// The system's tool-tip animation setting, the balloons' fade default.
bool SystemFadesToolTips();
// Whether the Aero visual style is in use (Vista and later, themes on).
bool IsAeroThemeStyle();

}  // namespace kf
