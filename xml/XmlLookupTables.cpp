#include "xml/XmlLookupTables.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kf::xml {

namespace {

enum : uint8_t { kLetter = 0x10, kChar = 0x40, kNameChar = 0x80 };

struct TRange {
    char16_t First, Last;
};

// Name characters as XML 1.0 (Fifth Edition) gives them; the surrogates
// carry the names' characters above U+FFFF.
constexpr TRange kLetters[] = {
    {u'A', u'Z'},      {u'a', u'z'},      {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},
    {0x370, 0x37D},    {0x37F, 0x1FFF},   {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
    {0x3001, 0xDFFF},  {0xF900, 0xFDCF},  {0xFDF0, 0xFFFD},
};
constexpr TRange kOtherNameChars[] = {
    {u'-', u'.'}, {u'0', u'9'}, {u':', u':'}, {u'_', u'_'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};
// Text characters; the surrogates pair up into those above U+FFFF.
constexpr TRange kChars[] = {{0x9, 0xA}, {0xD, 0xD}, {0x20, 0xFFFD}};

using TClassTable = std::array<uint8_t, 65536>;

const TClassTable& ClassTable() {
    static const TClassTable table = [] {
        TClassTable built{};
        auto mark = [&built](const auto& ranges, uint8_t bits) {
            for (const TRange& range : ranges)
                for (char32_t ch = range.First; ch <= range.Last; ++ch) built[ch] |= bits;
        };
        mark(kChars, kChar);
        mark(kLetters, kLetter | kNameChar);
        mark(kOtherNameChars, kNameChar);
        return built;
    }();
    return table;
}

struct TCharRef {
    wchar_t Character;
    const wchar_t* Name;
};

constexpr const wchar_t* kLatin1Names[96] = {
    L"nbsp",   L"iexcl",  L"cent",   L"pound", L"curren", L"yen",    L"brvbar", L"sect",   L"uml",    L"copy",
    L"ordf",   L"laquo",  L"not",    L"shy",   L"reg",    L"macr",   L"deg",    L"plusmn", L"sup2",   L"sup3",
    L"acute",  L"micro",  L"para",   L"middot", L"cedil", L"sup1",   L"ordm",   L"raquo",  L"frac14", L"frac12",
    L"frac34", L"iquest", L"Agrave", L"Aacute", L"Acirc", L"Atilde", L"Auml",   L"Aring",  L"AElig",  L"Ccedil",
    L"Egrave", L"Eacute", L"Ecirc",  L"Euml",  L"Igrave", L"Iacute", L"Icirc",  L"Iuml",   L"ETH",    L"Ntilde",
    L"Ograve", L"Oacute", L"Ocirc",  L"Otilde", L"Ouml",  L"times",  L"Oslash", L"Ugrave", L"Uacute", L"Ucirc",
    L"Uuml",   L"Yacute", L"THORN",  L"szlig", L"agrave", L"aacute", L"acirc",  L"atilde", L"auml",   L"aring",
    L"aelig",  L"ccedil", L"egrave", L"eacute", L"ecirc", L"euml",   L"igrave", L"iacute", L"icirc",  L"iuml",
    L"eth",    L"ntilde", L"ograve", L"oacute", L"ocirc", L"otilde", L"ouml",   L"divide", L"oslash", L"ugrave",
    L"uacute", L"ucirc",  L"uuml",   L"yacute", L"thorn", L"yuml",
};

constexpr TCharRef kXmlNames[] = {{34, L"quot"}, {38, L"amp"}, {39, L"apos"}, {60, L"lt"}, {62, L"gt"}};

}  // namespace

bool IsXmlSpace(wchar_t ch) { return ch == L'\t' || ch == L'\n' || ch == L'\r' || ch == L' '; }
bool IsXmlLetter(wchar_t ch) { return ClassTable()[ch] & kLetter; }
bool IsXmlChar(wchar_t ch) { return ClassTable()[ch] & kChar; }
bool IsNameChar(wchar_t ch) { return ClassTable()[ch] & kNameChar; }
bool IsNameStart(wchar_t ch) { return IsXmlLetter(ch) || ch == L'_' || ch == L':'; }

bool IsXmlName(std::wstring_view name) {
    return !name.empty() && IsNameStart(name.front()) && std::all_of(name.begin(), name.end(), IsNameChar);
}


std::optional<wchar_t> NamedCharacter(std::wstring_view name) {
    for (const TCharRef& ref : kXmlNames)
        if (name == ref.Name) return ref.Character;
    for (size_t i = 0; i < std::size(kLatin1Names); ++i)
        if (name == kLatin1Names[i]) return static_cast<wchar_t>(0xA0 + i);
    return std::nullopt;
}

}  // namespace kf::xml
