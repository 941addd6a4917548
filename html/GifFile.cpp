#include "html/GifFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "html/GifDecoder.h"

namespace kf {

namespace {

constexpr const wchar_t* kErrorTexts[] = {
    L"no error", L"Invalid GIF Signature Code", L"No Local or Global Color Table for Image",
    L"Unknown Graphics Extension Type", L"Unknown Graphics Operation Code", L"Invalid Extension Block Size",
    L"[special message]", L"Invalid Extension Block Terminator", L"Invalid Integer Size", L"No GIF Terminator Found",
    L"Extension Block Out-Of-Order With Image Data", L"Invalid Image Descriptor Index", L"Invalid LZW Code Size",
    L"Invalid LZW Data Format", L"LZW Code Overflow", L"Value Out Of Range", L"NIL Pointer assigned",
    L"Invalid Color Table Size", L"No Image Description", L"Invalid Bitmap Image", L"Invalid Color Table Index",
    L"Invalid Interlace Pass", L"Invalid Bitmap", L"Too Many Colors In Bitmap", L"Unexpected end of file",
    L"Animated GIF too large", L"Zero width or height", L"next message",
};

[[noreturn]] void Fail(int number) { throw EGifError(number); }

}  // namespace

EGifError::EGifError(int number) : EGifError(number, GifErrorText(number)) {}

EGifError::EGifError(int number, const std::wstring& text) : EInvalidGraphic(L"TGif: " + text), number_(number) {}

std::wstring GifErrorText(int number) {
    if (number < 0 || number >= static_cast<int>(std::size(kErrorTexts))) return {};
    return kErrorTexts[number];
}

int64_t GifStripBytes(int64_t width, int64_t height, int64_t frames) {
    const int64_t rowBytes = (3 * width * frames + 3) / 4 * 4;
    return rowBytes * height + 54;
}

// Reads one file into a TGif; every read is bounds-checked.
class TGifReader {
public:
    TGifReader(TGif& gif, std::span<const uint8_t> data) : gif_(gif), data_(data) {}

    void Read() {
        ReadHeader();
        ReadBlocks();
        if (gif_.images_.empty()) Fail(gifNoImage);
    }

private:
    uint8_t Byte() {
        if (position_ >= data_.size()) Fail(gifUnexpectedEnd);
        return data_[position_++];
    }
    int Word() { return Byte() | Byte() << 8; }
    std::span<const uint8_t> Bytes(size_t count) {
        if (data_.size() - position_ < count) Fail(gifUnexpectedEnd);
        position_ += count;
        return data_.subspan(position_ - count, count);
    }
    std::string Text(size_t count) {
        auto bytes = Bytes(count);
        return {bytes.begin(), bytes.end()};
    }

    void ReadHeader() {
        std::string signature = Text(6);
        std::transform(signature.begin(), signature.end(), signature.begin(), [](char c) { return char(toupper(c)); });
        if (signature != "GIF87A" && signature != "GIF89A") Fail(gifBadSignature);
        gif_.signature_ = signature;
        TGifScreen& screen = gif_.screen_;
        screen.Width = Word();
        screen.Height = Word();
        const uint8_t packed = Byte();
        screen.GlobalTable = packed & 0x80;
        screen.ColorResolution = ((packed >> 4) & 7) + 1;
        screen.Sorted = packed & 0x08;
        screen.GlobalTableSize = 2 << (packed & 7);
        screen.BackgroundIndex = Byte();
        screen.AspectRatio = Byte();
        if (screen.GlobalTable) screen.GlobalTableIndex = ReadColorTable(screen.GlobalTableSize);
    }

    int ReadColorTable(int count) {
        TGifColorTable table;
        table.Count = count;
        auto bytes = Bytes(static_cast<size_t>(count) * 3);
        for (size_t i = 0; i < static_cast<size_t>(count); ++i)
            table.Colors[i] = bytes[i * 3] | bytes[i * 3 + 1] << 8 | bytes[i * 3 + 2] << 16;
        gif_.colorTables_.push_back(table);
        return static_cast<int>(gif_.colorTables_.size()) - 1;
    }

    // Whatever fails after the first image ends reading and keeps what was
    // read, unless the file is too large to show at all.
    void ReadBlocks() {
        for (;;) {
            try {
                const uint8_t introducer = position_ < data_.size() ? data_[position_++] : 0;
                if (introducer == 0 || introducer == ';') return;
                if (introducer == ',') ReadImage();
                else if (introducer == '!') ReadExtension();
                else Fail(gifUnknownOperation);
            } catch (const EGifError& e) {
                if (gif_.images_.empty() || e.Number() == gifTooLarge) throw;
                return;
            }
        }
    }

    std::vector<std::string> SubBlocks() {
        std::vector<std::string> blocks;
        while (const uint8_t length = Byte()) blocks.push_back(Text(length));
        return blocks;
    }

    void ReadExtension() {
        TGifExtension& extension = pending_.emplace_back();
        extension.Label = Byte();
        switch (extension.Label) {
        case kGifGraphicControl: return ReadGraphicControl(extension);
        case kGifComment: extension.SubBlocks = SubBlocks(); return;
        case kGifPlainText: return ReadPlainText(extension);
        case kGifApplication: return ReadApplication(extension);
        default: {
            wchar_t text[40];
            std::swprintf(text, std::size(text), L"unknown extension: %04X", extension.Label);
            throw EGifError(gifSpecial, text);
        }
        }
    }

    void ReadGraphicControl(TGifExtension& extension) {
        extension.BlockSize = Byte();
        if (extension.BlockSize != 4) Fail(gifBadExtensionSize);
        const uint8_t packed = Byte();
        extension.Disposal = (packed >> 2) & 7;
        extension.UserInput = packed & 2;
        extension.TransparentFlag = packed & 1;
        extension.Delay = Word();
        extension.TransparentIndex = Byte();
        if (Byte() != 0) Fail(gifBadTerminator);
    }

    void ReadPlainText(TGifExtension& extension) {
        extension.BlockSize = Byte();
        if (extension.BlockSize != 12) Fail(gifBadExtensionSize);
        extension.GridLeft = Word();
        extension.GridTop = Word();
        extension.GridWidth = Word();
        extension.GridHeight = Word();
        extension.CellWidth = Byte();
        extension.CellHeight = Byte();
        extension.ForegroundIndex = Byte();
        extension.BackgroundIndex = Byte();
        extension.SubBlocks = SubBlocks();
    }

    void ReadApplication(TGifExtension& extension) {
        extension.BlockSize = Byte();
        if (extension.BlockSize != 11) {
            Bytes(extension.BlockSize);
            extension.SubBlocks = SubBlocks();
            return;
        }
        extension.Identifier = Text(8);
        extension.AuthenticationCode = Text(3);
        extension.SubBlocks = SubBlocks();
        if (extension.Identifier == "NETSCAPE" && !extension.SubBlocks.empty() && extension.SubBlocks[0].size() == 3) {
            const std::string& block = extension.SubBlocks[0];
            gif_.loopCount_ = uint8_t(block[1]) | uint8_t(block[2]) << 8;
        }
    }

    void ReadImage() {
        TGifImageDescriptor image;
        image.Index = static_cast<int>(gif_.images_.size());
        image.Extensions = std::move(pending_);
        pending_.clear();
        image.Left = Word();
        image.Top = Word();
        image.Width = Word();
        image.Height = std::min(Word(), gif_.screen_.Height);
        const uint8_t packed = Byte();
        image.LocalTable = packed & 0x80;
        image.Interlaced = packed & 0x40;
        image.Sorted = packed & 0x20;
        image.LocalTableSize = 2 << (packed & 7);
        image.ColorTableIndex = image.LocalTable ? ReadColorTable(image.LocalTableSize) : gif_.screen_.GlobalTableIndex;
        if (image.ColorTableIndex < 0) Fail(gifNoColorTable);
        image.CodeSize = Byte();
        const std::string lzwData = JoinedSubBlocks();
        AllocatePixels(image);
        DecodeGifImage(image, {reinterpret_cast<const uint8_t*>(lzwData.data()), lzwData.size()});
        gif_.images_.push_back(std::move(image));
    }

    std::string JoinedSubBlocks() {
        std::string joined;
        while (const uint8_t length = Byte()) {
            auto bytes = Bytes(length);
            joined.append(bytes.begin(), bytes.end());
        }
        return joined;
    }

    // Sizes are checked before anything is allocated: the index buffers of
    // all images, and the strip the frames so far will need.
    void AllocatePixels(TGifImageDescriptor& image) {
        const int64_t pixels = int64_t(image.Width) * image.Height;
        if (pixels == 0) Fail(gifZeroSize);
        const int64_t frames = static_cast<int64_t>(gif_.images_.size()) + 1;
        indexBytes_ += pixels;
        if (indexBytes_ > kGifMaxIndexBytes ||
            GifStripBytes(gif_.screen_.Width, gif_.screen_.Height, frames) > kGifMaxStripBytes)
            Fail(gifTooLarge);
        image.Pixels.assign(static_cast<size_t>(pixels), 0);
    }

    TGif& gif_;
    std::span<const uint8_t> data_;
    size_t position_ = 0;
    std::vector<TGifExtension> pending_;
    int64_t indexBytes_ = 0;
};

void TGif::Clear() {
    signature_ = "------";
    screen_ = {};
    images_.clear();
    colorTables_.clear();
    loopCount_ = -1;
}

void TGif::LoadFromBytes(std::span<const uint8_t> data) {
    Clear();
    TGifReader(*this, data).Read();
}

bool TGif::AnyTransparent() const {
    for (int n = 0; n < ImageCount(); ++n)
        if (TransparentIndex(n) >= 0) return true;
    return false;
}

const TGifImageDescriptor& TGif::ImageDescriptor(int n) const {
    if (n < 0 || n >= ImageCount()) Fail(gifBadIndex);
    return images_[static_cast<size_t>(n)];
}

const TGifExtension* TGif::GraphicControl(int n) const {
    for (const TGifExtension& extension : ImageDescriptor(n).Extensions)
        if (extension.Label == kGifGraphicControl) return &extension;
    return nullptr;
}

int TGif::ImageDelay(int n) const {
    const TGifExtension* control = GraphicControl(n);
    return control && control->Delay > 0 ? control->Delay : 1;
}

int TGif::ImageDisposal(int n) const {
    const TGifExtension* control = GraphicControl(n);
    return control ? control->Disposal & 3 : 0;
}

int TGif::TransparentIndex(int n) const {
    const TGifExtension* control = GraphicControl(n);
    return control && control->TransparentFlag ? control->TransparentIndex : -1;
}

}  // namespace kf
