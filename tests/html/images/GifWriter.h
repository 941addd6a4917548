#pragma once
// Tiny GIF files made by the tests: a real LZW encoder (with the usual
// clear code when the table fills, or a deferred clear), interlaced row
// order, graphic control and NETSCAPE extensions, and where each block and
// size field sits, for the hostile-input seeds.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kf::test {

struct TGifFrameSpec {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    std::vector<uint8_t> Indexes;  // row by row, in display order
    bool Interlaced = false;
    bool Control = false;  // a graphic control extension
    int Transparent = -1;
    int Disposal = 0;
    int Delay = 0;  // hundredths of a second
    std::vector<uint32_t> LocalTable;  // 0xRRGGBB; empty: the global table
};

struct TGifSpec {
    int Width = 0, Height = 0;
    std::vector<uint32_t> GlobalTable;  // 0xRRGGBB, 2, 4, .. 256 entries
    int LoopCount = -1;  // -1: no NETSCAPE extension
    int CodeSize = 0;    // 0: from the table size
    bool ClearWhenFull = true;
    std::vector<TGifFrameSpec> Frames;
};

struct TGifFile {
    std::string Bytes;
    std::vector<size_t> BlockStarts;  // each extension and image block
    std::vector<size_t> SizeFields;   // 16-bit widths and heights
};

class TBitWriter {
public:
    void Put(int code, int size) {
        bits_ |= static_cast<uint32_t>(code) << count_;
        for (count_ += size; count_ >= 8; count_ -= 8, bits_ >>= 8) bytes_.push_back(char(bits_ & 0xFF));
    }
    std::string Finish() {
        if (count_ > 0) bytes_.push_back(char(bits_ & 0xFF));
        return bytes_;
    }

private:
    std::string bytes_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

inline std::string LzwEncode(const std::vector<uint8_t>& indexes, int minimum, bool clearWhenFull) {
    const int clear = 1 << minimum, end = clear + 1;
    int codeSize = minimum + 1, next = end + 1;
    std::map<std::pair<int, uint8_t>, int> table;
    TBitWriter out;
    // The code size grows after the code that fills the current width.
    auto emit = [&](int code) {
        out.Put(code, codeSize);
        if (next > (1 << codeSize) - 1 && codeSize < 12) ++codeSize;
    };
    emit(clear);
    int prefix = indexes.empty() ? -1 : indexes[0];
    for (size_t i = 1; i < indexes.size(); ++i) {
        auto found = table.find({prefix, indexes[i]});
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < 4096) {
            table[{prefix, indexes[i]}] = next++;
        } else if (clearWhenFull) {
            emit(clear);
            table.clear();
            codeSize = minimum + 1;
            next = end + 1;
        }
        prefix = indexes[i];
    }
    if (prefix >= 0) emit(prefix);
    emit(end);
    return out.Finish();
}

// Rows in the order an interlaced image stores them.
inline std::vector<uint8_t> InterlaceRows(const std::vector<uint8_t>& indexes, int width, int height) {
    std::vector<uint8_t> stored;
    for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < height; y += step)
            stored.insert(stored.end(), indexes.begin() + y * width, indexes.begin() + (y + 1) * width);
    return stored;
}

class TGifBuilder {
public:
    TGifFile Build(const TGifSpec& spec) {
        Text("GIF89a");
        Field(spec.Width);
        Field(spec.Height);
        const int bits = TableBits(spec.GlobalTable);
        Byte(spec.GlobalTable.empty() ? 0 : 0x80 | 0x70 | (bits - 1));
        Byte(0);
        Byte(0);
        Table(spec.GlobalTable, bits);
        if (spec.LoopCount >= 0) Netscape(spec.LoopCount);
        for (const TGifFrameSpec& frame : spec.Frames) Frame(spec, frame);
        Byte(';');
        return std::move(file_);
    }

private:
    static int TableBits(const std::vector<uint32_t>& table) {
        int bits = 1;
        while ((2u << (bits - 1)) < table.size()) ++bits;
        return bits;
    }
    void Byte(int value) { file_.Bytes.push_back(char(value)); }
    void Word(int value) {
        Byte(value & 0xFF);
        Byte(value >> 8 & 0xFF);
    }
    void Field(int value) {
        file_.SizeFields.push_back(file_.Bytes.size());
        Word(value);
    }
    void Text(const std::string& text) { file_.Bytes += text; }
    void Table(const std::vector<uint32_t>& table, int bits) {
        if (table.empty()) return;
        for (size_t i = 0; i < (2u << (bits - 1)); ++i) {
            const uint32_t rgb = i < table.size() ? table[i] : 0;
            Byte(rgb >> 16 & 0xFF);
            Byte(rgb >> 8 & 0xFF);
            Byte(rgb & 0xFF);
        }
    }
    void SubBlocks(const std::string& data) {
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t length = std::min<size_t>(255, data.size() - at);
            Byte(static_cast<int>(length));
            Text(data.substr(at, length));
        }
        Byte(0);
    }
    void Netscape(int loops) {
        file_.BlockStarts.push_back(file_.Bytes.size());
        Text("!\xFF\x0BNETSCAPE2.0");
        Text(std::string("\x03\x01", 2));
        Word(loops);
        Byte(0);
    }
    void Frame(const TGifSpec& spec, const TGifFrameSpec& frame) {
        if (frame.Control) {
            file_.BlockStarts.push_back(file_.Bytes.size());
            Text("!\xF9\x04");
            Byte(frame.Disposal << 2 | (frame.Transparent >= 0 ? 1 : 0));
            Word(frame.Delay);
            Byte(frame.Transparent >= 0 ? frame.Transparent : 0);
            Byte(0);
        }
        file_.BlockStarts.push_back(file_.Bytes.size());
        Byte(',');
        Word(frame.Left);
        Word(frame.Top);
        Field(frame.Width);
        Field(frame.Height);
        const int localBits = TableBits(frame.LocalTable);
        Byte((frame.LocalTable.empty() ? 0 : 0x80 | (localBits - 1)) | (frame.Interlaced ? 0x40 : 0));
        Table(frame.LocalTable, localBits);
        const int tableBits = frame.LocalTable.empty() ? TableBits(spec.GlobalTable) : localBits;
        const int minimum = spec.CodeSize ? spec.CodeSize : std::max(2, tableBits);
        Byte(minimum);
        const auto& rows = frame.Interlaced ? InterlaceRows(frame.Indexes, frame.Width, frame.Height) : frame.Indexes;
        SubBlocks(LzwEncode(rows, minimum, spec.ClearWhenFull));
    }

    TGifFile file_;
};

inline TGifFile MakeGif(const TGifSpec& spec) { return TGifBuilder().Build(spec); }

}  // namespace kf::test
