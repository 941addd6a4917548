#include "html/ViewerCursors.h"

#include <array>
#include <cstdint>

namespace kf {

namespace {

constexpr int kSize = 32;
using TPlane = std::array<uint8_t, kSize * kSize / 8>;
using TCursorShape = std::array<std::array<bool, kSize>, kSize>;

// Black arrow heads above and below a centre dot.
TCursorShape ArrowShape(bool up, bool down) {
    TCursorShape shape{};
    for (int r = 0; r < 8; ++r)
        for (int x = 15 - r; x <= 16 + r; ++x) {
            if (up) shape[3 + r][x] = true;
            if (down) shape[28 - r][x] = true;
        }
    for (int y = 14; y < 18; ++y)
        for (int x = 14; x < 18; ++x) shape[y][x] = true;
    return shape;
}

bool Beside(const TCursorShape& shape, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && nx < kSize && ny >= 0 && ny < kSize && shape[ny][nx]) return true;
        }
    return false;
}

// A white outline keeps the black shape visible on dark pages.
HCURSOR MakeCursor(bool up, bool down) {
    const TCursorShape shape = ArrowShape(up, down);
    TPlane andPlane, xorPlane{};
    andPlane.fill(0xFF);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (!Beside(shape, x, y)) continue;
            const size_t byte = (y * kSize + x) / 8;
            const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
            andPlane[byte] &= static_cast<uint8_t>(~bit);
            if (!shape[y][x]) xorPlane[byte] |= bit;
        }
    return CreateCursor(GetModuleHandleW(nullptr), kSize / 2, kSize / 2, kSize, kSize, andPlane.data(),
                        xorPlane.data());
}

}  // namespace

HCURSOR PanCursor(TPanCursor kind) {
    static const std::array<HCURSOR, 3> cursors{MakeCursor(true, true), MakeCursor(true, false),
                                                MakeCursor(false, true)};
    const HCURSOR cursor = cursors[static_cast<size_t>(kind)];
    // Where it cannot be made, the system's up-and-down arrow shows.
    return cursor ? cursor : LoadCursorW(nullptr, IDC_SIZENS);
}

}  // namespace kf
