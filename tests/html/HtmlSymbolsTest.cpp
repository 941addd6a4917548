#include <gtest/gtest.h>

#include "html/HtmlSymbols.h"

using namespace kf;

TEST(HtmlSymbols, ElementsAndTheirEndTags) {
    const struct {
        const wchar_t* upperName;
        Symbol start;
        std::optional<Symbol> end;
        const wchar_t* frameName;
    } cases[] = {
        {L"TITLE", Symbol::TitleSy, Symbol::TitleEndSy, L"title"},
        {L"TD", Symbol::TdSy, Symbol::TdEndSy, L"td"},
        {L"HEADER", Symbol::HeaderSy, Symbol::HeaderEndSy, L"header"},
        {L"H", Symbol::HSy, Symbol::HEndSy, L"h"},
        {L"BR", Symbol::BrSy, std::nullopt, L"br"},  // so </br> is an unknown tag
        {L"READONLY", Symbol::ReadonlySy, std::nullopt, L"readonly"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.upperName)));
        const TResWord* element = FindElement(c.upperName);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->Start, c.start);
        EXPECT_EQ(element->End, c.end);
        EXPECT_EQ(SymbolName(c.start), c.frameName);
        EXPECT_EQ(ElementOf(c.start), element);
        if (c.end) {
            EXPECT_EQ(ElementOf(*c.end), element);
            EXPECT_EQ(SymbolName(*c.end), c.frameName);
        }
    }
    EXPECT_EQ(FindElement(L"title"), nullptr);  // the tokenizer upper-cases first
    EXPECT_EQ(FindElement(L"BLINK"), nullptr);
    EXPECT_EQ(FindElement(L""), nullptr);
}

TEST(HtmlSymbols, Attributes) {
    const struct {
        const wchar_t* upperName;
        Symbol symbol;
        const wchar_t* name;
    } cases[] = {
        {L"TITLE", Symbol::TitleSy, L"title"},  // shared with the element
        {L"STYLE", Symbol::StyleSy, L"style"},
        {L"HTTP-EQUIV", Symbol::HttpEquivSy, L"http-equiv"},
        {L"VALUE", Symbol::ValueSy, L"value"},
        {L"TEXT", Symbol::TextSy, L"text"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindAttribute(c.upperName), c.symbol);
        EXPECT_EQ(SymbolName(c.symbol), c.name);
    }
    EXPECT_EQ(FindAttribute(L"ONLOAD"), std::nullopt);
    EXPECT_EQ(ElementOf(Symbol::HrefSy), nullptr);
    EXPECT_EQ(SymbolName(Symbol::EofSy), L"");
}

TEST(HtmlSymbols, EntitiesAreCaseSensitive) {
    const struct {
        const wchar_t* name;
        std::optional<char32_t> value;
    } cases[] = {
        {L"Auml", 0xC4}, {L"auml", 0xE4},   {L"AUML", std::nullopt}, {L"apos", 0x2019}, {L"amp", L'&'},
        {L"nbsp", 0xA0}, {L"euro", 0x20AC}, {L"thetasym", 0x3D1},    {L"rlm", 0x200F},  {L"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(FindEntity(c.name), c.value) << c.name;
}
