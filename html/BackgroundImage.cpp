#include "html/BackgroundImage.h"

#include <utility>

#include "html/DocumentImages.h"
#include "html/HtmlPaintDevice.h"

namespace kf {

std::unique_ptr<TBackgroundImage> TBackgroundImage::Load(const std::shared_ptr<ThtDocumentImages>& host,
                                                         const std::wstring& url) {
    if (!host || !host->ViewImages || url.empty()) return nullptr;
    const std::wstring name = host->ExpandName(url);
    TTransparency transparency = TTransparency::None;
    bool wait = false;  // a background brought later is not waited for
    TBitmapItem* item = host->GetTheImage(name, transparency, wait);
    if (!item) return nullptr;
    if (!item->Picture || item->Picture->Empty()) {
        host->ReleaseImage(name);
        return nullptr;
    }
    const TBitmap* mask = transparency == TTransparency::None ? nullptr : item->PictureMask.get();
    return std::make_unique<TBackgroundImage>(host, name, *item->Picture, mask);
}

TBackgroundImage::TBackgroundImage(std::shared_ptr<ThtDocumentImages> host, std::wstring name,
                                   const TGraphic& picture, const TBitmap* mask)
    : host_(std::move(host)), name_(std::move(name)), picture_(picture), mask_(mask) {}

TBackgroundImage::~TBackgroundImage() { host_->ReleaseImage(name_); }

int TBackgroundImage::Width() const { return picture_.Width(); }
int TBackgroundImage::Height() const { return picture_.Height(); }

void TBackgroundImage::Paint(IHtmlPaintDevice& device, const TBackgroundPlacement& placement, const RECT& box,
                             const RECT& clip) const {
    RECT area{};
    if (!IntersectRect(&area, &box, &clip)) return;
    ThtTiles tiles{&picture_, mask_, area};
    PlaceBackground(placement, area, -box.left, -box.top, box.right - box.left, box.bottom - box.top, Width(),
                    Height(), tiles.X, tiles.Y, tiles.XEnd, tiles.YEnd);
    if (tiles.X < tiles.XEnd && tiles.Y < tiles.YEnd) device.TileImage(tiles);
}

void TBackgroundImage::PaintAt(IHtmlPaintDevice& device, int x, int y) const {
    device.TileImage({&picture_, mask_, {x, y, x + Width(), y + Height()}, x, y, x + 1, y + 1});
}

}  // namespace kf
