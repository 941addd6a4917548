#include "html/DocumentImages.h"

#include <algorithm>

#include "engine/Text.h"
#include "html/HTMLGif2.h"
#include "ui/Timer.h"

namespace kf {

namespace {

constexpr std::wstring_view kDataImage = L"data:image/", kBase64Marker = L";base64,";
// The marker must lie past this many characters ("data:image/" and a type).
constexpr size_t kMinMarkerOffset = 10;

std::unique_ptr<TGraphic> LoadNamedImage(const std::wstring& name, TTransparency& transparency,
                                         std::unique_ptr<TBitmap>& mask) {
    if (!name.starts_with(kDataImage)) return LoadImageFromFile(name, transparency, mask);
    const size_t marker = name.find(kBase64Marker);
    if (marker == std::wstring::npos || marker <= kMinMarkerOffset) return nullptr;
    // An escaped line feed would otherwise read as the digits "0A".
    const std::wstring encoded = ReplaceAll(name.substr(marker + kBase64Marker.size()), L"%0A", L"\n", true);
    std::string bytes;
    Base64DecodeStream(WideToAscii(encoded), bytes);
    return LoadImageFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, transparency, mask);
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

TBitmapItem* ThtDocumentImages::GetTheImage(const std::wstring& name, TTransparency& transparency) {
    try {
        if (TBitmapItem* hit = Cache->UseImage(name)) {
            UseEntryTransparency(*hit, transparency);
            return hit;
        }
        std::unique_ptr<TBitmap> mask;
        std::unique_ptr<TGraphic> picture = LoadNamedImage(name, transparency, mask);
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
    if (source.empty() || !ExpandSourceName || StartsWithText(source, L"data:")) return source;
    return ExpandSourceName(source);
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
