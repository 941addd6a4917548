#include "engine/core/LanguageTable.h"

#include <windows.h>

#include <iterator>

#include "engine/core/Text.h"

namespace kf {

namespace {

struct LanguageEntry {
    const wchar_t* name;
    unsigned lcid;
};

constexpr LanguageEntry kLanguages[] = {
    {L"Arabic", 1025},
    {L"Catalan", 1027},
    {L"Chinese (Taiwan)", 1028},
    {L"Chinese (PRC)", 2052},
    {L"Czech", 1029},
    {L"Danish", 1030},
    {L"German", 1031},
    {L"Greek", 1032},
    {L"English", 1033},
    {L"Spanish", 3082},
    {L"Estonian", 1061},
    {L"Finnish", 1035},
    {L"French", 1036},
    {L"Hebrew", 1037},
    {L"Hungarian", 1038},
    {L"Italian", 1040},
    {L"Japanese", 1041},
    {L"Korean", 1042},
    {L"Lithuanian", 1063},
    {L"Latvian", 1062},
    {L"Dutch", 1043},
    {L"Norwegian", 1044},
    {L"Polish", 1045},
    {L"Portuguese (Brazil)", 1046},
    {L"Portuguese (Portugal)", 2070},
    {L"Romanian", 1048},
    {L"Russian", 1049},
    {L"Croatian", 1050},
    {L"Slovak", 1051},
    {L"Swedish", 1053},
    {L"Thai", 1054},
    {L"Turkish", 1055},
    {L"Slovenian", 1060},
    {L"Vietnamese", 1066},
    {L"Basque", 1069},
};

// Spellings accepted on input only; never given as a display name.
constexpr LanguageEntry kExtraSpellings[] = {
    {L"Portugese (Brazil)", 1046},
    {L"Portugese (Portugal)", 2070},
};

unsigned LcidOfName(std::wstring_view name) {
    for (const LanguageEntry& e : kLanguages)
        if (SameText(name, e.name)) return e.lcid;
    for (const LanguageEntry& e : kExtraSpellings)
        if (SameText(name, e.name)) return e.lcid;
    return kEnglishLcid;
}

const wchar_t* DisplayNameOf(unsigned lcid) {
    for (const LanguageEntry& e : kLanguages)
        if (e.lcid == lcid) return e.name;
    return nullptr;
}

std::wstring EnglishLanguageNameOfLocale(unsigned lcid) {
    wchar_t name[128] = {};
    if (GetLocaleInfoW(lcid, LOCALE_SENGLANGUAGE, name, static_cast<int>(std::size(name))) == 0) return {};
    return name;
}

}  // namespace

std::wstring LanguageNameToLcid(std::wstring_view name) { return IntToText(LcidOfName(name)); }

std::wstring LcidToLanguageName(unsigned lcid) {
    if (const wchar_t* name = DisplayNameOf(lcid)) return name;
    return DisplayNameOf(LcidOfName(EnglishLanguageNameOfLocale(lcid)));
}

}  // namespace kf
