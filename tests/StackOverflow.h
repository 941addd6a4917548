#pragma once
// Recursion without end that the compiler can neither see through nor turn
// into a loop: the stack of the thread that calls it overflows.

namespace kf::test {

// Always true; the compiler cannot know it.
inline volatile bool overflowDeeper = true;

[[gnu::noinline]] inline int OverflowTheStack(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return overflowDeeper ? OverflowTheStack(depth + 1) + frame[0] : frame[0];
}

}  // namespace kf::test
