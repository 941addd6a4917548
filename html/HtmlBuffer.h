#pragma once
// A document's raw bytes handed out as UTF-16 characters, decoded in the
// document's character set as they are read; and the tables that map
// character-set names and Windows charsets to code pages.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/EngineError.h"

namespace kf {

// Code pages of the buffer: Windows code pages, and pseudo code pages for the
// encodings that MultiByteToWideChar does not read one character at a time.
inline constexpr int kCodePageUtf16LE = -3;
inline constexpr int kCodePageUtf16BE = -4;
inline constexpr int kCodePageIso2022Jp = -5;
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kCharsetUtf16 = 65535;

class EConversionError : public EEngineError {
public:
    using EEngineError::EEngineError;
};

struct TBuffCharSetCodePageInfo {
    std::wstring_view Name;
    int Charset;
    int CodePage;
};

// The charset named Name as META and FONT CHARSET give it: an exact name
// first (case ignored), else the last table name, in sorted order, that
// occurs inside it ("windows-1251" finds "1251"); null when none does.
const TBuffCharSetCodePageInfo* FindCharsetInfo(std::wstring_view name);
// Raise EConversionError for a value outside the table.
int CodePageFromCharset(int charset);
int CharsetFromCodePage(int codePage);

class TBuffer {
public:
    // Raw bytes; the code page comes from a byte-order mark or ISO-2022-JP
    // escapes, else it is the system's ANSI code page until SetCodePage.
    TBuffer(std::string data, std::wstring name);
    // Text already decoded: read back as UTF-16, its code page locked.
    TBuffer(std::wstring_view text, std::wstring name);

    // The next character; 0 only at the end of the data. A byte sequence that
    // does not decode gives U+FFFD, a character above U+FFFF a surrogate pair.
    wchar_t NextChar();
    wchar_t PeekChar();
    // When the data is UTF-16 in the machine's order, the units from the read
    // position up to the first that Stop takes (or a zero unit, or the end),
    // read in one go past them; each unit is 2 bytes of position. Empty when
    // the data is in another form: it is read a character at a time.
    template <class Stop>
    std::wstring_view ReadUnitsUntil(Stop stop);
    // The characters that start at raw offsets From up to (not including) To;
    // the read position is left as it was.
    std::wstring GetString(int from, int to);

    int Position() const { return pos_; }
    void SetPosition(int position);
    int Size() const { return static_cast<int>(data_.size()); }
    const std::wstring& Name() const { return name_; }

    int Charset() const { return charset_; }
    int CodePage() const { return codePage_; }
    bool Locked() const { return locked_; }
    void SetCharset(int charset) { charset_ = charset; }
    // Ignored once the data fixed the code page.
    void SetCodePage(int codePage);

private:
    // The data as UTF-16 units from the read position on; empty when it is in another form.
    std::wstring_view NativeUnits() const;

    struct ReadState {
        int Pos;
        uint8_t JisMode;
        wchar_t PendingLow;
    };
    ReadState SaveState() const { return {pos_, jisMode_, pendingLow_}; }
    void RestoreState(const ReadState& state);

    void DetectCodePage();
    int Left() const { return Size() - pos_; }
    uint8_t Byte(int offset) const { return static_cast<uint8_t>(data_[static_cast<size_t>(pos_ + offset)]); }
    wchar_t DecodeChar();
    wchar_t DecodeUtf16();
    wchar_t DecodeUtf8();
    wchar_t DecodeIso2022Jp();
    bool ReadJisEscape();
    wchar_t DecodeMultiByte();
    wchar_t Convert(int codePage, const char* bytes, int count) const;

    std::string data_;
    std::wstring name_;
    int pos_ = 0;
    uint8_t jisMode_ = 0;
    wchar_t pendingLow_ = 0;  // second half of a surrogate pair already read
    bool locked_ = false;
    int charset_ = 1;
    int codePage_ = 0;
    int unitMode_ = 0;
};

template <class Stop>
std::wstring_view TBuffer::ReadUnitsUntil(Stop stop) {
    const std::wstring_view units = NativeUnits();
    size_t n = 0;
    while (n < units.size() && units[n] != 0 && !stop(units[n])) ++n;
    pos_ += static_cast<int>(n * sizeof(wchar_t));
    return units.substr(0, n);
}

}  // namespace kf
