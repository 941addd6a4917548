// The style values of a page take no heap block of their own: under Wine a
// heap that an earlier page left with many freed blocks made every element
// of the next page walk past them all, and a deeply nested page hung.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "html/DocumentTree.h"
#include "html/ReadHTML.h"
#include "html/StylePool.h"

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

namespace {

// What the process holds of its own, as the system counts it.
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

}  // namespace

// A setup shows a big page and then others: what the big page's style
// values took goes back when its document goes, where the pool kept it all
// for later pages.
TEST(StylePool, AFreedPageGivesItsMemoryBack) {
    const size_t before = PrivateBytes();
    size_t taken = 0;
    {
        std::wstring html = L"<html><body>";
        for (int i = 0; i < 6000; ++i) html += L"<b>bold</b> <i>italic</i> ";
        TBuffer buffer(html + L"</body></html>", L"");
        ThtDocument document;
        THtmlParser(buffer).ParseHTML(document);
        // The text's 12,000 elements keep their values, of about 3 KB each.
        taken = PrivateBytes() - before;
        ASSERT_GT(taken, 30u << 20);
    }
    EXPECT_LT(PrivateBytes() - before, taken / 4) << taken / 1048576 << " MB taken";
}
