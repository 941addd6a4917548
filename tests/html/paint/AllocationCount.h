#pragma once
// The test program's allocations, counted while Counting is set: a test
// counts the work of a step in the blocks it allocates. A program that
// includes this links tests/html/paint/AllocationCount.cpp, which replaces
// operator new.
#include <atomic>

extern std::atomic<bool> counting;
extern std::atomic<int> allocations;
