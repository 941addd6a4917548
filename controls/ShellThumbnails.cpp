#include "controls/ShellThumbnails.h"

#include <shobjidl.h>

#include "ui/PropertyTables.h"

namespace kf {

namespace {

// The extractor draws at the screen's depth, at its own aspect, and never
// fetches remote content.
constexpr DWORD ExtractFlags = IEIFLAG_ORIGSIZE | IEIFLAG_SCREEN | IEIFLAG_OFFLINE;
// The picture sits inside the frame, 5 pixels smaller than the thumbnail.
constexpr int FrameMargin = 5, PictureOffset = 2;

// Where a picture of Size goes when centred in Width x Height.
POINT Centred(SIZE size, int width, int height) { return {(width - size.cx) / 2, (height - size.cy) / 2}; }

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, std::abs(info.bmHeight)};
}

}  // namespace

struct ThumbnailProps {
    using T = TPTShellThumbnails;
    static constexpr TPropInfo List[] = {
        Prop<&T::Width, &T::SetWidth>(L"Width", TypeInteger, 0),
        Prop<&T::Height, &T::SetHeight>(L"Height", TypeInteger, 0),
        ReadOnlyProp<&T::FramePenObject>(L"FramePen", TypePen),
        Prop<&T::ShowApplicationOverlay, &T::SetShowApplicationOverlay>(L"ShowApplicationOverlay", TypeBoolean, 0),
        Prop<&T::OnChange>(L"OnChange", TypeNotifyEvent),
    };
};

const TClassInfo& TPTShellThumbnails::StaticClassInfo() {
    static const TClassInfo info{L"TPTShellThumbnails", &TPersistent::StaticClassInfo(), nullptr, ThumbnailProps::List};
    return info;
}

TPTShellThumbnails::TPTShellThumbnails() { framePen_.Color = clBtnFace; }

void TPTShellThumbnails::SetWidth(int width) {
    if (width == width_) return;
    width_ = width;
    Changed();
}

void TPTShellThumbnails::SetHeight(int height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

void TPTShellThumbnails::SetFramePen(const TPen& pen) {
    framePen_.Assign(pen);
    Changed();
}

void TPTShellThumbnails::SetShowApplicationOverlay(bool show) {
    if (show == showApplicationOverlay_) return;
    showApplicationOverlay_ = show;
    Changed();
}

void TPTShellThumbnails::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TPTShellThumbnails*>(&source);
    if (!other) return TPersistent::Assign(source);
    SetWidth(other->width_);
    SetHeight(other->height_);
    SetShowApplicationOverlay(other->showApplicationOverlay_);
    SetFramePen(other->framePen_);
}

int TPTShellThumbnails::MakeThumbnail(HIMAGELIST list, IShellFolder* folder, int iconIndex, LPCITEMIDLIST item) const {
    int width = 0, height = 0;
    ImageList_GetIconSize(list, &width, &height);
    TBitmap bitmap(width, height);
    RenderThumbnail(folder, item, bitmap, iconIndex);
    // GDI leaves the alpha bytes clear, which a 32-bit image list would take
    // for transparent pixels: the thumbnail is opaque as drawn.
    for (int y = 0; y < height; ++y)
        for (uint32_t *pixel = bitmap.ScanLine(y), *end = pixel + width; pixel != end; ++pixel) *pixel |= 0xFF000000;
    return ImageList_Add(list, bitmap.Handle(), nullptr);
}

TGdiObject<HBITMAP> TPTShellThumbnails::ExtractPicture(IShellFolder* folder, LPCITEMIDLIST item, SIZE size) const {
    ComPtr<IExtractImage> extractor;
    if (!folder || FAILED(folder->GetUIObjectOf(nullptr, 1, &item, IID_IExtractImage, nullptr,
                                     reinterpret_cast<void**>(extractor.GetAddressOf()))) ||
        !extractor)
        return {};
    wchar_t location[MAX_PATH] = {};
    DWORD priority = 0, flags = ExtractFlags;
    if (FAILED(extractor->GetLocation(location, MAX_PATH, &priority, &size, 32, &flags))) return {};
    HBITMAP picture = nullptr;
    // A handle given with a failure is still ours to delete.
    HRESULT result = extractor->Extract(&picture);
    TGdiObject<HBITMAP> owned(picture);
    if (FAILED(result)) return {};
    return owned;
}

void TPTShellThumbnails::RenderThumbnail(IShellFolder* folder, LPCITEMIDLIST item, TBitmap& bitmap,
                                         int iconIndex) const {
    const int width = bitmap.Width(), height = bitmap.Height();
    TGdiObject<HBITMAP> picture = ExtractPicture(folder, item, {width - FrameMargin, height - FrameMargin});
    if (!picture) return DrawIconThumbnail(GetSysImageList(true), iconIndex, bitmap);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().Color = clWindow;
    canvas.FillRect({0, 0, width, height});
    DrawFrame(canvas, {0, 0, width, height});
    const SIZE size = BitmapSize(picture.Get());
    POINT at = size.cx == width - FrameMargin ? POINT{0, 0}
                                               : Centred(size, width - FrameMargin, height - FrameMargin);
    TMemoryDC source;
    TSelectObject selected(source.Get(), picture.Get());
    BitBlt(canvas.Handle(), at.x + PictureOffset, at.y + PictureOffset, size.cx, size.cy, source.Get(), 0, 0, SRCCOPY);
    SFGAOF attributes = SFGAO_FOLDER;
    if (showApplicationOverlay_ && SUCCEEDED(folder->GetAttributesOf(1, &item, &attributes)) &&
        !(attributes & SFGAO_FOLDER))
        DrawApplicationOverlay(GetSysImageList(false), iconIndex, bitmap);
}

void TPTShellThumbnails::DrawFrame(TCanvas& canvas, const RECT& rect) const {
    if (framePen_.Color == clNone) return;
    const TBrushStyle style = canvas.Brush().Style;
    canvas.Pen().Assign(framePen_);
    canvas.Brush().Style = TBrushStyle::Clear;
    canvas.Rectangle(rect);
    canvas.Brush().Style = style;
}

void TPTShellThumbnails::DrawApplicationOverlay(HIMAGELIST list, int iconIndex, TBitmap& bitmap) const {
    ImageList_DrawEx(list, iconIndex, bitmap.Canvas().Handle(), bitmap.Width() - 22, bitmap.Height() - 22, 16, 16,
                     CLR_DEFAULT, CLR_DEFAULT, ILD_TRANSPARENT);
}

void TPTShellThumbnails::DrawIconThumbnail(HIMAGELIST list, int iconIndex, TBitmap& bitmap) const {
    const int width = bitmap.Width(), height = bitmap.Height();
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush().Color = clWindow;
    canvas.FillRect({0, 0, width, height});
    DrawFrame(canvas, {0, 0, width, height});
    SIZE icon{};
    ImageList_GetIconSize(list, reinterpret_cast<int*>(&icon.cx), reinterpret_cast<int*>(&icon.cy));
    POINT at = Centred(icon, width, height);
    ImageList_DrawEx(list, iconIndex, canvas.Handle(), at.x, at.y, icon.cx, icon.cy, CLR_DEFAULT, CLR_DEFAULT,
                     ILD_TRANSPARENT);
}

}  // namespace kf
