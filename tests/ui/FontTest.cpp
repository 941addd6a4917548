#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/Font.h"

using namespace kf;

namespace {

bool IsGdiObject(HGDIOBJ handle) { return GetObjectType(handle) != 0; }

}  // namespace

// Fonts of one description share a GDI font that lives while any of them
// does: a page of 70,000 styled cells needs no 70,000 GDI objects, which
// no process gets.
TEST(Font, FontsOfOneDescriptionShareTheirGdiFont) {
    std::vector<std::unique_ptr<TFont>> fonts;
    for (int i = 0; i < 70000; ++i) {
        fonts.push_back(std::make_unique<TFont>());
        fonts.back()->SetName(L"Courier New");
        ASSERT_NE(fonts.back()->Handle(), nullptr) << i;
    }
    const HFONT shared = fonts.front()->Handle();
    EXPECT_EQ(fonts.back()->Handle(), shared);

    TFont bold;
    bold.SetName(L"Courier New");
    bold.SetStyle(1u << fsBold);
    EXPECT_NE(bold.Handle(), shared);
    // A change that GDI does not see keeps the font; one it sees takes another.
    fonts.back()->SetColor(clRed);
    EXPECT_EQ(fonts.back()->Handle(), shared);
    fonts.back()->SetStyle(1u << fsBold);
    EXPECT_EQ(fonts.back()->Handle(), bold.Handle());

    fonts.resize(1);
    EXPECT_TRUE(IsGdiObject(shared));
    fonts.clear();
    EXPECT_FALSE(IsGdiObject(shared));
}
