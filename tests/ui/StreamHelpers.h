#pragma once
// Binary component streams for tests, written from their text form.
#include <span>
#include <string>

#include "ui/FormText.h"

namespace kf::test {

inline std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

inline std::string Binary(std::wstring_view text) { return ObjectTextToBinary(text); }

}  // namespace kf::test
