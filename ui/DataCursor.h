#pragma once
// Reads the stream data of a defined property (tree nodes, list-view
// items): 32-bit integers, bytes and texts of a given length, 8-bit (the
// system code page) or UTF-16. Reading past the end raises EReadError.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kf {

class TDataCursor {
public:
    explicit TDataCursor(std::span<const uint8_t> data) : data_(data) {}
    int32_t Int32();
    uint8_t Byte();
    std::span<const uint8_t> Bytes(size_t count);
    // Length characters: bytes when 8-bit, UTF-16 units when Wide.
    std::wstring Text(size_t length, bool wide);
    size_t Remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ == data_.size(); }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Builds such data, for writing a defined property; texts are written as
// UTF-16 with their length in one byte (a longer text is cut at 255).
class TDataWriter {
public:
    void Int32(int32_t value);
    void ShortText(std::wstring_view text);
    // Puts the 32-bit value at Offset (already written) again.
    void PatchInt32(size_t offset, int32_t value);
    size_t Size() const { return data_.size(); }
    std::string& Data() { return data_; }

private:
    std::string data_;
};

// Raises EReadError for data that does not have its form.
[[noreturn]] void DamagedData();

struct TStreamValue;
// The bytes of a binary stream value; raises EReadError for any other value.
std::span<const uint8_t> BinaryData(const TStreamValue& value);
// A binary stream value of Bytes.
TStreamValue BinaryStreamValue(std::string bytes);

}  // namespace kf
