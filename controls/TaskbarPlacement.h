#pragma once
// Where a notification-area icon sits and where the taskbar is, for a
// balloon that points at the icon.
#include <windows.h>

#include "controls/TrayBalloon.h"

namespace kf {

// The icon's rectangle as the shell reports it; failing that, a 17 x 16
// area at the start of the notification area; with no notification area,
// an empty rectangle.
TBalloonAnchor TrayIconAnchor(HWND window, UINT id);

}  // namespace kf
