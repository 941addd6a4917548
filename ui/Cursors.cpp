#include "ui/Cursors.h"

#include "engine/Text.h"

namespace kf {

namespace {

constexpr TIdentEntry CursorIdents[] = {
    {0, L"crDefault"}, {-1, L"crNone"}, {-2, L"crArrow"}, {-3, L"crCross"}, {-4, L"crIBeam"},
    {-6, L"crSizeNESW"}, {-7, L"crSizeNS"}, {-8, L"crSizeNWSE"}, {-9, L"crSizeWE"}, {-10, L"crUpArrow"},
    {-11, L"crHourGlass"}, {-12, L"crDrag"}, {-13, L"crNoDrop"}, {-14, L"crHSplit"}, {-15, L"crVSplit"},
    {-16, L"crMultiDrag"}, {-17, L"crSQLWait"}, {-18, L"crNo"}, {-19, L"crAppStart"}, {-20, L"crHelp"},
    {-21, L"crHandPoint"}, {-22, L"crSizeAll"},
};

}  // namespace

const TTypeInfo TypeCursor{L"TCursor", TTypeKind::Integer, -32768, 32767, {}, nullptr, nullptr, CursorIdents};

std::wstring CursorToString(TCursor cursor) {
    std::wstring ident;
    return IntToIdent(TypeCursor, cursor, ident) ? ident : IntToText(cursor);
}

TCursor StringToCursor(std::wstring_view text) { return static_cast<TCursor>(IdentOrIntegerValue(TypeCursor, text)); }

}  // namespace kf
