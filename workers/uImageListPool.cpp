#include "workers/uImageListPool.h"

namespace kf {

namespace {

std::unique_ptr<TImageListPool> pool;

}  // namespace

TImageListPool& ImageListPool() {
    if (!pool) pool = std::make_unique<TImageListPool>();
    return *pool;
}

void FreeImageListPool() { pool.reset(); }

}  // namespace kf
