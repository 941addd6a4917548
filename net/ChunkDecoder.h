#pragma once
// The framing of a chunked HTTP body, read strictly and in bounded memory:
// each chunk is a line of hexadecimal digits (optionally followed by blanks
// and ";" extensions), its data and a line end; a zero-size chunk is
// followed by trailer lines up to an empty line. Anything else is an error:
// a size line that only begins with digits ("0x10") would otherwise end the
// body early, and data longer than its size would slip into the document.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kf {

class TChunkDecoder {
public:
    using TSink = std::function<void(const char* data, size_t count)>;

    // Reads framing from Data, handing chunk data to Sink; returns the bytes
    // consumed. It stops at the end of the body (Done) or at the first fault
    // (Error names it); bytes after either are not consumed.
    size_t Feed(const char* data, size_t count, const TSink& sink);

    bool Done() const { return phase_ == TPhase::Done; }
    const std::wstring& Error() const { return error_; }
    void Reset();

private:
    enum class TPhase { Size, Extension, SizeLf, Data, DataCr, DataLf, Trailer, Done, Failed };

    size_t Fail(const wchar_t* text, size_t consumed);
    bool SizeByte(char c);
    bool TrailerByte(char c);

    TPhase phase_ = TPhase::Size;
    uint64_t length_ = 0, done_ = 0;
    int digits_ = 0;
    size_t lineBytes_ = 0, trailerBytes_ = 0, trailerLine_ = 0;
    std::wstring error_;
};

}  // namespace kf
