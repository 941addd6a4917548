#pragma once
// An IMG element at a character of a text section: its attributes, its box
// sized from them and from the loaded picture, its painting (the picture,
// or a placeholder with the alternative text, and a border when given or
// linked) and the hit test that finds it and its client-side map. A picture
// that is missing, damaged or empty shows the error picture.
#include <windows.h>

#include <memory>
#include <string>

#include "html/BoxValues.h"
#include "html/DocumentTree.h"
#include "html/ImageCache.h"
#include "html/ImageLoader.h"

namespace kf {

class TGIFImage;
class ThtDocumentImages;
class TImageFormControlObj;

class TImageObj : public TFloatingObj {
public:
    TImageObj(ThtDocument* document, const TAttributeList& attributes, TPropsPtr style, int sourcePos);
    ~TImageObj() override;

    // Fetches the picture on the first call, then sizes the box for the
    // space available; Linked: the image is inside a link. A picture the
    // application brings later keeps the default picture's place until then.
    void SizeObject(int availWidth, int availHeight, bool linked);
    // The picture waited for has come (null: it cannot be shown). True when
    // the box depended on it, so that the document must be laid out again.
    bool ImageArrived(TBitmapItem* item, TTransparency transparency);
    // Paints the box (border included) with its top left at (X, Y) on the
    // context; TextColor is the run's colour, for the border and the text.
    // An image input with the focus is framed by a focus rectangle.
    void Draw(HDC dc, int x, int y, int scrollTop, TColor textColor);
    // Whether the picture as last painted holds the document point; IX and
    // IY receive the point within the picture.
    bool ContainsPoint(int x, int y, int& ix, int& iy) const;
    // The document's map named by USEMAP; null when none.
    const TMapItem* FindMap() const;
    // 0 normal, 1 pointer over, 2 pressed: with ACTIVE, the frames of an
    // animated GIF show the states.
    void SetHover(int state);

    // The print copy's image shows Source's picture as it is now: sizes,
    // picture (shared with the cache, an animated GIF's frame held still),
    // mask and transparency are taken, nothing is fetched. A source not
    // yet laid out leaves the copy to fetch its own.
    void CopyPicture(const TImageObj& source);

    const TGraphic* Image() const { return image_; }
    // The picture as a bitmap of its own size, over white where it is
    // transparent: null for the error picture; an animated GIF's current
    // frame, made again at each call; any other picture made once.
    const TBitmap* GetBitmap();
    bool IsPlaceholder() const;

    std::wstring Source;
    int ScaledWidth = 0, ScaledHeight = 0;
    int PlaceholderWidth = 0, PlaceholderHeight = 0;
    TTransparency Transparency = TTransparency::None;
    bool IsMap = false, UseMap = false, HoverSwap = false;
    std::wstring MapName;
    int HoverState = 0;
    bool Waiting = false;  // for the picture of Source
    TImageFormControlObj* FormControl = nullptr;  // the image input it shows
    std::unique_ptr<TBitmap> FullBitmap;  // made by GetBitmap

private:
    void ReadAttributes(const TAttributeList& attributes);
    void Fetch();
    void Show(TBitmapItem* item, TTransparency transparency);
    void UsePicture(TGraphic* picture);
    void ScaleTo(int availWidth, int availHeight, int w0, int h0, bool placeholder);
    void SizePlaceholder();
    // The border's width on each side: the style's, or BORDER's on all four.
    RECT Frame() const;
    void DrawFrame(HDC dc, int x, int y, TColor textColor);
    void DrawPicture(HDC dc, int x, int y, TColor textColor);
    void DrawPlaceholder(HDC dc, int x, int y, TColor textColor);
    void DoDraw(HDC dc, int x, int y);

    ThtDocument* document_;
    std::shared_ptr<ThtDocumentImages> host_;
    size_t hostIndex_;
    bool fetched_ = false, drawn_ = false;
    bool cached_ = false;  // Source is used from the cache
    bool styleBorder_ = false;  // the style draws a visible border
    TMarginArray borderStyle_{};  // its widths, colours and line styles
    const TGraphic* image_ = nullptr;
    const TBitmap* mask_ = nullptr;
    std::unique_ptr<TGIFImage> gif_;  // this image's own animation
};

}  // namespace kf
