#pragma once
// The head of a small modal form's text: the frame its forms share (the
// system menu alone, a dialog border, Tahoma of 8 points) with what sets
// one apart.
#include <string>
#include <string_view>

namespace kf {

struct TSmallFormFrame {
    std::wstring_view Name;  // the form's component name and class
    std::wstring_view Class;
    std::wstring_view Caption;
    int ClientWidth;
    int ClientHeight;
    std::wstring_view Color;  // empty: the form's own colour
    std::wstring_view Position;
};

// The form's object line and its own properties; its children and the
// closing "end" follow.
std::wstring SmallFormFrameText(const TSmallFormFrame& frame);

}  // namespace kf
