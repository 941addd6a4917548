#pragma once
// The table of MIME character sets: for each code page the charset
// identifier of fonts, its MIME names (the preferred one first, then its
// aliases, separated by blanks) and its display name. Entry 0 stands for
// the system's ANSI code page, entry 1 for an unknown one.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kf {

struct TCharsetInfo {
    uint8_t CharSet;
    uint32_t CodePage;
    std::wstring MimeNames;
    std::wstring DisplayName;
};

// The 80 entries, built on first use.
std::span<const TCharsetInfo> CharsetInfos();
// The entry of a code page: 0 for code page 0, 1 for one the table lacks
// (708, the Arabic ASMO page, shares the entry of iso-8859-6).
size_t CharsetIndexOfCodePage(uint32_t codePage);
// The preferred MIME name of a code page; empty for one the table lacks.
std::wstring CodePageToMimeCharset(uint32_t codePage);
// The code page of a MIME name or alias (any letter case); 0 when none.
uint32_t MimeCharsetToCodePage(std::wstring_view name);

// The system's ANSI code page, its largest character size in bytes and
// whether every character is one byte.
struct TSystemCodePage {
    uint32_t CodePage;
    unsigned MaxCharSize;
    bool SingleByte;
};
const TSystemCodePage& SystemCodePage();

}  // namespace kf
