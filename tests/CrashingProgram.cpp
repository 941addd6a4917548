// A program that crashes at once: the crash tests run it through wine-run,
// which must report the crash as a failure instead of waiting for a crash
// dialog nobody can close. With "stack" it overflows its stack, as a test
// program can (which under Wine ended with 0).
#include "tests/StackOverflow.h"

#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "stack") == 0) return kf::test::OverflowTheStack(0);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
