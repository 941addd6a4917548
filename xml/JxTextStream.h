#pragma once
// Conversion between the bytes of an XML file and UTF-16 text: UTF-8,
// UTF-16 and UTF-32 in either byte order, and the code pages of the
// encoding table (stateful multi-byte ones such as 50220 included).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kf::xml {

inline constexpr unsigned kCodePageUtf16 = 1200;
inline constexpr unsigned kCodePageUtf32 = 12000;
inline constexpr unsigned kCodePageUtf8 = 65001;
// US-ASCII: what a file whose declaration names an encoding this reader
// does not know is read and written in, since any byte outside ASCII could
// mean anything there.
inline constexpr unsigned kCodePageAscii = 20127;

bool IsUnicodeCodePage(unsigned codePage);

// How the bytes of a Unicode text are laid out: their byte order, and
// whether a byte-order mark leads them.
struct TUnicodeForm {
    bool BigEndian = false;
    bool Mark = false;
};

// Reads UTF-16 code units from bytes, one at a time. A byte-order mark at
// the start picks the encoding (and is skipped); without one the given code
// page applies. The code page can change between two characters. Invalid
// sequences of UTF-8, UTF-16 and UTF-32 (and bytes outside ASCII in
// US-ASCII) read as U+FFFD, and the first one's place is noted; so is the
// first byte of another code page that does not read back as itself (the
// system reads it as some character, but that character would not write
// it back). Characters above U+FFFF read as surrogate pairs.
class TJxTextDecoder {
public:
    TJxTextDecoder(std::string_view bytes, unsigned codePage);
    unsigned codePage() const { return codePage_; }
    // Raises EXMLException when the system cannot convert the rest of the
    // bytes from the code page.
    void setCodePage(unsigned codePage);
    bool next(wchar_t& ch);
    // Whether a byte-order mark (or the first bytes of a wide encoding) fixed
    // the encoding at the start.
    bool markFound() const { return markFound_; }
    // The byte order and mark the first bytes showed.
    TUnicodeForm markedForm() const { return {reversed_, markSize_ > 0}; }
    // Where the first invalid sequence read so far starts (bytes), if any.
    std::optional<size_t> invalidAt() const { return invalidAt_; }
    // Bytes consumed so far.
    size_t position() const { return positionOf(mark()); }
    // Where reading stands, noted in constant time; positionOf turns a
    // mark of the current code page into bytes consumed (in time linear in
    // the text read, for a code page the system converts).
    size_t mark() const { return DecodedHere(codePage_) ? at_ : decodedAt_; }
    size_t positionOf(size_t mark) const;

private:
    // The code pages decoded a character at a time here; the system
    // decodes the others.
    static bool DecodedHere(unsigned codePage) { return IsUnicodeCodePage(codePage) || codePage == kCodePageAscii; }
    void DetectByteOrderMark();
    void NoteFirstChangedByte();
    char32_t DecodeUtf8();
    char32_t DecodeUnit(size_t size);
    char32_t Invalid(size_t from);

    std::string_view bytes_;
    size_t at_ = 0;
    unsigned codePage_;
    bool reversed_ = false;
    bool markFound_ = false;
    size_t markSize_ = 0;
    std::optional<size_t> invalidAt_;
    wchar_t pendingLow_ = 0;  // the second half of a surrogate pair
    // A code page other than the Unicode ones is decoded whole from where it
    // starts, as its multi-byte and stateful forms need.
    std::wstring decoded_;
    size_t decodedAt_ = 0;
    size_t decodedFrom_ = 0;  // the byte where decoded_ begins
};

// Whether the bytes are well-formed UTF-8 (no overlong form, surrogate or
// code point above U+10FFFF), checked without converting them.
bool IsWellFormedUtf8(std::string_view bytes);

// The text in the code page, other code pages through the system; a
// Unicode one laid out in the form given, by default UTF-8 without a mark,
// UTF-16 and UTF-32 little endian behind their marks.
std::string EncodeXmlText(unsigned codePage, std::wstring_view text, std::optional<TUnicodeForm> form = {});
// Whether the code page holds the character (a code point).
bool CanEncode(unsigned codePage, char32_t ch);

}  // namespace kf::xml
