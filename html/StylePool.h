#pragma once
// Where the parser's style values live: every element's TProperties, and
// the link state fonts its descendants share, come from one pool of blocks
// of their sizes instead of from the process heap.
//
// Wine's heap keeps its free blocks of 256 to 512 bytes, and of 1 to 4 KB,
// on lists that each allocation walks from the start for the first block
// that fits. A page that freed many blocks of such sizes left thousands
// too small for the next page's style values, and every element of that
// page walked past all of them: a deeply nested page took many times longer
// after another page than alone. The pool takes its memory from the system
// in slabs of its own, outside the heap, and hands back the block freed
// last, whatever ran before.
//
// A slab whose blocks are all free goes back to the system, but for one
// kept for each size: a setup that shows a big page and then others gets
// the big page's memory back when its document goes.
#include <memory_resource>

namespace kf {

// Shared by every thread.
std::pmr::memory_resource& StylePool();

}  // namespace kf
