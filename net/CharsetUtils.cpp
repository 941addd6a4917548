#include "net/CharsetUtils.h"

#include "engine/core/Text.h"

#include <windows.h>

#include <array>
#include <vector>

namespace kf {

namespace {

struct TCharsetRow {
    uint8_t CharSet;
    uint32_t CodePage;
    const wchar_t* MimeNames;
    const wchar_t* DisplayName;
};

// Rows 2 and on; row 0 (the system's code page) and row 1 (unknown) are
// made when the table is built.
constexpr TCharsetRow kRows[] = {
    {1, 65001, L"utf-8 unicode-1-1-utf-8 unicode-2-0-utf-8 x-unicode20utf8", L"Unicode (UTF-8)"},
    {238, 1250, L"windows-1250 x-cp1250", L"Central European (Windows)"},
    {204, 1251, L"windows-1251 x-cp1251", L"Cyrillic (Windows)"},
    {0, 1252, L"windows-1252 x-ansi", L"Western European (Windows)"},
    {161, 1253, L"windows-1253", L"Greek (Windows)"},
    {162, 1254, L"windows-1254", L"Turkish (Windows)"},
    {177, 1255, L"windows-1255", L"Hebrew (Windows)"},
    {178, 1256, L"windows-1256 cp1256", L"Arabic (Windows)"},
    {186, 1257, L"windows-1257", L"Baltic (Windows)"},
    {163, 1258, L"windows-1258", L"Vietnamese (Windows)"},
    {0, 28591, L"iso-8859-1 iso_8859-1:1987 iso-ir-100 iso_8859-1 latin1 l1 ibm819 cp819 csisolatin1",
     L"Western European (ISO)"},
    {238, 28592, L"iso-8859-2 iso_8859-2:1987 iso-ir-101 iso_8859-2 latin2 l2 csisolatin2", L"Central European (ISO)"},
    {162, 28593, L"iso-8859-3 iso_8859-3:1988 iso-ir-109 iso_8859-3 latin3 l3 csisolatin3", L"Latin 3 (ISO)"},
    {186, 28594, L"iso-8859-4 iso_8859-4:1988 iso-ir-110 iso_8859-4 latin4 l4 csisolatin4", L"Baltic (ISO)"},
    {204, 28595, L"iso-8859-5 iso_8859-5:1988 iso-ir-144 iso_8859-5 cyrillic csisolatincyrillic", L"Cyrillic (ISO)"},
    {178, 28596, L"iso-8859-6 iso_8859-6:1987 iso-ir-127 iso_8859-6 ecma-114 asmo-708 arabic csisolatinarabic",
     L"Arabic (ISO)"},
    {161, 28597, L"iso-8859-7 iso_8859-7:1987 iso-ir-126 iso_8859-7 elot_928 ecma-118 greek greek8 csisolatingreek",
     L"Greek (ISO)"},
    {177, 28598, L"iso-8859-8 iso_8859-8:1988 iso-ir-138 iso_8859-8 hebrew csisolatinhebrew iso-8859-8-e",
     L"Hebrew (ISO-Visual)"},
    {177, 38598, L"iso-8859-8-i logical", L"Hebrew (ISO-Logical)"},
    {162, 28599, L"iso-8859-9 iso_8859-9:1989 iso-ir-148 iso_8859-9 latin5 l5 csisolatin5", L"Turkish (ISO)"},
    {186, 28603, L"iso-8859-13", L"Estonian (ISO)"},
    {0, 28605, L"iso-8859-15 iso_8859-15 latin-9 latin9 l9 csisolatin9", L"Latin 9 (ISO)"},
    {128, 50220, L"iso-2022-jp csiso2022jp", L"Japanese (JIS)"},
    {128, 50221, L"csiso2022jp", L"Japanese (JIS-Allow 1 byte Kana)"},
    {128, 50222, L"iso-2022-jp", L"Japanese (JIS-Allow 1 byte Kana - SO/SI)"},
    {129, 50225, L"iso-2022-kr csiso2022kr", L"Korean (ISO)"},
    {134, 50227, L"x-cp50227", L"Chinese Simplified (ISO-2022)"},
    {136, 50229, L"iso-2022-cn", L"Chinese Traditional (ISO-2022)"},
    {128, 51932, L"euc-jp cseucpkdfmtjapanese x-euc-jp x-euc", L"Japanese (EUC)"},
    {134, 20936, L"gb_2312-80 x-cp20936", L"Chinese Simplified (GB2312-80)"},
    {134, 936, L"gb2312 csgb2312 chinese gbk cp936 ms936 windows-936 iso-ir-58 csiso58gb231280",
     L"Chinese Simplified (GB2312)"},
    {134, 52936, L"hz-gb-2312", L"Chinese Simplified (HZ)"},
    {134, 54936, L"gb18030", L"Chinese Simplified (GB18030)"},
    {134, 51936, L"euc-cn x-euc-cn", L"Chinese Simplified (EUC)"},
    {204, 20866, L"koi8-r koi cskoi8r koi8 koi8r", L"Cyrillic (KOI8-R)"},
    {204, 21866, L"koi8-u koi8-ru", L"Cyrillic (KOI8-U)"},
    {1, 1200, L"utf-16 utf-16le unicode ucs-2 iso-10646-ucs-2", L"Unicode"},
    {1, 1201, L"utf-16be unicodefffe", L"Unicode (Big-Endian)"},
    {1, 65000, L"utf-7 unicode-1-1-utf-7 unicode-2-0-utf-7 csunicode11utf7 x-unicode20utf7", L"Unicode (UTF-7)"},
    {128, 932, L"shift_jis ms_kanji csshiftjis x-sjis sjis x-ms-cp932", L"Japanese (Shift-JIS)"},
    {136, 950, L"big5 cn-big5 x-x-big5 csbig5", L"Chinese Traditional (Big5)"},
    {129, 949, L"ks_c_5601-1987 ks_c_5601-1989 ks_c_5601 ksc_5601 ksc5601 korean csksc56011987 iso-ir-149", L"Korean"},
    {129, 51949, L"euc-kr cseuckr", L"Korean (EUC)"},
    {222, 874, L"windows-874 tis-620 iso-8859-11", L"Thai (Windows)"},
    {1, 37, L"ibm037 cp037 csibm037 ebcdic-cp-us ebcdic-cp-ca ebcdic-cp-wt ebcdic-cp-nl", L"IBM EBCDIC (US-Canada)"},
    {255, 437, L"ibm437 cp437 437 cspc8codepage437", L"OEM United States"},
    {1, 500, L"ibm500 cp500 csibm500 ebcdic-cp-be ebcdic-cp-ch", L"IBM EBCDIC (International)"},
    {255, 850, L"ibm850 cp850 850 cspc850multilingual", L"Western European (DOS)"},
    {255, 852, L"ibm852 cp852 852 cspcp852", L"Central European (DOS)"},
    {255, 855, L"ibm855 cp855 855 csibm855", L"OEM Cyrillic"},
    {255, 857, L"ibm857 cp857 857 csibm857", L"Turkish (DOS)"},
    {255, 858, L"ibm00858 ccsid00858 cp00858 pc-multilingual-850+euro", L"OEM Multilingual Latin I"},
    {255, 860, L"ibm860 cp860 860 csibm860", L"Portuguese (DOS)"},
    {255, 861, L"ibm861 cp861 861 cp-is csibm861", L"Icelandic (DOS)"},
    {255, 862, L"dos-862 ibm862 cp862 862 cspc862latinhebrew", L"Hebrew (DOS)"},
    {255, 863, L"ibm863 cp863 863 csibm863", L"French Canadian (DOS)"},
    {255, 864, L"ibm864 cp864 csibm864", L"Arabic (864)"},
    {255, 865, L"ibm865 cp865 865 csibm865", L"Nordic (DOS)"},
    {255, 866, L"cp866 ibm866 866 csibm866", L"Cyrillic (DOS)"},
    {255, 869, L"ibm869 cp869 869 cp-gr csibm869", L"Greek, Modern (DOS)"},
    {1, 870, L"ibm870 cp870 csibm870 ebcdic-cp-roece ebcdic-cp-yu", L"IBM EBCDIC (Multilingual Latin-2)"},
    {1, 1026, L"ibm1026 cp1026 csibm1026", L"IBM EBCDIC (Turkish Latin-5)"},
    {1, 1047, L"ibm01047 cp1047", L"IBM Latin-1"},
    {1, 1140, L"ibm01140 ccsid01140 cp01140 ebcdic-us-37+euro", L"IBM EBCDIC (US-Canada-Euro)"},
    {1, 1141, L"ibm01141 ccsid01141 cp01141 ebcdic-de-273+euro", L"IBM EBCDIC (Germany-Euro)"},
    {1, 1142, L"ibm01142 ccsid01142 cp01142 ebcdic-dk-277+euro ebcdic-no-277+euro", L"IBM EBCDIC (Denmark-Norway-Euro)"},
    {1, 1143, L"ibm01143 ccsid01143 cp01143 ebcdic-fi-278+euro ebcdic-se-278+euro", L"IBM EBCDIC (Finland-Sweden-Euro)"},
    {1, 1144, L"ibm01144 ccsid01144 cp01144 ebcdic-it-280+euro", L"IBM EBCDIC (Italy-Euro)"},
    {1, 1145, L"ibm01145 ccsid01145 cp01145 ebcdic-es-284+euro", L"IBM EBCDIC (Spain-Euro)"},
    {1, 1146, L"ibm01146 ccsid01146 cp01146 ebcdic-gb-285+euro", L"IBM EBCDIC (UK-Euro)"},
    {1, 1147, L"ibm01147 ccsid01147 cp01147 ebcdic-fr-297+euro", L"IBM EBCDIC (France-Euro)"},
    {1, 1148, L"ibm01148 ccsid01148 cp01148 ebcdic-international-500+euro", L"IBM EBCDIC (International-Euro)"},
    {1, 1149, L"ibm01149 ccsid01149 cp01149 ebcdic-is-871+euro", L"IBM EBCDIC (Icelandic-Euro)"},
    {77, 10000, L"macintosh mac csmacintosh x-mac-roman", L"Western European (Mac)"},
    {1, 12000, L"utf-32 utf-32le", L"Unicode (UTF-32)"},
    {1, 12001, L"utf-32be", L"Unicode (UTF-32 Big-Endian)"},
    {0, 20127,
     L"us-ascii us ascii ansi_x3.4-1968 ansi_x3.4-1986 cp367 csascii ibm367 iso-ir-6 iso646-us iso_646.irv:1991",
     L"US-ASCII"},
    {0, 20261, L"t.61 iso-ir-103 cst.61", L"T.61"},
};
constexpr size_t kEntryCount = 80;
static_assert(std::size(kRows) + 2 == kEntryCount);

constexpr uint32_t kUnknownCodePage = 65536;

// Row index (from 2) of a code page in kRows, or 1.
size_t RowIndex(uint32_t codePage) {
    if (codePage == 708) codePage = 28596;  // the Arabic ASMO page reads as ISO
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (kRows[i].CodePage == codePage) return i + 2;
    return 1;
}

std::vector<TCharsetInfo> BuildTable() {
    std::vector<TCharsetInfo> table;
    table.reserve(kEntryCount);
    const uint32_t ansi = SystemCodePage().CodePage;
    const size_t system = RowIndex(ansi);
    if (system >= 2) {
        const TCharsetRow& row = kRows[system - 2];
        table.push_back({row.CharSet, ansi, row.MimeNames, row.DisplayName});
    } else {
        table.push_back({1, ansi, L"", L""});
    }
    table.push_back({1, kUnknownCodePage, L"", L""});
    for (const TCharsetRow& row : kRows) table.push_back({row.CharSet, row.CodePage, row.MimeNames, row.DisplayName});
    return table;
}

}  // namespace

const TSystemCodePage& SystemCodePage() {
    static const TSystemCodePage system = [] {
        const uint32_t codePage = GetACP();
        CPINFO info{};
        const unsigned size = GetCPInfo(codePage, &info) ? info.MaxCharSize : 1;
        return TSystemCodePage{codePage, size, size == 1};
    }();
    return system;
}

std::span<const TCharsetInfo> CharsetInfos() {
    static const std::vector<TCharsetInfo> table = BuildTable();
    return table;
}

size_t CharsetIndexOfCodePage(uint32_t codePage) { return codePage == 0 ? 0 : RowIndex(codePage); }

std::wstring CodePageToMimeCharset(uint32_t codePage) {
    const std::wstring& names = CharsetInfos()[CharsetIndexOfCodePage(codePage)].MimeNames;
    return names.substr(0, names.find(L' '));
}

uint32_t MimeCharsetToCodePage(std::wstring_view name) {
    for (const TCharsetInfo& info : CharsetInfos().subspan(2)) {
        std::wstring_view names = info.MimeNames;
        while (!names.empty()) {
            const size_t blank = names.find(L' ');
            if (SameText(names.substr(0, blank), name)) return info.CodePage;
            names = blank == std::wstring_view::npos ? std::wstring_view() : names.substr(blank + 1);
        }
    }
    return 0;
}

}  // namespace kf
