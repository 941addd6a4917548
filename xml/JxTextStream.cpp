#include "xml/JxTextStream.h"

#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/core/XmlCharacters.h"
#include "xml/XmlDom.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace kf::xml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Whether a code page can carry a character, by code page and character:
// asked once of the system for each.
struct TEncodableCache {
    std::mutex Lock;
    std::unordered_map<uint64_t, bool> Known;
};

bool IsSurrogate(char32_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

void AppendUnit(std::string& out, uint32_t value, int size, bool bigEndian) {
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * (bigEndian ? size - 1 - i : i))) & 0xFF);
}

// The code point at Text[I], advancing I past it; a lone surrogate is
// U+FFFD.
char32_t NextCodePoint(std::wstring_view text, size_t& i) {
    size_t units;
    const char32_t ch = CodePointAt(text, i, units);
    i += units;
    return IsSurrogate(ch) ? kReplacement : ch;
}

std::wstring ToUtf16(char32_t ch) {
    if (ch < 0x10000) return std::wstring(1, static_cast<wchar_t>(ch));
    ch -= 0x10000;
    return {static_cast<wchar_t>(0xD800 + (ch >> 10)), static_cast<wchar_t>(0xDC00 + (ch & 0x3FF))};
}

}  // namespace

bool IsUnicodeCodePage(unsigned codePage) {
    return codePage == kCodePageUtf8 || codePage == kCodePageUtf16 || codePage == kCodePageUtf32;
}

TJxTextDecoder::TJxTextDecoder(std::string_view bytes, unsigned codePage) : bytes_(bytes), codePage_(0) {
    DetectByteOrderMark();
    if (!markFound_) setCodePage(codePage);
}

void TJxTextDecoder::DetectByteOrderMark() {
    struct TMark {
        std::string_view Bytes;
        unsigned CodePage;
        bool Reversed;
        size_t Skip;
    };
    // Marks first, then the first character "<" of a file in a wide
    // encoding without one.
    static const TMark kMarks[] = {
        {std::string_view("\xFF\xFE\0\0", 4), kCodePageUtf32, false, 4},
        {std::string_view("\0\0\xFE\xFF", 4), kCodePageUtf32, true, 4},
        {"\xFF\xFE", kCodePageUtf16, false, 2},
        {"\xFE\xFF", kCodePageUtf16, true, 2},
        {"\xEF\xBB\xBF", kCodePageUtf8, false, 3},
        {std::string_view("<\0\0\0", 4), kCodePageUtf32, false, 0},
        {std::string_view("\0\0\0<", 4), kCodePageUtf32, true, 0},
        {std::string_view("<\0", 2), kCodePageUtf16, false, 0},
        {std::string_view("\0<", 2), kCodePageUtf16, true, 0},
    };
    for (const TMark& mark : kMarks) {
        if (!StartsWith(bytes_, mark.Bytes)) continue;
        codePage_ = mark.CodePage;
        reversed_ = mark.Reversed;
        at_ = mark.Skip;
        markFound_ = true;
        markSize_ = mark.Skip;
        return;
    }
}

void TJxTextDecoder::setCodePage(unsigned codePage) {
    if (codePage == codePage_) return;
    at_ = position();
    // The former code page was checked on the whole rest of the input, but
    // what follows is read in the new one: a mark past this point is not
    // the file's.
    if (invalidAt_ && *invalidAt_ >= at_) invalidAt_.reset();
    // What was read so far was read in the former code page, and a save
    // writes it in the new one: a byte outside ASCII there would change.
    for (size_t i = 0; i < at_ && !invalidAt_; ++i)
        if (static_cast<unsigned char>(bytes_[i]) >= 0x80) invalidAt_ = i;
    codePage_ = codePage;
    reversed_ = false;
    decoded_.clear();
    decodedAt_ = 0;
    if (!DecodedHere(codePage)) {
        decodedFrom_ = at_;
        decoded_ = DecodeCodePage(codePage, bytes_.substr(at_));
        // A system without the code page converts nothing: refuse the input
        // rather than read it as ending here.
        if (decoded_.empty() && at_ < bytes_.size()) throw EXMLException(kErrorCodePage, std::to_wstring(codePage));
        NoteFirstChangedByte();
    }
}

// The system turns an invalid sequence of a code page into some character
// without a word (Shift_JIS 81 20 into U+30FB, written back as 81 45), so
// the decoded text must encode back to the bytes it came from. The
// stateful ISO-2022 code pages are left out: the system may switch their
// character sets with other escapes than a file's, valid or not.
void TJxTextDecoder::NoteFirstChangedByte() {
    if (invalidAt_ || (codePage_ >= 50220 && codePage_ <= 50229)) return;
    const std::string_view read = bytes_.substr(decodedFrom_);
    const std::string again = EncodeCodePage(codePage_, decoded_);
    if (again == read) return;
    const auto differ = std::mismatch(read.begin(), read.end(), again.begin(), again.end());
    invalidAt_ = decodedFrom_ + static_cast<size_t>(differ.first - read.begin());
}

size_t TJxTextDecoder::positionOf(size_t mark) const {
    if (DecodedHere(codePage_)) return mark;
    return decodedFrom_ + EncodeCodePage(codePage_, std::wstring_view(decoded_).substr(0, mark)).size();
}

char32_t TJxTextDecoder::Invalid(size_t from) {
    if (!invalidAt_) invalidAt_ = from;
    return kReplacement;
}

char32_t TJxTextDecoder::DecodeUtf8() {
    const size_t from = at_;
    const unsigned char lead = static_cast<unsigned char>(bytes_[at_++]);
    if (lead < 0x80) return lead;
    int more;
    char32_t ch, least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, ch = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, ch = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, ch = lead & 0x07, least = 0x10000;
    } else {
        return Invalid(from);
    }
    for (; more > 0; --more) {
        if (at_ >= bytes_.size() || (static_cast<unsigned char>(bytes_[at_]) & 0xC0) != 0x80) return Invalid(from);
        ch = (ch << 6) | (static_cast<unsigned char>(bytes_[at_++]) & 0x3F);
    }
    return ch < least || ch > 0x10FFFF || IsSurrogate(ch) ? Invalid(from) : ch;
}

char32_t TJxTextDecoder::DecodeUnit(size_t size) {
    if (bytes_.size() - at_ < size) {
        const size_t from = std::exchange(at_, bytes_.size());
        return Invalid(from);
    }
    char32_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        const char32_t byte = static_cast<unsigned char>(bytes_[at_ + i]);
        value |= byte << (8 * (reversed_ ? size - 1 - i : i));
    }
    at_ += size;
    return value;
}

bool TJxTextDecoder::next(wchar_t& ch) {
    if (pendingLow_) {
        ch = pendingLow_;
        pendingLow_ = 0;
        return true;
    }
    if (!DecodedHere(codePage_)) {
        if (decodedAt_ >= decoded_.size()) return false;
        ch = decoded_[decodedAt_++];
        return true;
    }
    if (at_ >= bytes_.size()) return false;
    char32_t code;
    if (codePage_ == kCodePageUtf8) {
        code = DecodeUtf8();
    } else if (codePage_ == kCodePageAscii) {
        code = static_cast<unsigned char>(bytes_[at_++]);
        if (code >= 0x80) code = Invalid(at_ - 1);
    } else if (codePage_ == kCodePageUtf16) {
        code = DecodeUnit(2);  // surrogate pairs pass as the two units they are
    } else {
        code = DecodeUnit(4);
        if (code > 0x10FFFF || IsSurrogate(code)) code = Invalid(at_ - 4);
    }
    if (code < 0x10000) {
        ch = static_cast<wchar_t>(code);
        return true;
    }
    code -= 0x10000;
    ch = static_cast<wchar_t>(0xD800 + (code >> 10));
    pendingLow_ = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    return true;
}

bool IsWellFormedUtf8(std::string_view bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[at++]);
        if (lead < 0x80) continue;
        // The second byte's range rules out overlong forms, surrogates and
        // code points past U+10FFFF; the rest are plain continuation bytes.
        unsigned char low = 0x80, high = 0xBF;
        size_t more = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (bytes.size() - at < more) return false;
        for (size_t i = 0; i < more; ++i, low = 0x80, high = 0xBF) {
            const unsigned char next = static_cast<unsigned char>(bytes[at++]);
            if (next < low || next > high) return false;
        }
    }
    return true;
}

std::string EncodeXmlText(unsigned codePage, std::wstring_view text, std::optional<TUnicodeForm> form) {
    const TUnicodeForm laid = form.value_or(TUnicodeForm{false, codePage != kCodePageUtf8});
    std::string out;
    if (codePage == kCodePageUtf8 || codePage == kCodePageAscii) {  // the writer lets only ASCII through to the latter
        if (codePage == kCodePageUtf8 && laid.Mark) out = "\xEF\xBB\xBF";
        for (size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
    } else if (codePage == kCodePageUtf16) {
        if (laid.Mark) AppendUnit(out, 0xFEFF, 2, laid.BigEndian);
        for (wchar_t unit : text) AppendUnit(out, unit, 2, laid.BigEndian);
    } else if (codePage == kCodePageUtf32) {
        if (laid.Mark) AppendUnit(out, 0xFEFF, 4, laid.BigEndian);
        for (size_t i = 0; i < text.size();) AppendUnit(out, NextCodePoint(text, i), 4, laid.BigEndian);
    } else {
        out = EncodeCodePage(codePage, text);
        if (out.empty() && !text.empty())
            throw EEngineError(L"The text cannot be converted to code page " + std::to_wstring(codePage) + L".");
    }
    return out;
}

bool CanEncode(unsigned codePage, char32_t ch) {
    if (ch < 0x80 || IsUnicodeCodePage(codePage)) return true;
    if (codePage == kCodePageAscii) return false;
    // Threads may still write XML while the process's statics are destroyed.
    static TEncodableCache& cache = *new TEncodableCache;
    const uint64_t key = (static_cast<uint64_t>(codePage) << 32) | ch;
    {
        std::lock_guard hold(cache.Lock);
        if (auto at = cache.Known.find(key); at != cache.Known.end()) return at->second;
    }
    const std::wstring units = ToUtf16(ch);
    const std::string bytes = EncodeCodePage(codePage, units);
    const bool ok = !bytes.empty() && DecodeCodePage(codePage, bytes) == units;
    std::lock_guard hold(cache.Lock);
    cache.Known.emplace(key, ok);
    return ok;
}

}  // namespace kf::xml
