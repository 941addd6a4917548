#pragma once
// Shown GIF images: every frame composited into one strip (GifFile.h),
// painted a frame at a time through the strip's mask, and the animation's
// clock: frame delays, loops and disposal.
#include <windows.h>
#include <mmsystem.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Bitmap.h"

namespace kf {

// A bitmap drawn through its own mask (white where transparent).
class ThtBitmap : public TBitmap {
    KF_CLASS_INFO
public:
    const TBitmap* Mask() const { return mask_.get(); }
    void SetMask(std::unique_ptr<TBitmap> mask) { mask_ = std::move(mask); }
    bool HtTransparent() const { return htTransparent_; }
    void SetHtTransparent(bool transparent) { htTransparent_ = transparent; }

    void Draw(TCanvas& canvas, const RECT& rect) const override;
    void DrawMasked(TCanvas& canvas, const RECT& dest, const RECT& source) const;

private:
    std::unique_ptr<TBitmap> mask_;
    bool htTransparent_ = false;
};

struct TgfFrame {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Delay = 0;  // milliseconds
    uint8_t Disposal = 0;
};

// The animation's millisecond clock; tests put their own in.
using TMillisecondClock = DWORD(WINAPI*)();

class TGIFImage : public TGraphic {
    KF_CLASS_INFO
public:
    TGIFImage() = default;
    // Shares the source's strip; starts at frame 1 of pass 1.
    std::unique_ptr<TGIFImage> CreateCopy() const;

    int Width() const override { return frameWidth_; }
    int Height() const override { return frameHeight_; }
    // Raises EGifError (an EInvalidGraphic); a failed load changes nothing.
    void LoadFromBytes(std::span<const uint8_t> data) override;
    std::string SaveToBytes() const override { return file_; }

    void Draw(TCanvas& canvas, const RECT& rect) const override;
    void Draw(TCanvas& canvas, int x, int y, int width, int height);
    // Called by the animation timer: moves to the next frame when the
    // current one's delay has passed and invalidates where it was drawn.
    void TimeStep(HWND paintPanel);

    bool Animated() const { return frameCount_ > 1; }
    bool Animate() const { return animate_; }
    void SetAnimate(bool value);
    int CurrentFrame() const { return currentFrame_; }
    void SetCurrentFrame(int value);
    int FrameCount() const { return frameCount_; }
    int LoopsToPlay() const { return loopsToPlay_; }
    int CurrentLoop() const { return currentLoop_; }
    bool IsTransparent() const { return isTransparent_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    uint8_t LastDisposal() const { return lastDisposal_; }
    int CurrentDelay() const { return currentDelay_; }
    RECT DrawRect() const { return drawRect_; }
    // Frames are numbered from 1.
    const TgfFrame& Frames(int i) const { return frames_.at(static_cast<size_t>(i - 1)); }
    const ThtBitmap* Strip() const { return strip_.get(); }

    // The first frame as a plain bitmap, and its mask (null when the image
    // is not transparent); made once.
    const TBitmap& GetFirstFrameBitmap();
    const TBitmap* GetFirstFrameMask();

    TMillisecondClock Clock = &timeGetTime;

private:
    int frameWidth_ = 0, frameHeight_ = 0;
    int frameCount_ = 0;
    int currentFrame_ = 1;
    int loopsToPlay_ = 0;
    int currentLoop_ = 1;
    bool isTransparent_ = false;
    bool visible_ = true;
    bool animate_ = false;
    uint8_t lastDisposal_ = 0;
    uint32_t lastTime_ = 0;
    int currentDelay_ = 0;
    RECT drawRect_{};
    std::vector<TgfFrame> frames_;
    std::shared_ptr<const ThtBitmap> strip_;
    std::unique_ptr<TBitmap> firstFrameBitmap_, firstFrameMask_;
    std::string file_;
};

// The GIF in Data as a shown image; raises EGifError.
std::unique_ptr<TGIFImage> LoadGifImage(std::span<const uint8_t> data);

}  // namespace kf
