#pragma once
// Cursor numbers as form files store them: 0 the default, negative numbers
// the standard cursors (crHandPoint), each with its identifier.
#include <windows.h>

#include <string>

#include "ui/TypeInfo.h"

namespace kf {

using TCursor = int;
inline constexpr TCursor crDefault = 0, crArrow = -2, crIBeam = -4, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                         crMultiDrag = -16, crHandPoint = -21;

extern const TTypeInfo TypeCursor;

// The system's cursor for a standard cursor number (the arrow for others);
// the drag cursors are the class layer's own.
HCURSOR CursorHandle(TCursor cursor);

// The identifier, else the decimal number.
std::wstring CursorToString(TCursor cursor);
// An identifier or an integer; raises EConvertError otherwise.
TCursor StringToCursor(std::wstring_view text);

}  // namespace kf
