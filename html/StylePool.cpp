#include "html/StylePool.h"

#include <cstddef>

namespace kf {

std::pmr::memory_resource& StylePool() {
    // Blocks up to 4 KB (an element's values are about 3 KB with the shared
    // pointer's count), taken from the heap 64 at a time at most. Never
    // destroyed: a style value may be released by another object's
    // destructor at the process's exit, after the pool's would have run.
    static auto* pool = new std::pmr::synchronized_pool_resource(
        std::pmr::pool_options{.max_blocks_per_chunk = 64, .largest_required_pool_block = 4096});
    return *pool;
}

}  // namespace kf
