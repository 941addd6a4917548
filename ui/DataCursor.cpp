#include "ui/DataCursor.h"

#include <cstring>

#include "engine/core/Text.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

void DamagedData() { throw EReadError(InvalidStreamFormat); }

std::span<const uint8_t> BinaryData(const TStreamValue& value) {
    if (value.Type != TValueType::Binary) DamagedData();
    return {reinterpret_cast<const uint8_t*>(value.Bytes.data()), value.Bytes.size()};
}

std::span<const uint8_t> TDataCursor::Bytes(size_t count) {
    if (count > Remaining()) DamagedData();
    std::span<const uint8_t> bytes = data_.subspan(pos_, count);
    pos_ += count;
    return bytes;
}

int32_t TDataCursor::Int32() {
    int32_t value;
    std::memcpy(&value, Bytes(4).data(), 4);
    return value;
}

uint8_t TDataCursor::Byte() { return Bytes(1)[0]; }

std::wstring TDataCursor::Text(size_t length, bool wide) {
    std::span<const uint8_t> bytes = Bytes(wide ? length * 2 : length);
    if (!wide) return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), length));
    std::wstring text(length, L'\0');
    std::memcpy(text.data(), bytes.data(), length * 2);
    return text;
}

TStreamValue BinaryStreamValue(std::string bytes) {
    TStreamValue v;
    v.Type = TValueType::Binary;
    v.Bytes = std::move(bytes);
    return v;
}

void TDataWriter::Int32(int32_t value) { data_.append(reinterpret_cast<const char*>(&value), 4); }

void TDataWriter::PatchInt32(size_t offset, int32_t value) { std::memcpy(data_.data() + offset, &value, 4); }

void TDataWriter::ShortText(std::wstring_view text) {
    text = text.substr(0, 255);
    data_.push_back(static_cast<char>(text.size()));
    data_.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

}  // namespace kf
