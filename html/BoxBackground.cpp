// Backgrounds of the page and of blocks: the colour and the picture, which
// blocks read from their style before the first layout. A printed page
// shows block pictures only when backgrounds are printed.
#include <algorithm>

#include "html/DocumentTree.h"
#include "html/HtmlDraw.h"
#include "html/HtmlPrintPage.h"

namespace kf {

std::unique_ptr<TBackgroundImage> LoadBoxBackground(ThtDocument* document, const TProperties& style,
                                                    std::initializer_list<const TAttributeList*> attributes,
                                                    TBackgroundPlacement& placement) {
    std::wstring url;
    if (!style.ReadBackgroundImage(url))
        for (const TAttributeList* list : attributes)
            if (const TAttribute* a = list->Find(Symbol::BackgroundSy); a && !a->Text.empty()) {
                url = a->Text;
                break;
            }
    auto image = TBackgroundImage::Load(document ? document->ImageHost : nullptr, url);
    if (image) style.ReadBackgroundPlacement(style.EmSize, style.ExSize, placement);
    return image;
}

void TBlock::LoadBackground() { BgImage = LoadBoxBackground(Document, *Style, {&Attributes}, BgPlacement); }

void TBlock::PaintBackground(ThtPainter& painter, const RECT& inner) {
    RECT strip = inner;
    strip.top = std::max<LONG>(painter.Clip.top - 2, inner.top);
    strip.bottom = std::min<LONG>(inner.bottom, painter.Clip.bottom);
    if (strip.bottom <= strip.top) return;
    const TColor color = MargArray[piBackgroundColor];
    const TPrintPage* page = painter.Print;
    const bool colorPrints = !page || (page->TableBackgrounds && page->Backgrounds);
    if (painter.Dc && color != clNone && colorPrints) FillSolidRect(painter.Dc, strip, ThemedColor(color));
    PaintBoxPicture(painter, BgImage.get(), BgPlacement, inner, strip);
}

void PaintBoxPicture(ThtPainter& painter, const TBackgroundImage* image, const TBackgroundPlacement& placement,
                     const RECT& box, const RECT& clip) {
    if (image && (!painter.Print || painter.Print->Backgrounds)) image->Paint(painter.Device, placement, box, clip);
}

void ThtDocument::PaintPageBackground(IHtmlPaintDevice& device, const RECT& clip, const RECT& view, POINT scroll,
                                      SIZE document) const {
    if (!BackgroundImage) return;
    RECT page = view;
    if (!BackgroundPlacement.XFixed) {
        OffsetRect(&page, -scroll.x, -scroll.y);
        page.right = page.left + std::max<LONG>(view.right - view.left, document.cx);
        page.bottom = page.top + std::max<LONG>(view.bottom - view.top, document.cy);
    }
    BackgroundImage->Paint(device, BackgroundPlacement, page, clip);
}

}  // namespace kf
