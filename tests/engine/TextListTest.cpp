#include "engine/core/TextList.h"

#include "engine/core/EngineError.h"

#include <gtest/gtest.h>

using namespace kf;

TEST(TextList, HashedFindsLastPlainFindsFirst) {
    TTextList plain, hashed(true);
    for (TTextList* list : {&plain, &hashed})
        for (const wchar_t* line : {L"key", L"a", L"KEY", L"b"}) list->Add(line);
    EXPECT_EQ(plain.IndexOf(L"Key"), 0);
    EXPECT_EQ(hashed.IndexOf(L"Key"), 2);
    EXPECT_EQ(hashed.IndexOf(L"none"), TTextList::npos);
    hashed.Set(2, L"c");  // the index follows a change
    EXPECT_EQ(hashed.IndexOf(L"key"), 0);
    EXPECT_EQ(hashed.IndexOf(L"C"), 2);
    hashed.Add(L"key");
    EXPECT_EQ(hashed.IndexOf(L"key"), 4);
    EXPECT_THROW(hashed.At(5), EEngineError);
    EXPECT_THROW(hashed.At(-1), EEngineError);
}
