#include "html/AnimatedGif.h"

#include <algorithm>
#include <cstring>

#include "html/GifFile.h"

namespace kf {

namespace {

constexpr int kMinFrameDelay = 30;  // milliseconds

// Loop count -1 (no NETSCAPE extension) plays once, 0 without end, N plays
// N further times.
int LoopsFromCount(int loopCount) {
    if (loopCount < 0) return 1;
    return loopCount > 0 ? loopCount + 1 : 0;
}

std::vector<TgfFrame> FramesOf(const TGif& gif) {
    std::vector<TgfFrame> frames;
    for (int n = 0; n < gif.ImageCount(); ++n) {
        frames.push_back({gif.ImageLeft(n), gif.ImageTop(n), gif.ImageWidth(n), gif.ImageHeight(n),
                          std::max(kMinFrameDelay, 10 * gif.ImageDelay(n)),
                          static_cast<uint8_t>(gif.ImageDisposal(n))});
    }
    return frames;
}

// Columns 0 .. Width - 1 of Source.
std::unique_ptr<TBitmap> LeftPart(const TBitmap& source, int width) {
    auto part = std::make_unique<TBitmap>(width, source.Height());
    GdiFlush();
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(part->ScanLine(y), source.ScanLine(y), static_cast<size_t>(width) * 4);
    return part;
}

}  // namespace

const TClassInfo& ThtBitmap::StaticClassInfo() {
    static const TClassInfo info{L"ThtBitmap", &TBitmap::StaticClassInfo()};
    return info;
}

void ThtBitmap::Draw(TCanvas& canvas, const RECT& rect) const { DrawMasked(canvas, rect, {0, 0, Width(), Height()}); }

// Colour XOR, AND the mask, colour XOR: the colour where the mask is black,
// the destination unchanged where it is white.
void ThtBitmap::DrawMasked(TCanvas& canvas, const RECT& dest, const RECT& source) const {
    if (!htTransparent_ || !mask_) return DrawPart(canvas, dest, source);
    DrawPart(canvas, dest, source, SRCINVERT);
    mask_->DrawPart(canvas, dest, source, SRCAND);
    DrawPart(canvas, dest, source, SRCINVERT);
}

const TClassInfo& TGIFImage::StaticClassInfo() {
    static const TClassInfo info{L"TGIFImage", &TGraphic::StaticClassInfo()};
    return info;
}

std::unique_ptr<TGIFImage> LoadGifImage(std::span<const uint8_t> data) {
    auto image = std::make_unique<TGIFImage>();
    image->LoadFromBytes(data);
    return image;
}

void TGIFImage::LoadFromBytes(std::span<const uint8_t> data) {
    TGif gif;
    gif.LoadFromBytes(data);
    auto strip = std::make_shared<ThtBitmap>();
    strip->SetMask(gif.BuildStrip(*strip));
    strip->SetHtTransparent(gif.AnyTransparent());

    frameWidth_ = gif.ScreenWidth();
    frameHeight_ = gif.ScreenHeight();
    frameCount_ = gif.ImageCount();
    loopsToPlay_ = LoopsFromCount(gif.LoopCount());
    isTransparent_ = gif.AnyTransparent();
    frames_ = FramesOf(gif);
    strip_ = std::move(strip);
    firstFrameBitmap_.reset();
    firstFrameMask_.reset();
    file_.assign(data.begin(), data.end());
    currentFrame_ = 1;
    currentLoop_ = 1;
    lastDisposal_ = Animated() ? 2 : 0;
    Changed();
}

std::unique_ptr<TGIFImage> TGIFImage::CreateCopy() const {
    auto copy = std::make_unique<TGIFImage>();
    copy->frameWidth_ = frameWidth_;
    copy->frameHeight_ = frameHeight_;
    copy->frameCount_ = frameCount_;
    copy->loopsToPlay_ = loopsToPlay_;
    copy->isTransparent_ = isTransparent_;
    copy->visible_ = visible_;
    copy->frames_ = frames_;
    copy->strip_ = strip_;
    copy->file_ = file_;
    copy->lastDisposal_ = Animated() ? 2 : 0;
    copy->Clock = Clock;
    return copy;
}

void TGIFImage::Draw(TCanvas& canvas, const RECT& rect) const {
    if (!visible_ || frames_.empty()) return;
    const RECT source{(currentFrame_ - 1) * frameWidth_, 0, currentFrame_ * frameWidth_, frameHeight_};
    strip_->DrawMasked(canvas, rect, source);
}

void TGIFImage::Draw(TCanvas& canvas, int x, int y, int width, int height) {
    if (!visible_ || frames_.empty()) return;
    drawRect_ = {x, y, x + width, y + height};
    Draw(canvas, drawRect_);
}

void TGIFImage::TimeStep(HWND paintPanel) {
    if (!animate_ || frames_.empty()) return;
    const uint32_t now = Clock();
    if (now - lastTime_ < static_cast<uint32_t>(currentDelay_)) return;
    lastTime_ = now;
    if (currentFrame_ == frameCount_) {
        if (loopsToPlay_ > 0 && currentLoop_ >= loopsToPlay_) return SetAnimate(false);
        ++currentLoop_;
    }
    lastDisposal_ = Frames(currentFrame_).Disposal;
    if (++currentFrame_ > frameCount_ || currentFrame_ <= 0) currentFrame_ = 1;
    if (paintPanel) InvalidateRect(paintPanel, &drawRect_, TRUE);
    currentDelay_ = std::max(1, Frames(currentFrame_).Delay);
}

void TGIFImage::SetAnimate(bool value) {
    if (value == animate_) return;
    animate_ = value;
    if (value && frameCount_ > 1) {
        currentDelay_ = std::max(1, Frames(currentFrame_).Delay);
        lastTime_ = Clock();
    }
}

void TGIFImage::SetCurrentFrame(int value) {
    if (value == currentFrame_ || frames_.empty()) return;
    lastDisposal_ = Frames(currentFrame_).Disposal;
    if (value > frameCount_) value = 1;
    else if (value <= 0) value = frameCount_;
    currentFrame_ = value;
    if (Animated()) lastDisposal_ = 2;
}

const TBitmap& TGIFImage::GetFirstFrameBitmap() {
    if (!firstFrameBitmap_ && !strip_) firstFrameBitmap_ = std::make_unique<TBitmap>();
    if (!firstFrameBitmap_) {
        firstFrameBitmap_ = LeftPart(*strip_, frameWidth_);
        if (strip_->Mask()) firstFrameMask_ = LeftPart(*strip_->Mask(), frameWidth_);
    }
    return *firstFrameBitmap_;
}

const TBitmap* TGIFImage::GetFirstFrameMask() {
    if (!isTransparent_) return nullptr;
    GetFirstFrameBitmap();
    return firstFrameMask_.get();
}

}  // namespace kf
