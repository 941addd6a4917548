#pragma once
// Window effects and OS probes shared by the wizard pages and the start-up
// window: the accent blur behind a window on Windows 10 and later, folder
// auto-completion in edit boxes, the version tests that choose a page's
// visual path, the page glass test and the list view's extended style. The
// window-manager calls go through the composition seam.
#include <windows.h>

#include <cstdint>

namespace kf {

namespace Win11Forms {
class TForm;
}

// The accent policy handed to SetWindowCompositionAttribute (attribute 19).
struct TAccentPolicy {
    DWORD AccentState = 0;
    DWORD AccentFlags = 0;
    DWORD GradientColor = 0;
    DWORD AnimationId = 0;
};
inline constexpr DWORD kAccentPolicyAttribute = 19;

// The policy for the user's accent colour ("StartColorMenu", else
// "AccentColorMenu"; none when the user has neither): acrylic (from build
// 17134 on) or blur; the colour tints it without its top bit.
TAccentPolicy AccentPolicyFor(bool acrylic, const DWORD* accentColor);

// From Windows 10 on, the user's accent blur behind Window; nothing where
// the system lacks the call.
void EnableWindowAccentBlur(HWND window);

// File-system folders offered as the user types into the edit box (when
// shlwapi.dll has SHAutoComplete).
void EnableFolderAutoComplete(HWND editWindow);

// The OS major version below 6, or desktop composition off.
bool IsClassicLook();
bool IsWindows10Build17134OrLater();
bool IsWindows11OrLater();

// Glass is wanted on the page (its glass frame, Windows Vista or later) and
// drawn now (composition on); with IgnoreComposition, wanted and visual
// styles on whether or not composition runs.
bool IsPageGlassActive(Win11Forms::TForm& page, bool ignoreComposition);

DWORD GetListViewExStyle(HWND listView);
// Sets every extended style bit of the list view to Style.
void SetListViewExStyle(HWND listView, DWORD style);

}  // namespace kf
