#include "ui/DataCursor.h"

#include <cstring>

#include "engine/Text.h"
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

}  // namespace kf
