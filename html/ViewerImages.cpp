#include "html/ViewerImages.h"

#include "ui/Bitmap.h"

namespace kf {

namespace {

constexpr uint32_t kGrey = 0x808080, kYellow = 0xFFFF00, kBlack = 0, kWhite = 0xFFFFFF, kLight = 0xE0E0E0;
constexpr int kLast = kViewerPictureSize - 1;

bool Corner(int x, int y) { return (x == 0 || x == kLast) && (y == 0 || y == kLast); }
bool Edge(int x, int y) { return x == 0 || y == 0 || x == kLast || y == kLast; }
// The mark's stroke (rows 3 to 9) and its dot (rows 11 and 12), two pixels wide.
bool Mark(int x, int y) { return (x == 7 || x == 8) && ((y >= 3 && y <= 9) || y == 11 || y == 12); }

template <class Pixel>
TBitmap* Paint(Pixel pixel) {
    auto* bitmap = new TBitmap(kViewerPictureSize, kViewerPictureSize);
    GdiFlush();
    for (int y = 0; y < kViewerPictureSize; ++y) {
        uint32_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < kViewerPictureSize; ++x) row[x] = pixel(x, y);
    }
    return bitmap;
}

}  // namespace

// A page with a folded corner: grey outline, light inside.
const TBitmap& DefaultImageBitmap() {
    static const TBitmap* picture = Paint([](int x, int y) {
        if (Edge(x, y) || x + y == kLast + 4) return kGrey;
        return x + y > kLast + 4 ? kWhite : kLight;
    });
    return *picture;
}

const TBitmap& ErrorImageBitmap() {
    static const TBitmap* picture = Paint([](int x, int y) {
        if (Corner(x, y)) return kWhite;
        if (Edge(x, y)) return kGrey;
        return Mark(x, y) ? kBlack : kYellow;
    });
    return *picture;
}

const TBitmap& ErrorImageMask() {
    static const TBitmap* mask = Paint([](int x, int y) { return Corner(x, y) ? kWhite : kBlack; });
    return *mask;
}

}  // namespace kf
