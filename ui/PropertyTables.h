#pragma once
// Published property tables put together from shared parts: the common
// properties of controls and each class's own.
#include <array>

#include "ui/WinControl.h"

namespace kf {

template <size_t N, size_t M>
constexpr std::array<TPropInfo, N + M> JoinProps(const std::array<TPropInfo, N>& a, const std::array<TPropInfo, M>& b) {
    std::array<TPropInfo, N + M> joined{};
    for (size_t i = 0; i < N; ++i) joined[i] = a[i];
    for (size_t i = 0; i < M; ++i) joined[N + i] = b[i];
    return joined;
}

// What every visible control of the standard set publishes.
inline constexpr std::array<TPropInfo, 12> CommonControlProps = {
    ControlProps::Align,      ControlProps::Anchors,        ControlProps::Color,    ControlProps::Enabled,
    ControlProps::Font,       ControlProps::ParentColor,    ControlProps::ParentFont,
    ControlProps::ParentShowHint, ControlProps::ShowHint,   ControlProps::Visible,  ControlProps::OnClick,
    ControlProps::PopupMenu,
};
// ... and a windowed one adds its place in the tab order and its double
// buffering.
inline constexpr std::array<TPropInfo, 16> CommonWinControlProps =
    JoinProps(CommonControlProps, std::array<TPropInfo, 4>{WinControlProps::TabOrder, WinControlProps::TabStop,
                                                           WinControlProps::DoubleBuffered,
                                                           WinControlProps::ParentDoubleBuffered});

}  // namespace kf
