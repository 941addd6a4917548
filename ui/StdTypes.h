#pragma once
// Value types that several standard classes publish.
#include "ui/TypeInfo.h"

namespace kf {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TBorderStyle { bsNone, bsSingle };
enum class TEllipsisPosition { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };

inline constexpr std::wstring_view AlignmentNames[] = {L"taLeftJustify", L"taRightJustify", L"taCenter"};
inline constexpr std::wstring_view TextLayoutNames[] = {L"tlTop", L"tlCenter", L"tlBottom"};
inline constexpr std::wstring_view ScrollStyleNames[] = {L"ssNone", L"ssHorizontal", L"ssVertical", L"ssBoth"};
inline constexpr std::wstring_view BorderStyleNames[] = {L"bsNone", L"bsSingle"};
inline constexpr std::wstring_view EllipsisNames[] = {L"epNone", L"epPathEllipsis", L"epEndEllipsis",
                                                      L"epWordEllipsis"};

inline constexpr TTypeInfo TypeAlignment = EnumType(L"TAlignment", AlignmentNames);
inline constexpr TTypeInfo TypeTextLayout = EnumType(L"TTextLayout", TextLayoutNames);
inline constexpr TTypeInfo TypeScrollStyle = EnumType(L"TScrollStyle", ScrollStyleNames);
inline constexpr TTypeInfo TypeBorderStyle = EnumType(L"TBorderStyle", BorderStyleNames);
inline constexpr TTypeInfo TypeEllipsisPosition = EnumType(L"TEllipsisPosition", EllipsisNames);

// The DrawText flag of a horizontal alignment.
constexpr unsigned AlignmentTextFlag(TAlignment a) {
    return a == TAlignment::taCenter ? 0x1u /*DT_CENTER*/ : a == TAlignment::taRightJustify ? 0x2u /*DT_RIGHT*/ : 0u;
}

}  // namespace kf
