// The style values of a page take no heap block of their own: under Wine a
// heap that an earlier page left with many freed blocks made every element
// of the next page walk past them all, and a deeply nested page hung.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "html/DocumentTree.h"
#include "html/ReadHTML.h"

using namespace kf;

namespace {

// Set, the program's allocations of 256 bytes to 4 KB are counted: the
// sizes Wine's heap keeps on lists it searches from the start.
std::atomic<bool> counting = false;
std::atomic<int> listedBlocks = 0;

}  // namespace

void* operator new(size_t size) {
    if (counting && size >= 256 && size <= 4096) ++listedBlocks;
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}
// Out of line: inlined where a test object is deleted, the compiler would see
// a block from operator new reach free() and warn of a mismatch this
// replacement pair does not have.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

// Each run opens four elements, a link among them that closes the one before
// and is styled in its visited and hover states too.
TEST(StylePool, NestedElementsTakeNoHeapBlockEach) {
    constexpr int kRuns = 2000;
    std::wstring html = L"<html><body>kept";
    for (int i = 0; i < kRuns; ++i) html += L"<b><font size=+1><a href=x><span>";
    TBuffer buffer(html + L"unclosed</body></html>", L"");
    ThtDocument document;
    counting = true;
    THtmlParser(buffer).ParseHTML(document);
    counting = false;
    EXPECT_LT(listedBlocks, kRuns / 10);
}
