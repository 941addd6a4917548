#include <gtest/gtest.h>

#include "controls/FileMasks.h"

using namespace kf;

TEST(FileMatch, MasksAndMaskLists) {
    const uint8_t none = 0, cs = mfCaseSensitive, sets = mfSets;
    const struct {
        const wchar_t* name;
        const wchar_t* masks;
        uint8_t flags;
        bool matches;
    } cases[] = {
        {L"anything", L"", none, true},
        {L"", L";", none, true},
        {L"a", L";", none, false},
        {L"", L"*", none, true},
        {L"abc", L"*", none, true},
        {L"a", L"?", none, true},
        {L"", L"?", none, false},
        {L"ab", L"?", none, false},
        {L"", L"*?", none, false},
        {L"a", L"*?", none, true},
        {L"a", L"*??", none, false},
        {L"ab", L"*??", none, true},
        {L"abc", L"a*", none, true},
        {L"abc", L"*c", none, true},
        {L"ac", L"a?c", none, false},
        {L"abcbd", L"*b?", none, true},
        {L"abcbdx", L"a*b*x", none, true},
        {L"[a]", L"[a]", none, true},
        {L"bx", L"[a-c]x", sets, true},
        {L"dx", L"[!a-c]x", sets, true},
        {L"ax", L"[!a-c]x", sets, false},
        {L"b", L"[c-a]", sets, false},
        {L"-", L"[c-a]", sets, true},
        {L"]", L"[]]", sets, true},
        {L"x", L"[!]]", sets, true},
        {L"B", L"[a-c]", sets, false},
        {L"a", L"[abc", sets, false},
        {L"A.DOC", L"*.txt;*.doc", none, true},
        {L"A.DOC", L"*.txt;*.doc", cs, false},
        {L"readme.txt", L"*.TXT", none, true},
        // The star's scan compares without case as the rest does.
        {L"xa", L"*A", none, true},
        {L"xa", L"*A", cs, false},
        {L"notes.log", L"*.txt;*.log", none, true},
        {L"notes.lo", L"*.txt;*.log", none, false},
        {L"a b", L" x;a b", none, true},
        {L"\u00e4.TXT", L"\u00c4.txt", none, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name) + L" / " + c.masks));
        EXPECT_EQ(MatchesMaskList(c.name, c.masks, c.flags), c.matches);
    }
}

TEST(FileMatch, PiecesOfAMaskList) {
    std::optional<std::wstring_view> cursor = L";a;;b;";
    std::vector<std::wstring> pieces;
    while (cursor) pieces.emplace_back(NextMaskPiece(cursor));
    EXPECT_EQ(pieces, (std::vector<std::wstring>{L"", L"a", L"", L"b"}));
}
