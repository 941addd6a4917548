#include "ui/Cursors.h"

#include <iterator>
#include <vector>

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

// The drag cursor: the arrow with a sheet under its tip ('#' black, '.'
// white, blank transparent).
constexpr const char* DragCursorArt[] = {
    "#",           "##",          "#.#",         "#..#",        "#...#",       "#....#",
    "#.....#",     "#......#",    "#.......#",   "#........#",  "#.....#####", "#..#..#",
    "#.# #..#",    "##  #..#",    "#    #..#",   "      ##",    "",            "   ##########",
    "   #........#", "   #........#", "   #........#", "   #........#", "   #........#", "   ##########",
};

HCURSOR MakeDragCursor() {
    const int width = GetSystemMetrics(SM_CXCURSOR), height = GetSystemMetrics(SM_CYCURSOR);
    const int rowBytes = (width + 15) / 16 * 2;
    std::vector<BYTE> andMask(static_cast<size_t>(rowBytes * height), 0xFF), xorMask(andMask.size(), 0);
    for (int y = 0; y < static_cast<int>(std::size(DragCursorArt)) && y < height; ++y)
        for (int x = 0; DragCursorArt[y][x] && x < width; ++x) {
            const char pixel = DragCursorArt[y][x];
            if (pixel == ' ') continue;
            const size_t at = static_cast<size_t>(y * rowBytes + x / 8);
            const auto bit = static_cast<BYTE>(0x80 >> (x % 8));
            andMask[at] &= static_cast<BYTE>(~bit);
            if (pixel == '.') xorMask[at] |= bit;
        }
    return CreateCursor(GetModuleHandleW(nullptr), 0, 0, width, height, andMask.data(), xorMask.data());
}

}  // namespace

HCURSOR CursorHandle(TCursor cursor) {
    if (cursor == crDrag || cursor == crMultiDrag) {
        static const HCURSOR drag = MakeDragCursor();
        if (drag) return drag;
    }
    static const struct {
        TCursor Cursor;
        const wchar_t* Id;
    } system[] = {
        {crArrow, IDC_ARROW},     {-3, IDC_CROSS},       {crIBeam, IDC_IBEAM},   {-6, IDC_SIZENESW},
        {-7, IDC_SIZENS},         {-8, IDC_SIZENWSE},    {-9, IDC_SIZEWE},       {-10, IDC_UPARROW},
        {crHourGlass, IDC_WAIT},  {crNoDrop, IDC_NO},    {-18, IDC_NO},         {-19, IDC_APPSTARTING}, {-20, IDC_HELP},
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
