// Font runs of a text section: lookups by position, removing characters,
// link states across runs and print copies.
#include <gtest/gtest.h>

#include "html/FontRuns.h"

using namespace kf;

namespace {

std::unique_ptr<TMyFont> MakeFont(TFontStyles style = 0) {
    auto font = std::make_unique<TMyFont>();
    font->SetName(L"Arial");
    font->SetHeight(FontHeightForSize(12));
    font->SetStyle(style);
    font->ReadMetrics();
    return font;
}

TFontList Runs(std::initializer_list<int> starts) {
    TFontList list;
    for (int start : starts) list.Add(std::make_unique<TFontObj>(start, MakeFont()));
    return list;
}

TEST(FontRuns, LookupByPosition) {
    const TFontList list = Runs({0, 5, 9});
    const struct {
        int posn;
        size_t run;
        int runLength;  // of a text of 20 characters
    } cases[] = {{0, 0, 5}, {4, 0, 1}, {5, 1, 4}, {8, 1, 1}, {9, 2, 11}, {19, 2, 1}};
    for (const auto& c : cases) {
        size_t index = 99;
        EXPECT_EQ(list.FontObjAt(c.posn, index), &list[c.run]) << c.posn;
        EXPECT_EQ(index, c.run) << c.posn;
        EXPECT_EQ(list.RunLengthAt(c.posn, 20), c.runLength) << c.posn;
    }
    size_t index = 0;
    EXPECT_EQ(Runs({}).FontObjAt(0, index), nullptr) << "no runs, no font";
    int overhang = -1;
    EXPECT_EQ(Runs({3}).FontAt(0, overhang), nullptr) << "a position before the first run";
}

TEST(FontRuns, ItalicFontsLean) {
    TFontObj italic(0, MakeFont(1u << fsItalic));
    EXPECT_GT(italic.TextHeight, 0);
    EXPECT_EQ(italic.Overhang, italic.TextHeight / 10);
    EXPECT_EQ(TFontObj(0, MakeFont()).Overhang, 0);
}

TEST(FontRuns, RemovingACharacterMergesRunsThatMeet) {
    TFontList list = Runs({0, 1, 4});
    TFontObj* first = &list[0];
    TFontObj* second = &list[1];
    std::vector<TFontObj*> links{first, second};
    list.RemoveChar(0, links);
    ASSERT_EQ(list.Count(), 2u) << "the first run lost its only character";
    EXPECT_EQ(&list[0], second);
    EXPECT_EQ(list[0].Pos, 0);
    EXPECT_EQ(list[1].Pos, 3);
    EXPECT_EQ(links, std::vector<TFontObj*>{second}) << "the removed run leaves the link list";

    list.RemoveChar(5, links);
    EXPECT_EQ(list[1].Pos, 3) << "runs before the removed character stay";
}

TEST(FontRuns, LinkStatesAcrossRuns) {
    TFontList list = Runs({0, 2, 4, 6});
    auto link = std::make_shared<TUrlTarget>();
    link->Assign(L"a.htm", L"", 0, TAttributeList());
    auto other = std::make_shared<TUrlTarget>();
    other->Assign(L"b.htm", L"", 6, TAttributeList());
    std::vector<TFontObj*> links;
    for (size_t i = 0; i < list.Count(); ++i) {
        TFontObj& run = list[i];
        run.UrlTarget = i < 3 ? link : other;
        run.EnsureStateFonts();
        for (int state = lkNormal; state <= lkVisitedHover; ++state) {
            ThtFontInfo& info = (*run.StateFonts)[static_cast<size_t>(state)];
            info.Name = L"Arial";
            info.Size = 12;
            info.Color = 0x10 * (state + 1);
        }
        links.push_back(&run);
    }
    SetLinkHover(links, 1, true);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(list[i].Hover) << i;
        EXPECT_EQ(list[i].TheFont->Color(), 0x30) << "the hover font";
    }
    EXPECT_FALSE(list[3].Hover) << "another link";

    const int height = list[0].FontHeight;
    list[0].SetVisitedState(true);
    EXPECT_EQ(list[0].StateIndex(), lkVisitedHover);
    EXPECT_EQ(list[0].TheFont->Color(), 0x40);
    EXPECT_EQ(list[0].FontHeight, height) << "state fonts keep the run's metrics";
    list[0].TheFont->SetColor(0x77);
    list[0].SetVisitedState(true);
    EXPECT_EQ(list[0].TheFont->Color(), 0x77) << "the state it is in changes nothing";

    const TFontList copy = list.CreateCopy();
    EXPECT_EQ(copy[0].TheFont->Color(), 0x10) << "a print copy shows the normal state";
    EXPECT_EQ(copy[0].StateFonts, nullptr);
    EXPECT_EQ(copy[0].LinkUrl(), L"a.htm");
    EXPECT_NE(copy[0].UrlTarget, list[0].UrlTarget) << "with a link record of its own";
}

}  // namespace
