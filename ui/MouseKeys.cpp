#include "ui/MouseKeys.h"

namespace kf {

TShiftState MouseShift(WPARAM keys) {
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= 1u << ssShift;
    if (keys & MK_CONTROL) shift |= 1u << ssCtrl;
    if (keys & MK_LBUTTON) shift |= 1u << ssLeft;
    if (keys & MK_RBUTTON) shift |= 1u << ssRight;
    if (keys & MK_MBUTTON) shift |= 1u << ssMiddle;
    return shift;
}

}  // namespace kf
