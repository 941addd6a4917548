#include "html/HtmlBuffer.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/core/Text.h"
#include "html/HtmlUnicode.h"

namespace kf {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Sorted by name (lower case, ordinal), as the substring scan of
// FindCharsetInfo depends on the order: "8859-15" must come after "8859-1".
constexpr TBuffCharSetCodePageInfo kCharsetNames[] = {
    {L"1250", 238, 1250},      {L"1251", 204, 1251},     {L"1252", 0, 1252},       {L"1253", 161, 1253},
    {L"1254", 162, 1254},      {L"1255", 177, 1255},     {L"1256", 178, 1256},     {L"1257", 186, 1257},
    {L"1258", 163, 1258},      {L"5601", 129, 949},      {L"866", 204, 1251},      {L"874", 222, 874},
    {L"8859-1", 0, 1252},      {L"8859-15", 0, 1252},    {L"8859-2", 31, 28592},   {L"8859-3", 162, 1254},
    {L"8859-4", 186, 1257},    {L"8859-5", 204, 1251},   {L"8859-7", 161, 1253},   {L"8859-9", 162, 1254},
    {L"932", 128, 932},        {L"936", 134, 936},       {L"949", 129, 949},       {L"950", 136, 950},
    {L"ansi", 0, 1252},        {L"arabic", 178, 1256},   {L"big5", 136, 950},      {L"default", 1, 0},
    {L"easteurope", 238, 1250}, {L"euc-jp", 30, 932},    {L"euc-kr", 129, 949},    {L"gb2312", 134, 936},
    {L"greek", 161, 1253},     {L"hangeul", 129, 949},   {L"hebrew", 177, 1255},   {L"johab", 130, 1361},
    {L"koi", 204, 1251},       {L"oem", 255, 1},         {L"russian", 204, 1251},  {L"shift_jis", 128, 932},
    {L"shiftjis", 128, 932},   {L"symbol", 2, 0},        {L"thai", 222, 874},      {L"tis-620", 222, 874},
    {L"turkish", 162, 1254},   {L"utf-16be", 1, -4},     {L"utf-16le", 1, -3},     {L"utf-8", 1, 65001},
    {L"vietnamese", 163, 1258}, {L"x-sjis", 128, 932},
};
static_assert(std::ranges::is_sorted(kCharsetNames, {}, &TBuffCharSetCodePageInfo::Name));

struct CharsetCodePage {
    int Charset;
    int CodePage;
};
// Searched in this order in both directions: code page 0 maps back to 1.
constexpr CharsetCodePage kCharsetCodePages[] = {
    {0, 1252},  {1, 0},     {2, 0},     {77, 2},    {128, 932}, {129, 949}, {130, 1361},
    {134, 936}, {136, 950}, {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251}, {222, 874}, {238, 1250}, {255, 1},   {31, 28592},
};

bool IsLeadByte(int codePage, uint8_t b) {
    switch (codePage) {
        case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949: return b >= 0x81 && b <= 0xFE;
        case 950: return b >= 0xA1 && b <= 0xF9;
        default: return false;
    }
}

// Where the data holds ISO-2022-JP: a two-byte shift followed later by a
// shift back, before the first zero byte.
bool LooksLikeIso2022Jp(std::string_view data) {
    data = data.substr(0, data.find('\0'));
    size_t a = data.find("\x1B$@"), b = data.find("\x1B$B");
    size_t shift = a == std::string_view::npos ? b : b == std::string_view::npos ? a : std::max(a, b);
    if (shift == std::string_view::npos) return false;
    return data.find("\x1B(J", shift) != std::string_view::npos || data.find("\x1B(B", shift) != std::string_view::npos;
}

}  // namespace

const TBuffCharSetCodePageInfo* FindCharsetInfo(std::wstring_view name) {
    std::wstring lower = LowerCase(name);
    auto exact = std::ranges::lower_bound(kCharsetNames, lower, {}, &TBuffCharSetCodePageInfo::Name);
    if (exact != std::end(kCharsetNames) && exact->Name == lower) return exact;
    for (auto it = std::rbegin(kCharsetNames); it != std::rend(kCharsetNames); ++it)
        if (lower.find(it->Name) != std::wstring::npos) return &*it;
    return nullptr;
}

int CodePageFromCharset(int charset) {
    for (const CharsetCodePage& row : kCharsetCodePages)
        if (row.Charset == charset) return row.CodePage;
    throw EConversionError(L"Don't know equivalent code page for char set " + IntToText(charset) + L".");
}

int CharsetFromCodePage(int codePage) {
    for (const CharsetCodePage& row : kCharsetCodePages)
        if (row.CodePage == codePage) return row.Charset;
    throw EConversionError(L"Don't know equivalent char set for code page " + IntToText(codePage) + L".");
}

TBuffer::TBuffer(std::string data, std::wstring name) : data_(std::move(data)), name_(std::move(name)) {
    DetectCodePage();
}

TBuffer::TBuffer(std::wstring_view text, std::wstring name)
    : data_(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)),
      name_(std::move(name)),
      locked_(true),
      charset_(kCharsetUtf16),
      codePage_(kCodePageUtf16LE),
      unitMode_(kCodePageUtf16LE) {}

void TBuffer::DetectCodePage() {
    std::string_view data = data_;
    auto lock = [this](int codePage, int charset, int markLength) {
        codePage_ = unitMode_ = codePage;
        charset_ = charset;
        locked_ = true;
        pos_ = markLength;
    };
    // The mark decides as it does for every text file the engine reads.
    const std::optional<TTextEncoding> marked = MarkedTextEncoding(data);
    const int markLength = marked ? static_cast<int>(ByteOrderMark(*marked).size()) : 0;
    switch (marked.value_or(TTextEncoding::Ansi)) {
        case TTextEncoding::Utf16Le: return lock(kCodePageUtf16LE, kCharsetUtf16, markLength);
        case TTextEncoding::Utf16Be: return lock(kCodePageUtf16BE, kCharsetUtf16, markLength);
        case TTextEncoding::Utf8Bom: return lock(kCodePageUtf8, 1, markLength);
        // Decoded whole into the UTF-16 units the buffer reads.
        case TTextEncoding::Utf32Le:
        case TTextEncoding::Utf32Be: {
            const std::wstring text = DecodeText(data, *marked);
            data_.assign(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
            return lock(kCodePageUtf16LE, kCharsetUtf16, 0);
        }
        case TTextEncoding::Ansi:
        case TTextEncoding::Utf8: break;
    }
    if (LooksLikeIso2022Jp(data)) return lock(kCodePageIso2022Jp, 128, 0);
    charset_ = 1;
    codePage_ = unitMode_ = CodePageFromCharset(1);
}

void TBuffer::SetCodePage(int codePage) {
    if (!locked_) codePage_ = codePage;
}

void TBuffer::SetPosition(int position) {
    pos_ = std::clamp(position, 0, Size());
    pendingLow_ = 0;
}

void TBuffer::RestoreState(const ReadState& state) {
    pos_ = state.Pos;
    jisMode_ = state.JisMode;
    pendingLow_ = state.PendingLow;
}

wchar_t TBuffer::NextChar() {
    if (pendingLow_ != 0) return std::exchange(pendingLow_, 0);
    if (Left() <= 0) return 0;
    return DecodeChar();
}

wchar_t TBuffer::PeekChar() {
    ReadState state = SaveState();
    wchar_t c = NextChar();
    RestoreState(state);
    return c;
}

std::wstring_view TBuffer::NativeUnits() const {
    if (codePage_ != kCodePageUtf16LE || unitMode_ != kCodePageUtf16LE || pendingLow_ != 0) return {};
    const char* at = data_.data() + pos_;
    if (reinterpret_cast<uintptr_t>(at) % alignof(wchar_t) != 0) return {};
    return {reinterpret_cast<const wchar_t*>(at), static_cast<size_t>(Left()) / sizeof(wchar_t)};
}

std::wstring TBuffer::GetString(int from, int to) {
    ReadState state = SaveState();
    std::wstring text;
    SetPosition(from);
    while ((pos_ < to && Left() > 0) || pendingLow_ != 0) text += NextChar();
    RestoreState(state);
    return text;
}

// Called with at least one byte left.
wchar_t TBuffer::DecodeChar() {
    switch (codePage_) {
        case kCodePageUtf16LE:
        case kCodePageUtf16BE: return DecodeUtf16();
        case kCodePageUtf8: return DecodeUtf8();
        case kCodePageIso2022Jp: return DecodeIso2022Jp();
        default: return DecodeMultiByte();
    }
}

// Units are fetched as the data was detected, whatever a META names later:
// byte data named UTF-16 gives each byte as a character. A zero unit is no
// end of the document.
wchar_t TBuffer::DecodeUtf16() {
    if (unitMode_ != kCodePageUtf16LE && unitMode_ != kCodePageUtf16BE) {
        uint8_t b = Byte(0);
        ++pos_;
        return b == 0 ? kReplacement : b;
    }
    if (Left() < 2) {
        ++pos_;
        return kReplacement;
    }
    bool little = unitMode_ == kCodePageUtf16LE;
    wchar_t c = static_cast<wchar_t>(little ? Byte(0) | Byte(1) << 8 : Byte(0) << 8 | Byte(1));
    pos_ += 2;
    return c == 0 ? kReplacement : c;
}

// A malformed sequence (bad continuation, overlong form, encoded surrogate,
// cut off by the end) gives U+FFFD for its lead byte and the continuation
// bytes that were valid; reading goes on at the first byte that was not.
wchar_t TBuffer::DecodeUtf8() {
    uint8_t lead = Byte(0);
    if (lead < 0x80) {
        ++pos_;
        return lead == 0 ? kReplacement : lead;
    }
    int length = Utf8SequenceLength(lead);
    char32_t value = Utf8LeadBits(lead, length);
    int read = 1;
    while (read < length && read < Left() && IsUtf8Continuation(Byte(read))) value = value << 6 | (Byte(read++) & 0x3F);
    pos_ += read;
    if (read != length || !IsWellFormedUtf8(value, length)) return kReplacement;
    std::wstring units;
    AppendCodePoint(units, value);
    if (units.size() == 2) pendingLow_ = units[1];
    return units[0];
}

// Consumes one of the four shift escapes at the read position.
bool TBuffer::ReadJisEscape() {
    if (Left() < 3 || Byte(0) != 0x1B) return false;
    static constexpr struct {
        char Intro, Final;
        uint8_t Mode;
    } kEscapes[] = {{'$', '@', 2}, {'$', 'B', 3}, {'(', 'B', 0}, {'(', 'J', 1}};
    for (const auto& escape : kEscapes)
        if (Byte(1) == static_cast<uint8_t>(escape.Intro) && Byte(2) == static_cast<uint8_t>(escape.Final)) {
            jisMode_ = escape.Mode;
            pos_ += 3;
            return true;
        }
    return false;
}

wchar_t TBuffer::DecodeIso2022Jp() {
    while (ReadJisEscape()) {
        if (Left() <= 0) return 0;
    }
    if (jisMode_ < 2) {
        char b = data_[static_cast<size_t>(pos_++)];
        return b == 0 ? kReplacement : Convert(932, &b, 1);
    }
    if (Left() < 2 || Byte(0) == 0 || Byte(1) == 0) {
        ++pos_;
        return kReplacement;
    }
    // The JIS X 0208 pair as the Shift-JIS pair code page 932 reads.
    int j1 = Byte(0), j2 = Byte(1);
    pos_ += 2;
    char pair[2] = {static_cast<char>((j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0)),
                    static_cast<char>(j1 % 2 == 1 ? j2 + 0x1F + (j2 >= 0x60 ? 1 : 0) : j2 + 0x7E)};
    return Convert(932, pair, 2);
}

wchar_t TBuffer::DecodeMultiByte() {
    int count = IsLeadByte(codePage_, Byte(0)) && Left() >= 2 ? 2 : 1;
    const char* bytes = data_.data() + pos_;
    pos_ += count;
    if (count == 1 && bytes[0] == 0) return kReplacement;
    return Convert(codePage_, bytes, count);
}

wchar_t TBuffer::Convert(int codePage, const char* bytes, int count) const {
    wchar_t c = 0;
    if (MultiByteToWideChar(static_cast<UINT>(codePage), 0, bytes, count, &c, 1) != 1 || c == 0) return kReplacement;
    return c;
}

}  // namespace kf
