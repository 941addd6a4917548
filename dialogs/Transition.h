#pragma once
// The window manager's side of showing pages: whether desktop composition
// is on, the system's own window animations switched off while the wizard
// swaps its pages (and on again afterwards), showing a page without taking
// the focus, and hiding the caption text and icon of a page drawn as glass.
// Every call goes through the composition seam and does nothing where the
// system lacks it.
#include <windows.h>

namespace kf {

class TCustomForm;
namespace Win11Forms {
class TForm;
}

// DWMWA_TRANSITIONS_FORCEDISABLED.
inline constexpr DWORD kTransitionsForceDisabledAttribute = 3;
// WTA_NONCLIENT with WTNCA_NODRAWCAPTION | WTNCA_NODRAWICON.
inline constexpr int kNonClientThemeAttribute = 1;
inline constexpr DWORD kNoCaptionTextOrIcon = 3;

// From Windows Vista on, what the window manager reports; false without it.
bool IsCompositionEnabled();
// Value 1 switches the window's system transitions off, 0 on again; only
// from Windows Vista on with composition running.
void SetWindowTransitions(HWND window, DWORD value);
void DisableFormTransitions(HWND window);
void EnableFormTransitions(HWND window);
// Shows (or, with Visible false, hides) the form without activating it or
// changing its place in the z-order.
void ShowFormNoActivate(TCustomForm& form, bool visible = true);
// A form with a glass frame (a top margin or a sheet of glass) loses its
// caption text and icon (when visual styles are on).
void HideGlassCaption(Win11Forms::TForm& form);

}  // namespace kf
