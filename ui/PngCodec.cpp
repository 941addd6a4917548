#include "ui/PngCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "ui/Bitmap.h"
#include "ui/Graphic.h"

namespace kf {

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

[[noreturn]] void Invalid(const std::wstring& why) { throw EInvalidGraphic(L"PNG image is not valid: " + why); }

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int Channels(uint8_t colorType) {
    switch (colorType) {
    case pctGrey:
    case pctPalette: return 1;
    case pctGreyAlpha: return 2;
    case pctRgb: return 3;
    case pctRgbAlpha: return 4;
    default: Invalid(L"colour type");
    }
}

bool DepthAllowed(uint8_t colorType, uint8_t depth) {
    switch (colorType) {
    case pctGrey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case pctPalette: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return depth == 8 || depth == 16;
    }
}

struct Pass {
    uint32_t X0, Y0, DX, DY;
};
constexpr Pass Adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr Pass WholeImage[] = {{0, 0, 1, 1}};

uint32_t PassSize(uint32_t size, uint32_t start, uint32_t step) { return size > start ? (size - start + step - 1) / step : 0; }

struct Chunks {
    std::vector<uint8_t> Header, Palette, Transparency, Data;
};

Chunks ReadChunks(std::span<const uint8_t> file) {
    if (file.size() < 8 || std::memcmp(file.data(), Signature, 8) != 0) Invalid(L"signature");
    Chunks chunks;
    for (size_t pos = 8, index = 0;; ++index) {
        if (file.size() - pos < 12) Invalid(L"truncated");
        uint32_t length = BigEndian32(&file[pos]);
        if (length > file.size() - pos - 12) Invalid(L"chunk length");
        const uint8_t* type = &file[pos + 4];
        if (crc32(crc32(0, nullptr, 0), type, length + 4) != BigEndian32(type + 4 + length)) Invalid(L"CRC");
        std::vector<uint8_t> body(type + 4, type + 4 + length);
        std::string name(reinterpret_cast<const char*>(type), 4);
        pos += 12 + length;
        if ((index == 0) != (name == "IHDR")) Invalid(L"header");
        if (name == "IHDR") chunks.Header = std::move(body);
        else if (name == "PLTE") chunks.Palette = std::move(body);
        else if (name == "tRNS") chunks.Transparency = std::move(body);
        else if (name == "IDAT") chunks.Data.insert(chunks.Data.end(), body.begin(), body.end());
        else if (name == "IEND") return chunks;
        else if (!(type[0] & 0x20)) Invalid(L"unknown critical chunk");
    }
}

void ReadHeader(const std::vector<uint8_t>& h, TPngData& image) {
    if (h.size() != 13) Invalid(L"header");
    image.Width = BigEndian32(&h[0]);
    image.Height = BigEndian32(&h[4]);
    image.FileBitDepth = h[8];
    image.ColorType = static_cast<TPngColorType>(h[9]);
    image.Interlaced = h[12] == 1;
    Channels(h[9]);
    if (!DepthAllowed(h[9], h[8]) || h[10] != 0 || h[11] != 0 || h[12] > 1) Invalid(L"header");
    if (image.Width == 0 || image.Height == 0) Invalid(L"size");
    CheckPictureSize(L"PNG", image.Width, image.Height);
}

void ReadPalette(const Chunks& chunks, TPngData& image) {
    const auto& p = chunks.Palette;
    if (image.ColorType == pctPalette && (p.empty() || p.size() % 3 || p.size() > 768)) Invalid(L"palette");
    for (size_t i = 0; image.ColorType == pctPalette && i < p.size(); i += 3)
        image.Palette.push_back({p[i], p[i + 1], p[i + 2]});
    const auto& t = chunks.Transparency;
    if (t.empty()) return;
    if (image.ColorType == pctPalette) {
        if (t.size() > image.Palette.size()) Invalid(L"transparency");
        image.PaletteAlpha.assign(t.begin(), t.end());
        image.PaletteAlpha.resize(image.Palette.size(), 255);
    } else if (image.ColorType == pctGrey && t.size() == 2) {
        uint8_t grey = image.FileBitDepth == 16 ? t[0] : static_cast<uint8_t>(t[1] * 255 / ((1 << image.FileBitDepth) - 1));
        image.HasTransparentColor = true;
        image.TransparentColor = {grey, grey, grey};
    } else if (image.ColorType == pctRgb && t.size() == 6) {
        bool wide = image.FileBitDepth == 16;
        image.HasTransparentColor = true;
        image.TransparentColor = {t[wide ? 0 : 1], t[wide ? 2 : 3], t[wide ? 4 : 5]};
    } else {
        Invalid(L"transparency");
    }
}

uint8_t Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

void Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t length, size_t bpp) {
    for (size_t i = 0; i < length; ++i) {
        int a = i >= bpp ? row[i - bpp] : 0, b = prior ? prior[i] : 0, c = prior && i >= bpp ? prior[i - bpp] : 0;
        switch (filter) {
        case 0: break;
        case 1: row[i] = static_cast<uint8_t>(row[i] + a); break;
        case 2: row[i] = static_cast<uint8_t>(row[i] + b); break;
        case 3: row[i] = static_cast<uint8_t>(row[i] + (a + b) / 2); break;
        case 4: row[i] = static_cast<uint8_t>(row[i] + Paeth(a, b, c)); break;
        default: Invalid(L"filter type");
        }
    }
}

// Sample N of a row at the file's depth, as 8 bits (indexes unscaled).
uint8_t Sample(const uint8_t* row, size_t n, uint8_t depth, bool scale) {
    if (depth == 8) return row[n];
    if (depth == 16) return row[n * 2];
    size_t bit = n * depth;
    int value = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
    return static_cast<uint8_t>(scale ? value * 255 / ((1 << depth) - 1) : value);
}

void StorePixel(TPngData& image, const uint8_t* row, uint32_t x, size_t pixel) {
    int channels = Channels(image.ColorType);
    bool scale = image.ColorType != pctPalette;
    uint8_t s[4];
    for (int c = 0; c < channels; ++c) s[c] = Sample(row, x * channels + c, image.FileBitDepth, scale);
    if (image.ColorType == pctPalette && s[0] >= image.Palette.size()) Invalid(L"palette index");
    if (image.BytesPerPixel() == 3) {
        uint8_t* p = &image.Pixels[pixel * 3];
        p[0] = s[2], p[1] = s[1], p[2] = s[0];
    } else {
        image.Pixels[pixel] = s[0];
    }
    if (image.HasAlpha()) image.Alpha[pixel] = s[channels - 1];
}

// Grows the output only as far as the data really inflates, so that a small
// hostile file cannot make a large allocation.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& data, uint64_t expected) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) Invalid(L"image data");
    std::vector<uint8_t> raw;
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK && raw.size() < expected) {
        size_t done = raw.size();
        raw.resize(static_cast<size_t>(std::min<uint64_t>(expected, done + (1u << 20))));
        z.next_out = raw.data() + done;
        z.avail_out = static_cast<uInt>(raw.size() - done);
        rc = inflate(&z, Z_NO_FLUSH);
        raw.resize(raw.size() - z.avail_out);
    }
    inflateEnd(&z);
    if ((rc != Z_OK && rc != Z_STREAM_END) || raw.size() != expected) Invalid(L"image data");
    return raw;
}

void ReadPixels(const std::vector<uint8_t>& data, TPngData& image) {
    uint64_t bitsPerPixel = static_cast<uint64_t>(Channels(image.ColorType)) * image.FileBitDepth;
    size_t bpp = static_cast<size_t>(std::max<uint64_t>(1, bitsPerPixel / 8));
    std::span<const Pass> passes = image.Interlaced ? std::span<const Pass>(Adam7) : std::span<const Pass>(WholeImage);
    uint64_t expected = 0;
    for (const Pass& p : passes) {
        uint64_t w = PassSize(image.Width, p.X0, p.DX), h = PassSize(image.Height, p.Y0, p.DY);
        if (w && h) expected += h * (1 + (w * bitsPerPixel + 7) / 8);
    }
    std::vector<uint8_t> raw = Inflate(data, expected);
    size_t pixels = static_cast<size_t>(image.Width) * image.Height;
    image.Pixels.assign(pixels * image.BytesPerPixel(), 0);
    if (image.HasAlpha()) image.Alpha.assign(pixels, 255);
    uint8_t* pos = raw.data();
    for (const Pass& p : passes) {
        uint32_t w = PassSize(image.Width, p.X0, p.DX), h = PassSize(image.Height, p.Y0, p.DY);
        if (!w || !h) continue;
        size_t rowBytes = static_cast<size_t>((w * bitsPerPixel + 7) / 8);
        for (uint32_t y = 0; y < h; ++y, pos += rowBytes + 1) {
            Unfilter(pos[0], pos + 1, y ? pos - rowBytes : nullptr, rowBytes, bpp);
            for (uint32_t x = 0; x < w; ++x)
                StorePixel(image, pos + 1, x, static_cast<size_t>(p.Y0 + y * p.DY) * image.Width + p.X0 + x * p.DX);
        }
    }
}

void PutBigEndian32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void WriteChunk(std::string& out, const char* type, const std::string& body) {
    PutBigEndian32(out, static_cast<uint32_t>(body.size()));
    std::string typed = type + body;
    out += typed;
    PutBigEndian32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                    static_cast<uInt>(typed.size()))));
}

std::string RawRows(const TPngData& image) {
    std::string raw;
    int bpp = image.BytesPerPixel();
    for (uint32_t y = 0; y < image.Height; ++y) {
        raw.push_back(0);
        for (uint32_t x = 0; x < image.Width; ++x) {
            size_t i = static_cast<size_t>(y) * image.Width + x;
            const uint8_t* p = &image.Pixels[i * bpp];
            if (bpp == 3) raw += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
            else raw.push_back(static_cast<char>(p[0]));
            if (image.HasAlpha()) raw.push_back(static_cast<char>(image.Alpha[i]));
        }
    }
    return raw;
}

std::string TransparencyChunk(const TPngData& image) {
    if (image.ColorType == pctPalette) return std::string(image.PaletteAlpha.begin(), image.PaletteAlpha.end());
    if (!image.HasTransparentColor) return {};
    const TPngRgb& c = image.TransparentColor;
    if (image.ColorType == pctGrey) return {'\0', static_cast<char>(c.Red)};
    if (image.ColorType == pctRgb)
        return {'\0', static_cast<char>(c.Red), '\0', static_cast<char>(c.Green), '\0', static_cast<char>(c.Blue)};
    return {};
}

}  // namespace

TPngData DecodePng(std::span<const uint8_t> file) {
    Chunks chunks = ReadChunks(file);
    TPngData image;
    ReadHeader(chunks.Header, image);
    ReadPalette(chunks, image);
    if (chunks.Data.empty()) Invalid(L"no image data");
    ReadPixels(chunks.Data, image);
    return image;
}

std::string EncodePng(const TPngData& image) {
    std::string out(reinterpret_cast<const char*>(Signature), 8);
    std::string header;
    PutBigEndian32(header, image.Width);
    PutBigEndian32(header, image.Height);
    header += {8, static_cast<char>(image.ColorType), 0, 0, 0};
    WriteChunk(out, "IHDR", header);
    if (image.ColorType == pctPalette) {
        std::string palette;
        for (const TPngRgb& c : image.Palette)
            palette += {static_cast<char>(c.Red), static_cast<char>(c.Green), static_cast<char>(c.Blue)};
        WriteChunk(out, "PLTE", palette);
    }
    if (std::string t = TransparencyChunk(image); !t.empty()) WriteChunk(out, "tRNS", t);
    std::string raw = RawRows(image);
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw EInvalidGraphic(L"PNG image could not be compressed");
    packed.resize(size);
    WriteChunk(out, "IDAT", packed);
    WriteChunk(out, "IEND", "");
    return out;
}

}  // namespace kf
