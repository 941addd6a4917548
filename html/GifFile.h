#pragma once
// The GIF reader: a GIF87a or GIF89a file decoded completely into memory
// (screen descriptor, colour tables, extensions and every image's LZW-decoded
// colour indexes), and the strip that composites all frames side by side.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/Bitmap.h"

namespace kf {

// A GIF the reader refuses: "TGif: " and the text of Number (or Text).
class EGifError : public EInvalidGraphic {
public:
    explicit EGifError(int number);
    EGifError(int number, const std::wstring& text);
    int Number() const { return number_; }

private:
    int number_;
};

enum TGifErrorNumber : int {
    gifBadSignature = 1, gifNoColorTable = 2, gifUnknownOperation = 4, gifBadExtensionSize = 5, gifSpecial = 6,
    gifBadTerminator = 7, gifBadIndex = 15, gifNoImage = 18, gifBadCodeSize = 12, gifBadLzwData = 13,
    gifUnexpectedEnd = 24, gifTooLarge = 25, gifZeroSize = 26,
};

// The text of an error number ("no error" .. "next message").
std::wstring GifErrorText(int number);

inline constexpr uint8_t kGifGraphicControl = 0xF9, kGifComment = 0xFE, kGifPlainText = 0x01,
                         kGifApplication = 0xFF;

struct TGifExtension {
    uint8_t Label = 0;
    uint8_t BlockSize = 0;
    // Graphic control.
    int Disposal = 0;
    bool UserInput = false;
    bool TransparentFlag = false;
    int Delay = 0;  // hundredths of a second
    int TransparentIndex = 0;
    // Plain text.
    int GridLeft = 0, GridTop = 0, GridWidth = 0, GridHeight = 0;
    int CellWidth = 0, CellHeight = 0, ForegroundIndex = 0, BackgroundIndex = 0;
    // Application.
    std::string Identifier, AuthenticationCode;
    std::vector<std::string> SubBlocks;
};

struct TGifScreen {
    int Width = 0, Height = 0;
    bool GlobalTable = false;
    int ColorResolution = 0;
    bool Sorted = false;
    int GlobalTableSize = 0;
    int BackgroundIndex = 0;
    int AspectRatio = 0;
    int GlobalTableIndex = -1;
};

// Entries are R + G * 256 + B * 65536; unused entries are black.
struct TGifColorTable {
    int Count = 0;
    std::array<uint32_t, 256> Colors{};
};

struct TGifImageDescriptor {
    int Index = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool LocalTable = false, Interlaced = false, Sorted = false;
    int LocalTableSize = 0;
    int ColorTableIndex = -1;
    int CodeSize = 0;
    std::vector<TGifExtension> Extensions;
    std::vector<uint8_t> Pixels;  // one colour index per pixel, row by row
};

// Limits of the strip in the bytes of its 24-bit file form, and of all
// decoded colour indexes together.
inline constexpr int64_t kGifMaxStripBytes = 200'000'000;
inline constexpr int64_t kGifMaxMaskedStripBytes = 100'000'000;
inline constexpr int64_t kGifMaxIndexBytes = 200'000'000;
// The strip's size as its 24-bit bottom-up file would take it.
int64_t GifStripBytes(int64_t width, int64_t height, int64_t frames);

class TGif {
public:
    TGif() { Clear(); }
    // Raises EGifError. An error after the first image ends reading and
    // keeps the images read; before it, and for sizes past the limits, it
    // fails the load.
    void LoadFromBytes(std::span<const uint8_t> data);
    void Clear();

    const std::string& Signature() const { return signature_; }
    const TGifScreen& Screen() const { return screen_; }
    int ScreenWidth() const { return screen_.Width; }
    int ScreenHeight() const { return screen_.Height; }
    int ImageCount() const { return static_cast<int>(images_.size()); }
    int LoopCount() const { return loopCount_; }
    const std::vector<TGifColorTable>& ColorTables() const { return colorTables_; }
    bool AnyTransparent() const;

    // Raises gifBadIndex for N outside the images.
    const TGifImageDescriptor& ImageDescriptor(int n) const;
    int ImageLeft(int n) const { return ImageDescriptor(n).Left; }
    int ImageTop(int n) const { return ImageDescriptor(n).Top; }
    int ImageWidth(int n) const { return ImageDescriptor(n).Width; }
    int ImageHeight(int n) const { return ImageDescriptor(n).Height; }
    // Hundredths of a second, 1 when none or not positive.
    int ImageDelay(int n) const;
    // 0-3; 0 without a graphic control extension.
    int ImageDisposal(int n) const;
    // -1 when the image has no transparent colour.
    int TransparentIndex(int n) const;

    // Draws all frames side by side into Strip (frame k in the k-th
    // screen-wide column); returns the mask, white where transparent, when
    // some frame is transparent.
    std::unique_ptr<TBitmap> BuildStrip(TBitmap& strip) const;

private:
    friend class TGifReader;
    const TGifExtension* GraphicControl(int n) const;

    std::string signature_;
    TGifScreen screen_;
    std::vector<TGifImageDescriptor> images_;
    std::vector<TGifColorTable> colorTables_;
    int loopCount_ = -1;
};

}  // namespace kf
