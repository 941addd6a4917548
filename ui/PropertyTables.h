#pragma once
// Published property tables put together from shared parts: the common
// properties of controls and each class's own.
#include <array>

#include "ui/ImageList.h"
#include "ui/KeptProps.h"
#include "ui/Panels.h"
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

inline constexpr std::wstring_view BevelEdgeNames[] = {L"beLeft", L"beTop", L"beRight", L"beBottom"};
inline constexpr TTypeInfo TypeBevelEdge = EnumType(L"TBevelEdge", BevelEdgeNames);
inline constexpr TTypeInfo TypeBevelEdges = SetType(L"TBevelEdges", TypeBevelEdge);
inline constexpr std::wstring_view BevelKindNames[] = {L"bkNone", L"bkTile", L"bkSoft", L"bkFlat"};
inline constexpr TTypeInfo TypeBevelKind = EnumType(L"TBevelKind", BevelKindNames);
inline constexpr std::wstring_view ImeModeNames[] = {L"imDisable", L"imClose",  L"imOpen",     L"imDontCare",
                                                     L"imSAlpha",  L"imAlpha",  L"imHira",     L"imSKata",
                                                     L"imKata",    L"imChinese", L"imSHanguel", L"imHanguel"};
inline constexpr TTypeInfo TypeImeMode = EnumType(L"TImeMode", ImeModeNames);
inline constexpr TTypeInfo TypeMouseWheelUpDownEvent = MethodType(L"TMouseWheelUpDownEvent");
inline constexpr TTypeInfo TypeCustomImageList = ClassTypeInfo(L"TCustomImageList", &TImageList::StaticClassInfo);

// What form files carry of the standard controls that this class layer
// reads and keeps without acting on (see KeptProps.h): the 3D look, bevels
// and border width, the input method, and events it never raises. (Every
// control keeps its help context, action, OnContextPopup and
// OnMouseActivate; the windowed ones raise their focus, key and mouse
// button events.)
struct KeptControlProps {
    static constexpr TPropInfo Ctl3D = KeptProp<L"Ctl3D", TypeBoolean, 1>();
    static constexpr TPropInfo ParentCtl3D = KeptProp<L"ParentCtl3D", TypeBoolean, 1>();
    static constexpr TPropInfo BevelEdges = KeptProp<L"BevelEdges", TypeBevelEdges, 15>();
    static constexpr TPropInfo BevelInner = KeptProp<L"BevelInner", TypeBevelCut, 2>();
    static constexpr TPropInfo BevelOuter = KeptProp<L"BevelOuter", TypeBevelCut, 1>();
    static constexpr TPropInfo BevelKind = KeptProp<L"BevelKind", TypeBevelKind>();
    static constexpr TPropInfo BevelWidth = KeptProp<L"BevelWidth", TypeInteger, 1>();
    static constexpr TPropInfo BorderWidth = KeptProp<L"BorderWidth", TypeInteger>();
    static constexpr TPropInfo ImeMode = KeptProp<L"ImeMode", TypeImeMode, 3>();
    static constexpr TPropInfo ImeName = KeptProp<L"ImeName", TypeString>();
    static constexpr TPropInfo OnMouseWheel = KeptProp<L"OnMouseWheel", TypeMouseWheelEvent>();
    static constexpr TPropInfo OnMouseWheelDown = KeptProp<L"OnMouseWheelDown", TypeMouseWheelUpDownEvent>();
    static constexpr TPropInfo OnMouseWheelUp = KeptProp<L"OnMouseWheelUp", TypeMouseWheelUpDownEvent>();
    static constexpr TPropInfo OnMouseEnter = KeptProp<L"OnMouseEnter", TypeNotifyEvent>();
    static constexpr TPropInfo OnMouseLeave = KeptProp<L"OnMouseLeave", TypeNotifyEvent>();
    static constexpr TPropInfo OnMouseMove = KeptProp<L"OnMouseMove", TypeMouseMoveEvent>();  // windowless
    static constexpr TPropInfo OnResize = KeptProp<L"OnResize", TypeNotifyEvent>();
    static constexpr TPropInfo StateImages = KeptProp<L"StateImages", TypeCustomImageList>();
    static constexpr TPropInfo HotTrack = KeptProp<L"HotTrack", TypeBoolean>();
    static constexpr TPropInfo MultiSelect = KeptProp<L"MultiSelect", TypeBoolean>();
    static constexpr TPropInfo BorderStyle = KeptProp<L"BorderStyle", TypeBorderStyle, 1>();
};

}  // namespace kf
