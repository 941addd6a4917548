// Text measured as the system draws it: right-to-left text through the
// script services, other text by GDI alone.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "html/FontFallback.h"
#include "html/ShapedText.h"
#include "tests/html/paint/Pixels.h"
#include "ui/GdiObject.h"

using namespace kf;
using namespace kf::test;

namespace {

// Set, the program's allocations are counted.
std::atomic<bool> counting = false;
std::atomic<int> allocations = 0;

}  // namespace

void* operator new(size_t size) {
    if (counting) ++allocations;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Out of line: inlined where a test object is deleted, the compiler would see
// a block from operator new reach free() and warn of a mismatch this
// replacement pair does not have.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

// The Arabic combining marks.
std::wstring ArabicMarks() {
    std::wstring marks;
    for (auto [first, last] : {std::pair{0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC},
                               {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}})
        for (int mark = first; mark <= last; ++mark) marks += static_cast<wchar_t>(mark);
    return marks;
}

// A face with Arabic letters: the default font's, else the one the
// fallback takes for them.
std::wstring ArabicFace(HDC dc) {
    const std::wstring fallback = FallbackFace(dc, 0x0644);
    return fallback.empty() ? L"Tahoma" : fallback;
}

}  // namespace

// Lam and alef join into one glyph and a mark after them joins it too; each
// character still gets its own width, and none past the text's end.
TEST(ShapedText, LamAlefWithAMarkIsMeasuredWithinItsCharacters) {
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring face = ArabicFace(dc);
    constexpr int kGuard = -777;
    int shaped = 0;
    for (const auto& [weight, italic] : {std::pair{FW_NORMAL, 0}, {FW_BOLD, 0}, {FW_NORMAL, 1}}) {
        const TGdiObject<HFONT> font(
            CreateFontW(-20, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face.c_str()));
        TSelectObject selected(dc, font.Get());
        for (wchar_t mark : ArabicMarks()) {
            for (const std::wstring& text :
                 {std::wstring{0x0644, 0x0627, mark}, std::wstring{0x0628, 0x0644, 0x0627, mark, 0x0020, 0x0628}}) {
                SCOPED_TRACE(testing::Message() << "weight " << weight << ", italic " << italic << ", mark U+"
                                                << std::hex << static_cast<int>(mark) << ", length " << text.size());
                std::vector<int> extents(text.size() * 3, kGuard);
                const bool shapedHere = ShapedExtents(dc, text, extents.data());
                for (size_t i = text.size(); i < extents.size(); ++i) ASSERT_EQ(extents[i], kGuard) << i;
                // A style of the face without Arabic is left to GDI (and the fallback).
                if (!shapedHere) continue;
                ++shaped;
                for (size_t i = 1; i < text.size(); ++i) EXPECT_GE(extents[i], extents[i - 1]);
                EXPECT_GT(extents[text.size() - 1], 0);
                EXPECT_EQ(DrawnWidth(dc, text), extents[text.size() - 1]);
            }
        }
    }
    EXPECT_GT(shaped, 0);
}

// Text without a right-to-left character is GDI's width, found without a
// buffer: measuring and painting ask for it at every line.
TEST(ShapedText, OtherTextIsMeasuredWithoutAHeapBlock) {
    auto page = Filled(10, 10, clWhite);
    HDC dc = page->Canvas().Handle();
    const std::wstring text = L"A line of Latin text, 1.5 \x00E9t\x00E9";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
    allocations = 0;
    counting = true;
    const int width = DrawnWidth(dc, text);
    counting = false;
    EXPECT_EQ(width, size.cx);
    EXPECT_EQ(allocations, 0);
}
