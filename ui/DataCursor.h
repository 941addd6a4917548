#pragma once
// Reads the stream data of a defined property (tree nodes, list-view
// items): 32-bit integers, bytes and texts of a given length, 8-bit (the
// system code page) or UTF-16. Reading past the end raises EReadError.
#include <cstdint>
#include <span>
#include <string>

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

// Raises EReadError for data that does not have its form.
[[noreturn]] void DamagedData();

struct TStreamValue;
// The bytes of a binary stream value; raises EReadError for any other value.
std::span<const uint8_t> BinaryData(const TStreamValue& value);

}  // namespace kf
