#pragma once
// Text is UTF-16 (std::wstring), as the engine's strings are. Every
// conversion to and from UTF-8 and code pages goes through this unit.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kf {

// The text of a C string that may be null (then empty), as system calls
// return them.
inline std::wstring TextOrEmpty(const wchar_t* text) { return text ? text : L""; }

// The halves of a UTF-16 surrogate pair.
inline bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
// Strict form for files the engine reads: false when the bytes are not
// well-formed UTF-8 (Wide is then unchanged).
bool TryUtf8ToWide(std::string_view utf8, std::wstring& wide);
// 7-bit ASCII: every character above U+007F becomes "?".
std::string WideToAscii(std::wstring_view wide);
// Text in the system's ANSI code page (plug-in interfaces, old files).
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
// Text in the given code page (0: the system's ANSI code page).
std::wstring DecodeCodePage(unsigned codePage, std::string_view bytes);
std::string EncodeCodePage(unsigned codePage, std::wstring_view text);
// Whether the system converts text of the code page (not every system has
// every code page).
bool SystemConvertsCodePage(unsigned codePage);

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The encoding of a text file that others wrote: its byte-order mark
// decides (UTF-8, UTF-16 or UTF-32 in either byte order; "FF FE 00 00" is
// UTF-32's); without one, bytes that are well-formed UTF-8 are UTF-8, and
// others are text in the system's ANSI code page.
enum class TTextEncoding { Ansi, Utf8, Utf8Bom, Utf16Le, Utf16Be, Utf32Le, Utf32Be };
TTextEncoding DetectTextEncoding(std::string_view bytes);
// The encoding the byte-order mark at the start of the bytes names; nothing
// when they start with none.
std::optional<TTextEncoding> MarkedTextEncoding(std::string_view bytes);
// The byte-order mark of the encoding; empty for those without one.
std::string_view ByteOrderMark(TTextEncoding encoding);
// The encoding bytes show by themselves: a byte-order mark, or bytes that
// are well-formed UTF-8; nothing when only a code page can read them.
std::optional<TTextEncoding> SelfDescribedTextEncoding(std::string_view bytes);
// The text of the bytes in the encoding, without its byte-order mark.
std::wstring DecodeText(std::string_view bytes, TTextEncoding encoding);
// The text in the encoding, behind its byte-order mark; nothing when the
// bytes would not read back as the text (a character the code page lacks,
// half of a surrogate pair in UTF-8).
std::optional<std::string> EncodeText(std::wstring_view text, TTextEncoding encoding);
// The text of the bytes when it encodes back to exactly them: a file
// rewritten from it keeps every byte the rewrite does not change. Nothing
// when the bytes do not read as text in the encoding.
std::optional<std::wstring> DecodeTextExactly(std::string_view bytes, TTextEncoding encoding);
// The first character of the text that the encoding cannot hold, as a
// message names it: the character in quotes and its code point ("\u03A9"
// (U+03A9)); empty when the encoding holds each one.
std::wstring FirstCharacterLacking(std::wstring_view text, TTextEncoding encoding);

// Case rules of the engine: comparisons "without regard to case" use the
// system's upper-casing of the whole UTF-16 text.
std::wstring UpperCase(std::wstring_view text);
std::wstring LowerCase(std::wstring_view text);
bool SameText(std::wstring_view a, std::wstring_view b);
// Every unit below U+0080.
bool IsAsciiText(std::wstring_view text);
// Equal when only the case of ASCII letters differs.
bool SameTextAscii(std::wstring_view a, std::wstring_view b);
// Position of Needle in Haystack ignoring case, or npos.
size_t FindText(std::wstring_view haystack, std::wstring_view needle, size_t from = 0);
bool StartsWithText(std::wstring_view text, std::wstring_view prefix);
bool EndsWithText(std::wstring_view text, std::wstring_view suffix);

std::wstring Trim(std::wstring_view text);
// Overwrites the characters (a password's, say) before emptying the text, so
// that they do not stay behind in freed memory.
void WipeText(std::wstring& text);
// Text as XML or HTML element content or a quoted attribute value: "&", "<",
// ">", '"' and "'" as references, which both languages read alike.
std::wstring MarkupText(std::wstring_view text);
// Every occurrence of From in Text replaced by To; IgnoreCase compares as SameText.
std::wstring ReplaceAll(std::wstring_view text, std::wstring_view from, std::wstring_view to,
                        bool ignoreCase = false);

// 1-based position of SubText in Text, 0 when none. Forward: the first
// occurrence starting at or after Offset (0 for an Offset below 1). Backward:
// the last one starting at or before Offset (the end for Offset 0). Without
// CaseSensitive both texts are compared upper-cased.
size_t FindTextPosition(std::wstring_view subText, std::wstring_view text, bool caseSensitive, long long offset,
                        bool forward);
// Head and tail around the first occurrence of Separator (case-sensitive);
// the whole text and an empty tail when there is none.
std::pair<std::wstring, std::wstring> SplitAtSeparator(std::wstring_view text, std::wstring_view separator);

std::wstring IntToText(long long value);
// The decimal digits with Separator before every third digit from the right.
std::wstring GroupThousands(unsigned long long magnitude, std::wstring_view separator);
// The user locale's thousands separator ("," when it has none).
std::wstring LocaleThousandsSeparator();
// Decimal integer of the whole (trimmed) text; false when it is none or
// does not fit in 64 bits.
bool TryTextToInt(std::wstring_view text, long long& value);

}  // namespace kf
