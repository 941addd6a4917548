// Client-side image maps: AREA shapes from their attributes and the hit
// test over them.
#include <gtest/gtest.h>

#include "html/MapItem.h"

using namespace kf;

namespace {

TAttributeList Area(std::initializer_list<std::pair<Symbol, const wchar_t*>> attributes) {
    TAttributeList list;
    for (auto [symbol, text] : attributes) list.Add({symbol, L"", text});
    return list;
}

using enum Symbol;

TEST(ImageMap, CoordTokens) {
    struct TCase {
        const wchar_t* Coords;
        std::vector<std::wstring> Tokens;
    } cases[] = {
        {L"1, 2,3  4", {L"1", L"2", L"3", L"4"}},
        {L"10,,20 , 30", {L"10", L"20", L"30"}},
        {L"7", {L"7"}},
        {L"", {}},
    };
    for (const TCase& c : cases) {
        std::wstring rest = c.Coords, token;
        std::vector<std::wstring> tokens;
        for (NextCoordToken(rest, token); !token.empty(); NextCoordToken(rest, token)) tokens.push_back(token);
        EXPECT_EQ(tokens, c.Tokens) << c.Coords;
    }
}

// Which of the probe points each shape holds; an area with too few
// numbers for its shape is dropped.
TEST(ImageMap, Shapes) {
    struct TCase {
        const wchar_t* Shape;  // null: no SHAPE attribute
        const wchar_t* Coords;
        std::vector<POINT> Inside, Outside;
    } cases[] = {
        {nullptr, L"10,10,20,20", {{10, 10}, {20, 20}, {15, 12}}, {{21, 21}, {9, 10}, {20, 21}}},
        {L"RECTANGLE", L"0 0 1 1", {{0, 0}, {1, 1}}, {{2, 1}}},
        {L"circle", L"50 50 10", {{50, 50}, {50, 41}, {58, 50}}, {{41, 41}, {61, 50}, {50, 61}, {60, 60}}},
        {L"poly", L"0,0, 20,0, 0,20, 99", {{1, 1}, {5, 10}}, {{15, 15}, {20, 20}}},
        {L"polygon", L"0,0,20,0,20,20,0,20", {{10, 10}}, {{25, 10}}},
        {L"default", L"0,0,4,4", {{4, 4}}, {{5, 5}}},  // an unknown word leaves the rectangle
        {L"triangle", L"0,0,4,4", {{4, 4}}, {}},
        {L"rect", L"x,0,4,4", {{0, 0}}, {}},  // a token that is no number is 0
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Coords);
        TMapItem map;
        TAttributeList attributes = Area({{HrefSy, L"a.htm"}, {CoordsSy, c.Coords}});
        if (c.Shape) attributes.Add({ShapeSy, L"", c.Shape});
        map.AddArea(attributes);
        ASSERT_EQ(map.Areas.size(), 1u);
        for (POINT p : c.Inside) EXPECT_TRUE(map.Areas[0]->ContainsPoint(p.x, p.y)) << p.x << "," << p.y;
        for (POINT p : c.Outside) EXPECT_FALSE(map.Areas[0]->ContainsPoint(p.x, p.y)) << p.x << "," << p.y;
    }
    struct TDropped {
        const wchar_t* Shape;
        const wchar_t* Coords;
    } dropped[] = {{L"rect", L"1,2,3"}, {L"circ", L"1,2"}, {L"poly", L"0,0,20,0,0"}, {L"default", L"1 2 3"},
                   {L"rect", L"2147483647,0,2147483647,1"}, {L"circle", L"-2147483647,0,5"}, {L"rect", L""}};
    for (const TDropped& d : dropped) {
        TMapItem map;
        map.AddArea(Area({{ShapeSy, d.Shape}, {CoordsSy, d.Coords}}));
        EXPECT_TRUE(map.Areas.empty()) << d.Shape << " " << d.Coords;
    }
}

TEST(ImageMap, HitTest) {
    TMapItem map;
    map.AddArea(Area({{NohrefSy, L""}, {HrefSy, L"both.htm"}, {CoordsSy, L"0,0,9,9"}}));  // HREF after NOHREF
    map.AddArea(Area({{CoordsSy, L"10,0,19,9"}, {HrefSy, L"x.htm"}, {NohrefSy, L""}}));
    map.AddArea(Area({{ShapeSy, L"rect"}, {CoordsSy, L"0,0,39,9"}, {HrefSy, L"wide.htm"}, {TargetSy, L"_blank"},
                      {TitleSy, L"Wide"}}));
    map.AddArea(Area({{CoordsSy, L"30,0,39,9"}}));  // after the wide area: changes nothing
    struct TCase {
        int X, Y;
        bool Hit;
        const wchar_t* Url;
    } cases[] = {
        {5, 5, true, L"both.htm"},
        {15, 5, false, L""},  // NOHREF listed first masks the wide area
        {25, 5, true, L"wide.htm"},
        {35, 5, true, L"wide.htm"},
        {45, 5, false, L""},
    };
    for (const TCase& c : cases) {
        std::optional<TUrlTarget> url = TUrlTarget{};
        std::wstring title = L"old";
        EXPECT_EQ(map.AreaAtPoint(c.X, c.Y, url, title), c.Hit) << c.X;
        EXPECT_EQ(url ? url->Url : L"", c.Url) << c.X;
        if (c.Hit && c.X > 20) {
            EXPECT_EQ(url->Target, L"_blank");
            EXPECT_EQ(title, L"Wide");
        } else if (!c.Hit) {
            EXPECT_EQ(title, L"");
        }
    }
}

TEST(ImageMap, KeepsAThousandAreas) {
    TMapItem map;
    for (int i = 0; i < 1001; ++i) map.AddArea(Area({{HrefSy, L"a"}, {CoordsSy, L"0,0,1,1"}}));
    EXPECT_EQ(map.Areas.size(), 1000u);
}

}  // namespace
