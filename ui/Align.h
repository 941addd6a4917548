#pragma once
// Layout of a windowed control's children when its client area changes:
// aligned children dock to the edges in the order top, bottom, left,
// right, then the client area takes what is left; anchored children keep
// their distance to the anchored right and bottom edges (both edges of an
// axis anchored: the child stretches).
#include <windows.h>

namespace kf {

class TWinControl;

// Area: the part of the client area the children share. Old: its size at
// the last layout; nothing moves by anchors when it is empty (the first
// layout only takes the size).
void AlignChildren(TWinControl& parent, SIZE old, RECT area);

// Puts the child windows in TabOrder order, which is the order that dialog
// navigation (Tab, Shift+Tab) follows.
void ApplyTabOrder(TWinControl& parent);

}  // namespace kf
