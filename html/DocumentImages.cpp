#include "html/DocumentImages.h"

#include <algorithm>

#include "engine/core/Text.h"
#include "html/AnimatedGif.h"
#include "html/ImageObj.h"
#include "ui/Timer.h"

namespace kf {

namespace {

constexpr std::wstring_view kDataImage = L"data:image/", kBase64Marker = L";base64,";
// The marker must lie past this many characters ("data:image/" and a type).
constexpr size_t kMinMarkerOffset = 10;

std::unique_ptr<TGraphic> LoadDataImage(const std::wstring& name, TTransparency& transparency,
                                        std::unique_ptr<TBitmap>& mask) {
    const size_t marker = name.find(kBase64Marker);
    if (marker == std::wstring::npos || marker <= kMinMarkerOffset) return nullptr;
    // An escaped line feed would otherwise read as the digits "0A".
    const std::wstring encoded = ReplaceAll(name.substr(marker + kBase64Marker.size()), L"%0A", L"\n", true);
    std::string bytes;
    Base64DecodeStream(WideToAscii(encoded), bytes);
    return LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, transparency, mask);
}

// A colour as a bitmap's pixel: red in the high byte.
uint32_t PixelOf(TColor color) {
    const uint32_t rgb = ColorToRGB(color);
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// A bitmap entry asked for its lower-left colour as transparent gets that
// mask once; an image with its own transparency keeps it.
void UseEntryTransparency(TBitmapItem& item, TTransparency& transparency) {
    auto* bitmap = dynamic_cast<TBitmap*>(item.Picture.get());
    if (!bitmap || item.TransparencyMode == TTransparency::Own) {
        transparency = item.TransparencyMode;
        return;
    }
    if (transparency == TTransparency::LowerLeft && !item.PictureMask) {
        item.PictureMask = MakeTransparentMask(*bitmap);
        if (item.PictureMask) item.TransparencyMode = TTransparency::LowerLeft;
    }
    transparency = item.TransparencyMode;
}

}  // namespace

ThtDocumentImages::ThtDocumentImages() = default;
ThtDocumentImages::~ThtDocumentImages() = default;

std::unique_ptr<TGraphic> ThtDocumentImages::LoadNamedImage(const std::wstring& name, TTransparency& transparency,
                                                            std::unique_ptr<TBitmap>& mask, bool& wait) {
    if (name.starts_with(kDataImage)) return LoadDataImage(name, transparency, mask);
    if (!AsksApplication()) return LoadImageFromFile(name, transparency, mask);
    if (auto bitmap = RequestBitmap(name, transparency, mask)) return bitmap;
    TImageRequest answer;
    if (ImageRequest) ImageRequest(name, answer);
    switch (answer.Kind) {
    case TImageRequest::Data: {
        auto picture = LoadImageFromBytes(
            {reinterpret_cast<const uint8_t*>(answer.Bytes.data()), answer.Bytes.size()}, transparency, mask);
        if (ImageRequested) ImageRequested(name, answer);
        return picture;
    }
    case TImageRequest::Wait: wait = true; return nullptr;
    case TImageRequest::Error: return nullptr;
    case TImageRequest::None: break;
    }
    return LoadImageFromFile(ExpandSourceName ? ExpandSourceName(name) : name, transparency, mask);
}

// A transparent colour given with the bitmap makes its mask; else the
// lower-left pixel does when the image asks for it.
std::unique_ptr<TGraphic> ThtDocumentImages::RequestBitmap(const std::wstring& name, TTransparency& transparency,
                                                           std::unique_ptr<TBitmap>& mask) {
    if (!BitmapRequest) return nullptr;
    TBitmap* given = nullptr;
    TColor transparent = -1;
    BitmapRequest(name, given, transparent);
    if (!given || given->Width() <= 0 || given->Height() <= 0) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->Assign(*given);
    if (transparent != -1 && transparent != clNone) {
        mask = MakeTransparentMask(*bitmap, true, PixelOf(transparent));
        if (mask) transparency = TTransparency::Own;
    } else if (transparency == TTransparency::LowerLeft) {
        mask = MakeTransparentMask(*bitmap);
    }
    return bitmap;
}

TBitmapItem* ThtDocumentImages::GetTheImage(const std::wstring& name, TTransparency& transparency, bool& wait) {
    wait = false;
    try {
        if (TBitmapItem* hit = Cache->UseImage(name)) {
            UseEntryTransparency(*hit, transparency);
            return hit;
        }
        std::unique_ptr<TBitmap> mask;
        std::unique_ptr<TGraphic> picture = LoadNamedImage(name, transparency, mask, wait);
        if (!picture) return nullptr;
        return &Cache->AddImageItem(name, std::make_unique<TBitmapItem>(std::move(picture), std::move(mask), transparency));
    } catch (...) {
        // Damaged data, a file that vanished, no memory: the page shows the
        // error picture instead.
        return nullptr;
    }
}

void ThtDocumentImages::ReleaseImage(const std::wstring& name) { Cache->ReleaseImage(name); }

std::wstring ThtDocumentImages::ExpandName(const std::wstring& source) const {
    if (source.empty() || !ExpandSourceName || AsksApplication() || StartsWithText(source, L"data:")) return source;
    return ExpandSourceName(source);
}

size_t ThtDocumentImages::RegisterImage(TImageObj* image) {
    images_.push_back(image);
    return images_.size() - 1;
}

void ThtDocumentImages::UnregisterImage(size_t index) { images_.at(index) = nullptr; }

// Image by image, as long as both documents have the same images.
void ThtDocumentImages::CopyPictures(const ThtDocumentImages& shown) {
    if (shown.images_.size() != images_.size()) return;
    for (size_t i = 0; i < images_.size(); ++i) {
        const TImageObj* source = shown.images_[i];
        if (source && images_[i] && source->SourcePos == images_[i]->SourcePos) images_[i]->CopyPicture(*source);
    }
}

bool ThtDocumentImages::IsWaitedFor(const std::wstring& name) const {
    return waiting_.contains(TStringBitmapList::Key(name));
}

void ThtDocumentImages::AddWaiting(const std::wstring& name, TImageObj* image) {
    waiting_.emplace(TStringBitmapList::Key(name), image);
}

void ThtDocumentImages::RemoveWaiting(TImageObj* image) {
    std::erase_if(waiting_, [image](const auto& entry) { return entry.second == image; });
}

bool ThtDocumentImages::InsertImage(const std::wstring& name, std::span<const uint8_t> data) {
    const std::wstring key = TStringBitmapList::Key(name);
    const auto [first, last] = waiting_.equal_range(key);
    std::vector<TImageObj*> images;
    for (auto it = first; it != last; ++it) images.push_back(it->second);
    waiting_.erase(first, last);
    if (images.empty()) return false;
    TTransparency mode = TTransparency::None;
    std::unique_ptr<TBitmap> mask;
    std::unique_ptr<TGraphic> picture;
    try {
        picture = LoadImageFromBytes(data, mode, mask);
    } catch (...) {
        // Damaged data: the waiting images show the error picture.
    }
    // The cache counts one use for the insertion itself, given back below.
    const bool cached = picture && !picture->Empty();
    if (cached) Cache->AddImageItem(key, std::make_unique<TBitmapItem>(std::move(picture), std::move(mask), mode));
    bool relayout = false;
    for (TImageObj* image : images) {
        TTransparency transparency = image->Transparency;
        TBitmapItem* item = cached ? Cache->UseImage(key) : nullptr;
        if (item) UseEntryTransparency(*item, transparency);
        relayout |= image->ImageArrived(item, transparency);
    }
    if (cached) Cache->ReleaseImage(key);
    RunTimer();
    return relayout;
}

void ThtDocumentImages::AddAnimatedGif(TGIFImage* gif) {
    if (std::ranges::find(animatedGifs_, gif) == animatedGifs_.end()) animatedGifs_.push_back(gif);
}

void ThtDocumentImages::RemoveAnimatedGif(TGIFImage* gif) { std::erase(animatedGifs_, gif); }

void ThtDocumentImages::RestartAnimations() {
    for (TGIFImage* gif : animatedGifs_) {
        gif->SetAnimate(false);
        gif->SetAnimate(true);
    }
    RunTimer();
}

void ThtDocumentImages::RunTimer() {
    if (!gifTimer_ && !animatedGifs_.empty()) {
        gifTimer_ = std::make_unique<TTimer>(nullptr);
        gifTimer_->SetInterval(kGifTimerInterval);
        gifTimer_->OnTimer = TNotifyEvent::Bind<&ThtDocumentImages::TimerTick>(this);
    }
    if (gifTimer_) gifTimer_->SetEnabled(!animatedGifs_.empty());
}

bool ThtDocumentImages::Animating() const { return gifTimer_ && gifTimer_->Enabled(); }

void ThtDocumentImages::StepAnimations() {
    for (TGIFImage* gif : animatedGifs_) gif->TimeStep(PaintPanel);
}

void ThtDocumentImages::TimerTick(TObject*) { StepAnimations(); }

}  // namespace kf
