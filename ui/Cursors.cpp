#include "ui/Cursors.h"

#include "engine/core/Text.h"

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

HCURSOR CursorHandle(TCursor cursor) {
    static const struct {
        TCursor Cursor;
        const wchar_t* Id;
    } system[] = {
        {crArrow, IDC_ARROW},     {-3, IDC_CROSS},       {crIBeam, IDC_IBEAM},   {-6, IDC_SIZENESW},
        {-7, IDC_SIZENS},         {-8, IDC_SIZENWSE},    {-9, IDC_SIZEWE},       {-10, IDC_UPARROW},
        {crHourGlass, IDC_WAIT},  {-18, IDC_NO},         {-19, IDC_APPSTARTING}, {-20, IDC_HELP},
        {crHandPoint, IDC_HAND},  {-22, IDC_SIZEALL},
    };
    for (const auto& s : system)
        if (s.Cursor == cursor) return LoadCursorW(nullptr, s.Id);
    return LoadCursorW(nullptr, IDC_ARROW);
}

const TTypeInfo TypeCursor{L"TCursor", TTypeKind::Integer, -32768, 32767, {}, nullptr, nullptr, CursorIdents};

std::wstring CursorToString(TCursor cursor) {
    std::wstring ident;
    return IntToIdent(TypeCursor, cursor, ident) ? ident : IntToText(cursor);
}

TCursor StringToCursor(std::wstring_view text) { return static_cast<TCursor>(IdentOrIntegerValue(TypeCursor, text)); }

}  // namespace kf
