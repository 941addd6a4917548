#include "html/GifDecoder.h"

#include <array>
#include <vector>

namespace kf {

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeSize = 12;

// Puts decoded bytes where the image's row order says.
class TPixelPlacer {
public:
    explicit TPixelPlacer(TGifImageDescriptor& image) : image_(image), pass_(image.Interlaced ? 1 : 0) {}

    void Put(uint8_t index) {
        const int64_t at = row_ * image_.Width + column_;
        if (at >= 0 && at < static_cast<int64_t>(image_.Pixels.size())) image_.Pixels[static_cast<size_t>(at)] = index;
        if (++column_ < image_.Width) return;
        column_ = 0;
        row_ += RowStep();
        // A pass with no rows in a short image is skipped, not fed bytes
        // that would fall outside it; pass 1 always starts inside.
        while (image_.Interlaced && row_ >= image_.Height) StartNextPass();
    }

private:
    int RowStep() const {
        if (!image_.Interlaced) return 1;
        return pass_ <= 2 ? 8 : pass_ == 3 ? 4 : 2;
    }

    void StartNextPass() {
        static constexpr std::array<int, 4> kFirstRow = {0, 4, 2, 1};
        pass_ = pass_ % 4 + 1;
        row_ = kFirstRow[static_cast<size_t>(pass_ - 1)];
    }

    TGifImageDescriptor& image_;
    int pass_;
    int64_t row_ = 0;
    int column_ = 0;
};

class TLzwDecoder {
public:
    TLzwDecoder(TGifImageDescriptor& image, std::span<const uint8_t> data)
        : data_(data), placer_(image), minimum_(image.CodeSize) {
        if (minimum_ < 0 || minimum_ + 1 > kMaxCodeSize) Fail(gifBadCodeSize);
        clear_ = 1 << minimum_;
        end_ = clear_ + 1;
        Reset();
    }

    void Run() {
        int code = ReadCode();
        if (code != clear_) Fail(gifBadLzwData);
        while (code != end_ && !exhausted_) {
            code = code == clear_ ? AfterClear() : Expand(code);
            if (code == end_) break;
            code = ReadCode();
        }
    }

private:
    [[noreturn]] static void Fail(int number) { throw EGifError(number); }

    void Reset() {
        codeSize_ = minimum_ + 1;
        nextFree_ = end_ + 1;
        limit_ = 1 << codeSize_;
    }

    // The bits of the data, least significant first; zero bits past the end
    // mark the data exhausted.
    int ReadCode() {
        while (bitCount_ < codeSize_) {
            uint32_t byte = 0;
            if (position_ < data_.size()) byte = data_[position_++];
            else exhausted_ = true;
            bits_ |= byte << bitCount_;
            bitCount_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << codeSize_) - 1));
        bits_ >>= codeSize_;
        bitCount_ -= codeSize_;
        return code;
    }

    // Returns the code processed: the end code when the data ends here.
    int AfterClear() {
        Reset();
        int code = ReadCode();
        while (code == clear_ && !exhausted_) code = ReadCode();
        if (exhausted_) return end_;
        if (code == end_) Fail(gifBadLzwData);
        if (code >= nextFree_) code = 0;
        old_ = code;
        placer_.Put(static_cast<uint8_t>(code));
        return code;
    }

    int Expand(int code) {
        if (code < nextFree_) {
            const uint8_t first = Output(code);
            AddEntry(first);
        } else if (code == nextFree_) {
            AddEntry(FirstByte(old_));
            Output(code);
        } else {
            Fail(gifBadLzwData);
        }
        old_ = code;
        return code;
    }

    uint8_t FirstByte(int code) const {
        while (code > clear_ - 1 && code < kMaxCodes) code = prefix_[static_cast<size_t>(code)];
        return static_cast<uint8_t>(code);
    }

    // Writes the string of Code in order; returns its first byte.
    uint8_t Output(int code) {
        stack_.clear();
        while (code > clear_ - 1) {
            stack_.push_back(suffix_[static_cast<size_t>(code)]);
            code = prefix_[static_cast<size_t>(code)];
        }
        const auto first = static_cast<uint8_t>(code);
        placer_.Put(first);
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) placer_.Put(*it);
        return first;
    }

    // Full tables stay as they are until the next clear code (a deferred clear).
    void AddEntry(uint8_t suffix) {
        if (nextFree_ >= kMaxCodes) return;
        prefix_[static_cast<size_t>(nextFree_)] = static_cast<uint16_t>(old_);
        suffix_[static_cast<size_t>(nextFree_)] = suffix;
        if (++nextFree_ >= limit_ && codeSize_ < kMaxCodeSize) {
            limit_ <<= 1;
            ++codeSize_;
        }
    }

    std::span<const uint8_t> data_;
    size_t position_ = 0;
    TPixelPlacer placer_;
    int minimum_;
    int clear_ = 0, end_ = 0, codeSize_ = 0, nextFree_ = 0, limit_ = 0, old_ = 0;
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    bool exhausted_ = false;
    // Entries point only at lower codes, so every chain ends at a literal.
    std::array<uint16_t, kMaxCodes> prefix_{};
    std::array<uint8_t, kMaxCodes> suffix_{};
    std::vector<uint8_t> stack_;
};

}  // namespace

void DecodeGifImage(TGifImageDescriptor& image, std::span<const uint8_t> data) {
    TLzwDecoder(image, data).Run();
}

}  // namespace kf
