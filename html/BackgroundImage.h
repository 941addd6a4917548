#pragma once
// The background picture of a box (the page, a block, a table cell) or a
// list item's marker picture: loaded once through the document's image
// cache, which keeps it while the box uses it, and tiled by the box's
// placement over the part of the box a paint reaches. A picture that is
// missing, damaged or without pixels is no picture.
#include <windows.h>

#include <memory>
#include <string>

#include "html/BoxValues.h"

namespace kf {

class IHtmlPaintDevice;
class TBitmap;
class TGraphic;
class ThtDocumentImages;

class TBackgroundImage {
public:
    // Null when the document shows no images, Url is empty or the picture
    // cannot be used.
    static std::unique_ptr<TBackgroundImage> Load(const std::shared_ptr<ThtDocumentImages>& host,
                                                  const std::wstring& url);
    TBackgroundImage(std::shared_ptr<ThtDocumentImages> host, std::wstring name, const TGraphic& picture,
                     const TBitmap* mask);
    ~TBackgroundImage();
    TBackgroundImage(const TBackgroundImage&) = delete;
    TBackgroundImage& operator=(const TBackgroundImage&) = delete;

    int Width() const;
    int Height() const;
    // Tiles over Box (canvas coordinates), the box Placement refers to,
    // drawn only where Box meets Clip.
    void Paint(IHtmlPaintDevice& device, const TBackgroundPlacement& placement, const RECT& box,
               const RECT& clip) const;
    // The picture once, its top-left corner at (X, Y).
    void PaintAt(IHtmlPaintDevice& device, int x, int y) const;

private:
    std::shared_ptr<ThtDocumentImages> host_;
    std::wstring name_;
    const TGraphic& picture_;
    const TBitmap* mask_;
};

}  // namespace kf
