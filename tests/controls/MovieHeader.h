#pragma once
// The first 25 bytes of an uncompressed movie file whose frame is Width by
// Height pixels: its rectangle with 15 bits to a field, in twips.
#include <string>

namespace kf::test {

inline std::string MovieHeader(int width, int height) {
    std::string bits = "01111";
    for (int value : {0, width * 20, 0, height * 20})
        for (int bit = 14; bit >= 0; --bit) bits += (value >> bit) & 1 ? '1' : '0';
    std::string bytes = "FWS\x0A" + std::string(4, '\0');
    bits.resize(17 * 8, '0');
    for (size_t i = 0; i < bits.size(); i += 8) bytes += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
    return bytes;
}

}  // namespace kf::test
