#include "xml/XmlEncoding.h"

#include "engine/core/Text.h"
#include "xml/JxTextStream.h"
#include "xml/XmlDom.h"

#include <algorithm>
#include <array>

namespace kf::xml {

namespace {

// An encoding by its names, folded (ASCII letters in lower case, "-" and
// "_" left out: "Shift_JIS", "shift-jis" and "SHIFTJIS" are one name), and
// the code pages that read it, the closest first: a system without the
// first (EUC-JP's 51932 is not everywhere) reads the file in the next,
// which holds the same characters at the same bytes.
struct TEncoding {
    std::wstring_view Names;  // separated by "|"
    std::array<unsigned, 2> CodePages;
};

constexpr TEncoding kEncodings[] = {
    {L"utf8", {kCodePageUtf8}},
    {L"utf16|utf16le|utf16be|ucs2|unicode", {kCodePageUtf16}},
    // So that a UTF-32 file is written back as it was read.
    {L"utf32|utf32le|utf32be", {kCodePageUtf32}},
    {L"usascii|ascii|csascii", {kCodePageAscii}},
    {L"shiftjis|sjis|xsjis|mskanji|csshiftjis|windows31j|cp932|windows932", {932}},
    {L"eucjp|xeucjp|cseucpkdfmtjapanese", {51932, 20932}},
    {L"iso2022jp|csiso2022jp", {50220}},
    {L"gb2312|csgb2312|euccn|xeuccn|gbk|xgbk|cp936|ms936|windows936", {936}},
    {L"gb18030", {54936}},
    {L"big5|csbig5|xxbig5|cp950|windows950", {950}},
    {L"euckr|cseuckr", {51949, 949}},
    {L"ksc56011987|ksc5601|korean|uhc|cp949|windows949", {949}},
    {L"koi8r|cskoi8r", {20866}},
    {L"koi8u", {21866}},
    {L"iso88591|latin1|l1|cp819|ibm819|csisolatin1", {28591}},
    {L"iso88592|latin2|l2|csisolatin2", {28592}},
    {L"iso88593|latin3|l3|csisolatin3", {28593}},
    {L"iso88594|latin4|l4|csisolatin4", {28594}},
    {L"iso88595|cyrillic|csisolatincyrillic", {28595}},
    {L"iso88596|arabic|csisolatinarabic", {28596}},
    {L"iso88597|greek|csisolatingreek", {28597}},
    {L"iso88598|hebrew|csisolatinhebrew", {28598}},
    {L"iso88599|latin5|l5|csisolatin5", {28599}},
    {L"iso885911|tis620|windows874|cp874", {874}},
    {L"iso885913|latin7|l7", {28603}},
    {L"iso885915|latin9|l9", {28605}},
    {L"windows1250|cp1250", {1250}},
    {L"windows1251|cp1251", {1251}},
    {L"windows1252|cp1252", {1252}},
    {L"windows1253|cp1253", {1253}},
    {L"windows1254|cp1254", {1254}},
    {L"windows1255|cp1255", {1255}},
    {L"windows1256|cp1256", {1256}},
    {L"windows1257|cp1257", {1257}},
    {L"windows1258|cp1258", {1258}},
};

std::wstring Folded(std::wstring_view name) {
    std::wstring folded;
    for (wchar_t c : name)
        if (c != L'-' && c != L'_') folded += c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c;
    return folded;
}

bool NamesHold(std::wstring_view names, std::wstring_view name) {
    for (size_t start = 0; start <= names.size();) {
        const size_t end = std::min(names.find(L'|', start), names.size());
        if (names.substr(start, end - start) == name) return true;
        start = end + 1;
    }
    return false;
}

// The code pages decoded here need nothing of the system.
bool SystemReads(unsigned codePage) {
    return IsUnicodeCodePage(codePage) || codePage == kCodePageAscii || SystemConvertsCodePage(codePage);
}

}  // namespace

std::optional<unsigned> CodePageOfName(std::wstring_view name) {
    const std::wstring folded = Folded(name);
    for (const TEncoding& encoding : kEncodings) {
        if (!NamesHold(encoding.Names, folded)) continue;
        for (unsigned codePage : encoding.CodePages)
            if (codePage && SystemReads(codePage)) return codePage;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TDeclaredEncoding> DeclaredEncoding(const TXMLProcessingInstruction& instruction) {
    if (!SameTextAscii(instruction.target(), L"xml")) return std::nullopt;
    const std::wstring& data = instruction.data();
    const size_t at = data.find(L"encoding=");
    if (at == std::wstring::npos) return std::nullopt;
    const size_t open = at + 9;
    if (open >= data.size() || (data[open] != L'"' && data[open] != L'\'')) return std::nullopt;
    const size_t close = data.find(data[open], open + 1);
    if (close == std::wstring::npos || close == open + 1) return std::nullopt;
    std::wstring name = data.substr(open + 1, close - open - 1);
    std::optional<unsigned> codePage = CodePageOfName(name);
    return TDeclaredEncoding{std::move(name), codePage};
}

std::optional<unsigned> EncodingFromDeclaration(const TXMLProcessingInstruction& instruction) {
    const std::optional<TDeclaredEncoding> declared = DeclaredEncoding(instruction);
    if (!declared) return std::nullopt;
    return declared->CodePage.value_or(kCodePageAscii);
}

}  // namespace kf::xml
