#include "html/ImageObj.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/Text.h"
#include "html/AnimatedGif.h"
#include "html/CanvasText.h"
#include "html/FormControls.h"
#include "html/HtmlDraw.h"
#include "html/HtmlImageDraw.h"
#include "html/StyleProperties.h"
#include "html/ViewerImages.h"
#include "ui/Canvas.h"
#include "ui/GdiObject.h"

namespace kf {

namespace {

constexpr int kMaxBorder = 10;
// A style's border is kept to a size that GDI draws.
constexpr int kMaxStyleBorder = 100;
constexpr int kPlaceholderMin = 24, kPlaceholderOffset = 4, kAltTextLeft = 24, kAltTextExtra = 26;

// A WIDTH or HEIGHT: pixels, or a percentage from 0 to 100; anything else
// (a negative size, a larger percentage) is not given.
void ReadSize(const TAttribute& attribute, int& spec, bool& percent) {
    const bool isPercent = attribute.Text.find(L'%') != std::wstring::npos;
    if (attribute.IntValue < 0 || (isPercent && attribute.IntValue > 100)) return;
    spec = attribute.IntValue;
    percent = isPercent;
}

void UseArial8(TCanvas& canvas) {
    canvas.Font().SetName(L"Arial");
    canvas.Font().SetSize(8);
    canvas.Font().SetStyle({});
}

}  // namespace

TImageObj::TImageObj(ThtDocument* document, const TAttributeList& attributes, TPropsPtr style, int sourcePos)
    : TFloatingObj(Symbol::ImgSy, attributes, std::move(style), sourcePos), document_(document),
      host_(document ? document->ImageHost : std::make_shared<ThtDocumentImages>()),
      hostIndex_(host_->RegisterImage(this)) {
    ReadAttributes(attributes);
    if (!Style) return;
    ApplyStyle(*Style);
    styleBorder_ = Style->AnyVisibleBorder();
    if (styleBorder_) borderStyle_ = InlineBoxStyle(*Style);
}

TImageObj::~TImageObj() {
    host_->UnregisterImage(hostIndex_);
    if (Waiting) host_->RemoveWaiting(this);
    if (gif_) host_->RemoveAnimatedGif(gif_.get());
    if (cached_) host_->ReleaseImage(Source);
}

void TImageObj::ReadAttributes(const TAttributeList& attributes) {
    int hspace = -1;
    for (const TAttribute& a : attributes.Items()) {
        switch (a.Sym) {
        case Symbol::NameSy:
            if (document_) document_->IDNameList.AddObject(a.Text, this);
            break;
        case Symbol::SrcSy: Source = Trim(a.Text); break;
        case Symbol::AltSy:
            SetAlt(a.Text);
            Title = Alt;
            break;
        case Symbol::AlignSy: {
            const std::wstring align = UpperCase(a.Text);
            if (align == L"TOP") VertAlign = kAlignTop;
            else if (align == L"MIDDLE" || align == L"ABSMIDDLE") VertAlign = kAlignMiddle;
            else if (align == L"LEFT" || align == L"RIGHT")
                VertAlign = kAlignNone, FloatAlign = align == L"LEFT" ? kAlignLeft : kAlignRight;
            break;
        }
        case Symbol::BorderSy:
            NoBorder = a.IntValue == 0;
            BorderWidth = std::clamp(a.IntValue, 0, kMaxBorder);
            break;
        case Symbol::WidthSy: ReadSize(a, SpecWidth, PercentWidth); break;
        case Symbol::HeightSy: ReadSize(a, SpecHeight, PercentHeight); break;
        case Symbol::TranspSy: Transparency = TTransparency::LowerLeft; break;
        case Symbol::IsmapSy: IsMap = true; break;
        case Symbol::ActiveSy: HoverSwap = true; break;
        case Symbol::UsemapSy:
            UseMap = true;
            MapName = UpperCase(Trim(a.Text));
            if (MapName.size() > 1 && MapName.front() == L'#') MapName.erase(0, 1);
            break;
        case Symbol::HspaceSy: hspace = std::min(std::abs(a.IntValue), kMaxFloatSpace); break;
        case Symbol::VspaceSy: VSpaceT = VSpaceB = std::min(std::abs(a.IntValue), kMaxFloatSpace); break;
        default: break;
        }
    }
    if (const std::wstring title = attributes.TitleText(); !title.empty()) Title = title;
    if (const std::wstring id = attributes.IdName(); !id.empty() && document_) document_->IDNameList.AddObject(id, this);
    if (hspace >= 0) HSpaceL = HSpaceR = hspace;
    else if (document_ && document_->UseQuirks && FloatAlign == kAlignLeft) HSpaceR = 3;
    else if (document_ && document_->UseQuirks && FloatAlign == kAlignRight) HSpaceL = 3;
}

bool TImageObj::IsPlaceholder() const {
    return !image_ || image_ == &ErrorImageBitmap() || image_ == &DefaultImageBitmap();
}

// Sources stay as written for the application's image request.
void TImageObj::Fetch() {
    fetched_ = true;
    if (!host_->ViewImages) return;
    Source = host_->ExpandName(Source);
    TTransparency transparency = Transparency;
    TBitmapItem* item = nullptr;
    if (!Source.empty()) {
        Waiting = host_->IsWaitedFor(Source);
        if (!Waiting) item = host_->GetTheImage(Source, transparency, Waiting);
    }
    if (!Waiting) return Show(item, transparency);
    image_ = &DefaultImageBitmap();
    host_->AddWaiting(Source, this);
}

void TImageObj::CopyPicture(const TImageObj& source) {
    if (!source.fetched_) return;  // never laid out: the copy fetches its own
    Alt = source.Alt, Title = source.Title;
    ImageWidth = source.ImageWidth, ImageHeight = source.ImageHeight;
    NoBorder = source.NoBorder, BorderWidth = source.BorderWidth;
    FloatAlign = source.FloatAlign, VertAlign = source.VertAlign;
    HSpaceL = source.HSpaceL, HSpaceR = source.HSpaceR, VSpaceT = source.VSpaceT, VSpaceB = source.VSpaceB;
    SizeKnown = source.SizeKnown, ScaledWidth = source.ScaledWidth, ScaledHeight = source.ScaledHeight;
    SpecWidth = source.SpecWidth, SpecHeight = source.SpecHeight;
    PercentWidth = source.PercentWidth, PercentHeight = source.PercentHeight;
    IsMap = source.IsMap, Transparency = source.Transparency;
    fetched_ = true;
    Source = source.Source;
    // The copy keeps the cache entry while it lives, as the shown image does.
    cached_ = source.cached_ && host_->Cache->UseImage(Source);
    mask_ = source.mask_;
    image_ = source.image_;
    if (!source.gif_) return;
    gif_ = source.gif_->CreateCopy();
    gif_->SetCurrentFrame(source.gif_->CurrentFrame());
    image_ = gif_.get();
}

bool TImageObj::ImageArrived(TBitmapItem* item, TTransparency transparency) {
    Waiting = false;
    Show(item, transparency);
    if (host_->PaintPanel) InvalidateRect(host_->PaintPanel, nullptr, FALSE);
    return !SizeKnown;
}

// A picture that cannot be had, or has no pixels, is the error picture.
void TImageObj::Show(TBitmapItem* item, TTransparency transparency) {
    cached_ = item != nullptr;
    if (!item || !item->Picture || item->Picture->Empty()) {
        image_ = &ErrorImageBitmap();
        mask_ = &ErrorImageMask();
        Transparency = TTransparency::LowerLeft;
        return;
    }
    Transparency = transparency;
    mask_ = item->PictureMask.get();
    UsePicture(item->Picture.get());
}

// Every image animates by itself: an animated GIF gets a copy of its own.
void TImageObj::UsePicture(TGraphic* picture) {
    auto* gif = dynamic_cast<TGIFImage*>(picture);
    if (!gif) {
        image_ = picture;
        return;
    }
    gif_ = gif->CreateCopy();
    image_ = gif_.get();
    if (HoverSwap) gif_->SetAnimate(false);
    else host_->AddAnimatedGif(gif_.get());
}

void TImageObj::SizeObject(int availWidth, int availHeight, bool linked) {
    if (!fetched_) Fetch();
    const TGraphic& shown = host_->ViewImages && image_ ? *image_ : DefaultImageBitmap();
    const bool placeholder = IsPlaceholder();
    if (!SizeKnown || PercentWidth || PercentHeight)
        ScaleTo(availWidth, availHeight, shown.Width(), shown.Height(), placeholder);
    if (placeholder) {
        SizePlaceholder();
        ImageWidth = PlaceholderWidth, ImageHeight = PlaceholderHeight;
    } else {
        ImageWidth = ScaledWidth, ImageHeight = ScaledHeight;
    }
    if (!NoBorder && linked) BorderWidth = std::max(BorderWidth, 1);
    const RECT frame = Frame();
    ImageWidth += frame.left + frame.right;
    ImageHeight += frame.top + frame.bottom;
}

RECT TImageObj::Frame() const {
    if (!styleBorder_) return {BorderWidth, BorderWidth, BorderWidth, BorderWidth};
    const auto side = [&](int index) { return std::clamp(borderStyle_[index], 0, kMaxStyleBorder); };
    return {side(piBorderLeftWidth), side(piBorderTopWidth), side(piBorderRightWidth), side(piBorderBottomWidth)};
}

void TImageObj::ScaleTo(int availWidth, int availHeight, int w0, int h0, bool placeholder) {
    const RECT frame = Frame();
    const int borderX = frame.left + frame.right, borderY = frame.top + frame.bottom;
    // Keeps the aspect ratio; a side of 0 gives 0 rather than a division fault.
    auto ratio = [](int value, int num, int den) { return den > 0 ? std::max(0, MulDiv(value, num, den)) : 0; };
    if (PercentWidth) {
        ScaledWidth = ratio(availWidth - borderX, SpecWidth, 100);
        if (SpecHeight < 0) ScaledHeight = ratio(ScaledWidth, h0, w0);
        else ScaledHeight = PercentHeight ? ratio(availHeight - borderY, SpecHeight, 100) : SpecHeight;
    } else if (PercentHeight) {
        ScaledHeight = ratio(availHeight - borderY, SpecHeight, 100);
        ScaledWidth = SpecWidth >= 0 ? SpecWidth : ratio(ScaledHeight, w0, h0);
    } else if (SpecWidth >= 0 && SpecHeight >= 0) {
        ScaledWidth = SpecWidth, ScaledHeight = SpecHeight;
        SizeKnown = true;
    } else if (SpecHeight >= 0) {
        ScaledHeight = SpecHeight, ScaledWidth = ratio(SpecHeight, w0, h0);
        SizeKnown = !placeholder;
    } else if (SpecWidth >= 0) {
        ScaledWidth = SpecWidth, ScaledHeight = ratio(SpecWidth, h0, w0);
        SizeKnown = !placeholder;
    } else {
        ScaledWidth = w0, ScaledHeight = h0;
        SizeKnown = !placeholder;
    }
}

// The box drawn instead of the picture: the given size, or room for the
// alternative text in Arial 8, or at least 24 pixels square.
void TImageObj::SizePlaceholder() {
    if (SpecWidth >= 0 || SpecHeight >= 0) {
        PlaceholderWidth = ScaledWidth, PlaceholderHeight = ScaledHeight;
    } else if (!Alt.empty()) {
        TScreenDC screen;
        TCanvas canvas(screen.Get());
        UseArial8(canvas);
        const SIZE size = TextLinesSize(canvas, Alt + L"\r\n");
        PlaceholderWidth = size.cx + kAltTextExtra;
        PlaceholderHeight = std::max<int>(size.cy, kPlaceholderMin);
    } else {
        PlaceholderWidth = std::max(ScaledWidth, kPlaceholderMin);
        PlaceholderHeight = std::max(ScaledHeight, kPlaceholderMin);
    }
}

void TImageObj::Draw(HDC dc, int x, int y, int scrollTop, TColor textColor) {
    drawn_ = true;
    const RECT frame = Frame();
    DrawXX = x + frame.left;
    DrawYY = y + frame.top + scrollTop;
    DrawFrame(dc, x, y, textColor);
    DrawPicture(dc, DrawXX, y + frame.top, textColor);
    if (!FormControl) return;
    FormControl->PlacedY = y + scrollTop;
    if (FormControl->Active) DrawFocusFrame(dc, {x, y, x + ImageWidth, y + ImageHeight});
}

// The style's border in its line styles, or BORDER's in the text colour.
void TImageObj::DrawFrame(HDC dc, int x, int y, TColor textColor) {
    const RECT outer{x, y, x + ImageWidth, y + ImageHeight};
    if (styleBorder_) {
        const RECT frame = Frame();
        const TMarginArray& m = borderStyle_;
        DrawBorder(dc, outer, {x + frame.left, y + frame.top, outer.right - frame.right, outer.bottom - frame.bottom},
                   {m[piBorderLeftColor], m[piBorderTopColor], m[piBorderRightColor], m[piBorderBottomColor]},
                   {m[piBorderLeftStyle], m[piBorderTopStyle], m[piBorderRightStyle], m[piBorderBottomStyle]}, clNone);
        return;
    }
    if (BorderWidth <= 0) return;
    TGdiObject<HPEN> pen(CreatePen(PS_INSIDEFRAME, BorderWidth, ColorToRGB(ThemedColor(textColor))));
    TSelectObject selectPen(dc, pen.Get());
    TSelectObject selectBrush(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, outer.left, outer.top, outer.right, outer.bottom);
}

void TImageObj::DrawPicture(HDC dc, int x, int y, TColor textColor) {
    if (IsPlaceholder()) return DrawPlaceholder(dc, x, y, textColor);
    try {
        DoDraw(dc, x, y);
    } catch (...) {
        // A picture that cannot be drawn is left out; the page still paints.
    }
}

void TImageObj::DrawPlaceholder(HDC dc, int x, int y, TColor textColor) {
    const RECT frame = Frame();
    const int width = ImageWidth - frame.left - frame.right, height = ImageHeight - frame.top - frame.bottom;
    const bool error = image_ == &ErrorImageBitmap();
    if (width >= kPlaceholderMin && height >= kPlaceholderMin) {
        const TBitmap& picture = error ? ErrorImageBitmap() : DefaultImageBitmap();
        const int px = x + kPlaceholderOffset, py = y + kPlaceholderOffset;
        if (error) DrawTransparentBitmap(dc, picture, ErrorImageMask(), px, py, picture.Width(), picture.Height());
        else {
            TCanvas canvas(dc);
            canvas.Draw(px, py, picture);
        }
    }
    if (!Alt.empty()) {
        TCanvas canvas(dc);
        UseArial8(canvas);
        canvas.Font().SetColor(textColor);
        canvas.Brush().Style = TBrushStyle::Clear;
        DrawWrappedText(canvas, {x + kAltTextLeft, y + kPlaceholderOffset, x + width - 2, y + height - 1}, Alt);
    }
    if (styleBorder_ || BorderWidth > 0) return;
    // A sunken frame: shadow left and top, light right and bottom.
    const TColor light = ThemedColor(document_ ? document_->Background : clWindow) == clWhite
                             ? clSilver
                             : ThemedColor(SystemColor(COLOR_BTNHIGHLIGHT));
    const TColor shadow = ThemedColor(SystemColor(COLOR_BTNSHADOW));
    DrawBorder(dc, {x, y, x + width, y + height}, {x + 1, y + 1, x + width - 1, y + height - 1},
               {shadow, shadow, light, light}, {1, 1, 1, 1}, clNone);
}

void TImageObj::DoDraw(HDC dc, int x, int y) {
    TCanvas canvas(dc);
    if (gif_) return gif_->Draw(canvas, x, y, ScaledWidth, ScaledHeight);
    const auto* bitmap = dynamic_cast<const TBitmap*>(image_);
    if (bitmap && mask_ && Transparency != TTransparency::None)
        return DrawTransparentBitmap(dc, *bitmap, *mask_, x, y, ScaledWidth, ScaledHeight);
    if (bitmap) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
    }
    canvas.StretchDraw({x, y, x + ScaledWidth, y + ScaledHeight}, *image_);
}

const TBitmap* TImageObj::GetBitmap() {
    if (!image_ || image_ == &ErrorImageBitmap()) return nullptr;
    if (FullBitmap && !gif_) return FullBitmap.get();
    FullBitmap = std::make_unique<TBitmap>(image_->Width(), image_->Height());
    TCanvas& canvas = FullBitmap->Canvas();
    const RECT rect{0, 0, image_->Width(), image_->Height()};
    FillSolidRect(canvas.Handle(), rect, clWhite);
    image_->Draw(canvas, rect);
    GdiFlush();
    return FullBitmap.get();
}

bool TImageObj::ContainsPoint(int x, int y, int& ix, int& iy) const {
    ix = x - DrawXX;
    iy = y - DrawYY;
    const RECT frame = Frame();
    return drawn_ && ix >= 0 && ix < ImageWidth - frame.left - frame.right && iy >= 0 &&
           iy < ImageHeight - frame.top - frame.bottom;
}

const TMapItem* TImageObj::FindMap() const {
    if (!UseMap || !document_) return nullptr;
    for (const auto& map : document_->MapList)
        if (map->Name == MapName) return map.get();
    return nullptr;
}

void TImageObj::SetHover(int state) {
    if (state == HoverState || !HoverSwap || !gif_) return;
    const int frames = gif_->FrameCount();
    if (state != 0) {
        if (frames == 2) gif_->SetCurrentFrame(2);
        else if (frames == 3) gif_->SetCurrentFrame(state == 2 ? 3 : 2);
        else {
            gif_->SetAnimate(true);
            host_->AddAnimatedGif(gif_.get());
        }
    } else {
        gif_->SetAnimate(false);
        if (frames <= 3) gif_->SetCurrentFrame(1);
        host_->RemoveAnimatedGif(gif_.get());
    }
    HoverState = state;
    if (host_->PaintPanel) InvalidateRect(host_->PaintPanel, nullptr, FALSE);
}

}  // namespace kf
