// Every test program ends with 0xC00000FD when a stack overflows: under
// Wine it ended with 0, and its run passed.
#include "engine/platform/StackOverflowExit.h"

namespace {

struct TOverflowEnding {
    TOverflowEnding() { kf::EndProcessOnStackOverflow(); }
};
const TOverflowEnding overflowEnding;

}  // namespace
