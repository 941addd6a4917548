#pragma once
// Probes of the desktop's appearance that the run set-up publishes and the
// pages consult: dark mode, the window backdrop and desktop composition.
#include <string>

namespace kf {

std::wstring GetMicaSupportText();
// The variable "MICA" asks for a backdrop.
bool IsMicaRequested();
// "TRUE" when apps use the dark theme, else "FALSE".
std::wstring GetDarkModeText();
bool IsDesktopCompositionEnabled();

}  // namespace kf
