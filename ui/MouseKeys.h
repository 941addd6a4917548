#pragma once
// The shift state of a mouse message.
#include <windows.h>

#include "ui/Control.h"

namespace kf {

// The modifier keys and buttons of a mouse message's key flags.
TShiftState MouseShift(WPARAM keys);

}  // namespace kf
