#include "tests/html/paint/AllocationCount.h"

#include <cstdlib>
#include <new>

std::atomic<bool> counting = false;
std::atomic<int> allocations = 0;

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
