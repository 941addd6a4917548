#include "net/ChunkDecoder.h"

#include "net/NetHelpers.h"

#include <algorithm>

namespace kf {

namespace {

// The longest size line (extensions included) and the most trailer bytes.
constexpr size_t kMaxSizeLine = 4096;
constexpr size_t kMaxTrailer = 65536;
// Sizes from here on are refused: sixteen significant digits would
// overflow. Leading zeros are bounded by the line's length only.
constexpr uint64_t kSizeLimit = uint64_t{1} << 60;

}  // namespace

void TChunkDecoder::Reset() { *this = TChunkDecoder(); }

size_t TChunkDecoder::Fail(const wchar_t* text, size_t consumed) {
    phase_ = TPhase::Failed;
    error_ = text;
    return consumed;
}

size_t TChunkDecoder::Feed(const char* data, size_t count, const TSink& sink) {
    size_t i = 0;
    while (i < count && phase_ != TPhase::Done && phase_ != TPhase::Failed) {
        if (phase_ == TPhase::Data) {
            size_t part = static_cast<size_t>(std::min<uint64_t>(length_ - done_, count - i));
            sink(data + i, part);
            done_ += part;
            i += part;
            if (done_ == length_) phase_ = TPhase::DataCr;
            continue;
        }
        const char c = data[i++];
        bool good = true;
        switch (phase_) {
            case TPhase::Size:
            case TPhase::Extension:
            case TPhase::SizeLf:
                if (++lineBytes_ > kMaxSizeLine) return Fail(L"Chunk size line too long", i);
                good = SizeByte(c);
                break;
            case TPhase::DataCr:
                if (c == '\r') phase_ = TPhase::DataLf;
                else if (c == '\n') Reset();
                else return Fail(L"Chunk data longer than its size", i);
                break;
            case TPhase::DataLf:
                if (c != '\n') return Fail(L"Chunk data not ended by a line end", i);
                Reset();
                break;
            default:
                good = TrailerByte(c);
                break;
        }
        if (!good) return Fail(phase_ == TPhase::Trailer ? L"Chunk trailer too long" : L"Invalid chunk size line", i);
    }
    return i;
}

// One byte of a size line: digits, then blanks, ";" and an extension, then
// the line end. False for a byte that has no place there.
bool TChunkDecoder::SizeByte(char c) {
    if (phase_ == TPhase::SizeLf) {
        if (c != '\n') return false;
    } else if (phase_ == TPhase::Extension) {
        if (c == '\r') phase_ = TPhase::SizeLf;
        if (c != '\n') return true;
    } else if (IsHexDigit(c) && lineBytes_ == static_cast<size_t>(digits_) + 1) {
        ++digits_;
        if (length_ >= kSizeLimit / 16) return false;
        length_ = length_ * 16 + static_cast<uint64_t>(HexDigitValue(c));
        return true;
    } else if (digits_ == 0) {
        return false;
    } else if (c == ' ' || c == '\t') {
        return true;
    } else if (c == ';') {
        phase_ = TPhase::Extension;
        return true;
    } else if (c == '\r') {
        phase_ = TPhase::SizeLf;
        return true;
    } else if (c != '\n') {
        return false;
    }
    // The line has ended.
    lineBytes_ = 0;
    done_ = 0;
    phase_ = length_ == 0 ? TPhase::Trailer : TPhase::Data;
    return true;
}

// Trailer lines are skipped, up to the empty line that ends the body.
bool TChunkDecoder::TrailerByte(char c) {
    if (++trailerBytes_ > kMaxTrailer) return false;
    if (c == '\n') {
        if (trailerLine_ == 0) phase_ = TPhase::Done;
        trailerLine_ = 0;
    } else if (c != '\r') {
        ++trailerLine_;
    }
    return true;
}

}  // namespace kf
