#include <gtest/gtest.h>

#include <vector>

#include "html/DocumentBasics.h"

using namespace kf;

TEST(DocumentBasics, TokenKeepsTheSourcePositionOfEachCharacter) {
    TCharCollection collection;
    collection.AddChar(L'a', 10);
    collection.AddString(L"\u00E9\u00E9", 11);  // an expanded reference
    collection.AddChar(L'b', 19);
    TokenObj token;
    token.AddChar(L'x', 1);
    token.AddCollection(collection);
    EXPECT_EQ(token.GetString(), L"xa\u00E9\u00E9b");
    EXPECT_EQ(token.Positions(), (std::vector<int>{1, 10, 11, 11, 19}));
    EXPECT_EQ(collection.Count(), 4);  // the collection is left as it was
    token.Truncate(2);
    EXPECT_EQ(token.GetString(), L"xa");
    EXPECT_EQ(token.Positions().size(), 2u);
    token.Clear();
    EXPECT_EQ(token.GetString(), L"");
    std::wstring many(400, L'z');
    token.AddString(many, 5);
    EXPECT_EQ(token.Count(), 400);
}

TEST(DocumentBasics, SelectionSinks) {
    const std::wstring text = std::wstring(L"a") + kLineBreakMarker + L"b" + kFormControlMarker + kImageMarker + L"cdef";
    SelTextCount counter;
    counter.AddText(text);
    EXPECT_EQ(counter.Terminate(), 7);  // the line break counts, controls and images do not

    const struct {
        int size;
        const wchar_t* copied;
        int result;
    } cases[] = {{1, L"", 1}, {4, L"abc", 4}, {20, L"abcdef", 7}, {0, nullptr, 0}};
    for (const auto& c : cases) {
        std::vector<wchar_t> buffer(static_cast<size_t>(c.size) + 1, L'#');
        SelTextBuf sink(buffer.data(), c.size);
        sink.AddText(text.substr(0, 3));
        sink.AddText(text.substr(3));
        EXPECT_EQ(sink.Terminate(), c.result) << c.size;
        if (c.copied) {
            EXPECT_EQ(std::wstring(buffer.data()), c.copied);
        }
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], L'#') << "written past the buffer of " << c.size;
    }
}

TEST(DocumentBasics, WidePos) {
    EXPECT_EQ(WidePos(L"b", L"abcb"), 2);
    EXPECT_EQ(WidePos(L"", L"abc"), 0);
    EXPECT_EQ(WidePos(L"x", L"abc"), 0);
}

TEST(DocumentBasics, AttributesAndWidthSpecs) {
    TAttributeList list;
    EXPECT_EQ(list.ClassNames(), L"");
    list.Add({Symbol::ClassSy, L"CLASS", L" B  a ", 0, 0, 0});
    list.Add({Symbol::IdSy, L"ID", L"First", 0, 0, 0});
    list.Add({Symbol::IdSy, L"ID", L"Second", 0, 0, 0});
    EXPECT_EQ(list.ClassNames(), L"a.b");
    EXPECT_EQ(list.IdName(), L"first");
    EXPECT_EQ(list.NameValueList(), (std::vector<std::wstring>{L"CLASS= B  a ", L"ID=First", L"ID=Second"}));
    EXPECT_EQ(ConvertWidthSpec(150, L"150%"), (TWidthSpec{1000, TWidthType::wtPercent}));
    EXPECT_EQ(ConvertWidthSpec(3, L"3*"), (TWidthSpec{3, TWidthType::wtRelative}));
    EXPECT_EQ(ConvertWidthSpec(40, L"40"), (TWidthSpec{40, TWidthType::wtAbsolute}));
    EXPECT_EQ(ConvertWidthSpec(25, L"25%*"), (TWidthSpec{250, TWidthType::wtPercent}));
    TUrlTarget first, second;
    first.Assign(L"a.htm", L"", 5, list);
    second.Assign(L"b.htm", L"_top", 9, TAttributeList());
    EXPECT_EQ(second.LinkID, first.LinkID + 1);
    EXPECT_EQ(first.AttributesText, L"CLASS= B  a \r\nID=First\r\nID=Second\r\n");
}

TEST(DocumentBasics, IdListLastRegistrationWins) {
    struct TMarker : TIDObject {
        explicit TMarker(int& freed) : Freed(freed) {}
        ~TMarker() override { ++Freed; }
        int& Freed;
    };
    int freed = 0;
    TIDObjectList list;
    TMarker owner(freed);
    list.AddOwned(L"top", std::make_unique<TMarker>(freed));
    list.AddObject(L"TOP", &owner);  // frees the owned marker it replaces
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(list.Find(L"Top"), &owner);
    EXPECT_EQ(list.Count(), 1u);
    list.Clear();  // an object the list does not own stays
    EXPECT_EQ(freed, 1);
}
