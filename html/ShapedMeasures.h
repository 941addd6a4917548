#pragma once
// The shaped measures of the last long texts, each with the font and the
// kind of device it was measured on: a table's widths and each of its
// arrangements measure a long right-to-left line from its start again,
// and its shaping is most of their cost.
#include <windows.h>

#include <string_view>

namespace kf {

// ShapedExtents of Text in the font selected into Dc; a long text shaped
// once for the font, the device and the character spacing.
bool KeptShapedExtents(HDC dc, std::wstring_view text, int* extents);
// DrawnWidth of Text, a long shaped text's from KeptShapedExtents.
int KeptDrawnWidth(HDC dc, std::wstring_view text);

}  // namespace kf
