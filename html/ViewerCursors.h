#pragma once
// The cursors of the viewer's middle-button panning: arrows up and down
// while it waits, one arrow while it scrolls that way.
#include <windows.h>

namespace kf {

enum class TPanCursor { UpDown, UpOnly, DownOnly };

// Made on first use and kept for the process.
HCURSOR PanCursor(TPanCursor kind);

}  // namespace kf
