#include "xml/XmlEncoding.h"

#include "engine/core/Text.h"
#include "xml/JxTextStream.h"
#include "xml/XmlDom.h"

namespace kf::xml {

namespace {

struct TCodePage {
    unsigned CodePage;
    const wchar_t* Name;
};

constexpr TCodePage kCodePages[] = {
    {932, L"shift-jis"},     {1200, L"utf-16"},       {1250, L"windows-1250"}, {1251, L"windows-1251"},
    {1252, L"windows-1252"}, {1253, L"windows-1253"}, {1254, L"windows-1254"}, {1255, L"windows-1255"},
    {1256, L"windows-1256"}, {1257, L"windows-1257"}, {1258, L"windows-1258"}, {28591, L"iso-8859-1"},
    {28592, L"iso-8859-2"},  {28593, L"iso-8859-3"},  {28594, L"iso-8859-4"},  {28595, L"iso-8859-5"},
    {28596, L"iso-8859-6"},  {28597, L"iso-8859-7"},  {28598, L"iso-8859-8"},  {28599, L"iso-8859-9"},
    {50220, L"iso-2022-jp"}, {51932, L"euc-jp"},      {65001, L"utf-8"},
    // So that a UTF-32 file is written back as it was read.
    {12000, L"utf-32"},
};

}  // namespace

std::optional<unsigned> CodePageOfName(std::wstring_view name) {
    for (const TCodePage& entry : kCodePages)
        if (SameTextAscii(name, entry.Name)) return entry.CodePage;
    return std::nullopt;
}

std::optional<unsigned> EncodingFromDeclaration(const TXMLProcessingInstruction& instruction) {
    if (!SameTextAscii(instruction.target(), L"xml")) return std::nullopt;
    const std::wstring& data = instruction.data();
    const size_t at = data.find(L"encoding=");
    if (at == std::wstring::npos) return std::nullopt;
    const size_t open = at + 9;
    if (open >= data.size() || (data[open] != L'"' && data[open] != L'\'')) return std::nullopt;
    const size_t close = data.find(data[open], open + 1);
    if (close == std::wstring::npos) return std::nullopt;
    return CodePageOfName(std::wstring_view(data).substr(open + 1, close - open - 1)).value_or(kCodePageAscii);
}

}  // namespace kf::xml
