#include "html/StylePool.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>

namespace kf {
namespace {

// A slab is one allocation of the system's granularity, so that a block's
// slab is its address with the low bits cleared.
constexpr size_t kSlabBytes = 64 * 1024;
constexpr size_t kGrain = 64;
constexpr size_t kLargestBlock = 4096;  // an element's values are about 3 KB with the shared pointer's count

struct TSizeClass;

struct TFreeBlock {
    TFreeBlock* Next;
};

struct alignas(kGrain) TSlab {
    TSizeClass* Owner = nullptr;
    TSlab *Prev = nullptr, *Next = nullptr;  // on its class's list of slabs with free blocks
    TFreeBlock* Free = nullptr;              // blocks given back
    size_t Carved = 0;                       // blocks handed out at least once
    size_t Used = 0;
};

struct TSizeClass {
    size_t BlockBytes = 0;
    TSlab* Open = nullptr;   // slabs with a free block, the last one given back to first
    TSlab* Spare = nullptr;  // one empty slab kept, so that a page's last element does not
                             // give back the slab the next one takes again
    size_t Capacity() const { return (kSlabBytes - sizeof(TSlab)) / BlockBytes; }
};

class TStylePool final : public std::pmr::memory_resource {
private:
    void* do_allocate(size_t bytes, size_t alignment) override {
        if (bytes > kLargestBlock || alignment > kGrain)
            return std::pmr::new_delete_resource()->allocate(bytes, alignment);
        std::lock_guard lock(mutex_);
        TSizeClass& size = ClassOf(bytes);
        TSlab* slab = size.Open ? size.Open : size.Spare ? Revive(size) : NewSlab(size);
        void* block = Take(*slab);
        if (!slab->Free && slab->Carved == size.Capacity()) Unlink(*slab);
        return block;
    }

    void do_deallocate(void* block, size_t bytes, size_t alignment) override {
        if (bytes > kLargestBlock || alignment > kGrain)
            return std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
        std::lock_guard lock(mutex_);
        auto* slab = reinterpret_cast<TSlab*>(reinterpret_cast<uintptr_t>(block) & ~(kSlabBytes - 1));
        TSizeClass& size = *slab->Owner;
        const bool wasFull = !slab->Free && slab->Carved == size.Capacity();
        slab->Free = new (block) TFreeBlock{slab->Free};
        --slab->Used;
        if (wasFull) PushOpen(*slab);
        if (slab->Used == 0) Retire(*slab);
    }

    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

    TSizeClass& ClassOf(size_t bytes) {
        const size_t index = (std::max<size_t>(bytes, 1) + kGrain - 1) / kGrain;
        TSizeClass& size = classes_[index];
        size.BlockBytes = index * kGrain;
        return size;
    }

    TSlab* NewSlab(TSizeClass& size) {
        void* memory = VirtualAlloc(nullptr, kSlabBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!memory) throw std::bad_alloc();
        auto* slab = new (memory) TSlab{.Owner = &size};
        PushOpen(*slab);
        return slab;
    }

    static TSlab* Revive(TSizeClass& size) {
        TSlab* slab = std::exchange(size.Spare, nullptr);
        PushOpen(*slab);
        return slab;
    }

    static void* Take(TSlab& slab) {
        ++slab.Used;
        if (TFreeBlock* block = slab.Free) {
            slab.Free = block->Next;
            return block;
        }
        return reinterpret_cast<char*>(&slab + 1) + slab.Carved++ * slab.Owner->BlockBytes;
    }

    static void PushOpen(TSlab& slab) {
        TSizeClass& size = *slab.Owner;
        slab.Prev = nullptr, slab.Next = size.Open;
        if (size.Open) size.Open->Prev = &slab;
        size.Open = &slab;
    }

    static void Unlink(TSlab& slab) {
        if (slab.Prev) slab.Prev->Next = slab.Next;
        else slab.Owner->Open = slab.Next;
        if (slab.Next) slab.Next->Prev = slab.Prev;
        slab.Prev = slab.Next = nullptr;
    }

    // An empty slab becomes the class's spare, and the spare before it goes
    // back to the system.
    void Retire(TSlab& slab) {
        TSizeClass& size = *slab.Owner;
        Unlink(slab);
        if (TSlab* old = size.Spare) VirtualFree(old, 0, MEM_RELEASE);
        slab.Free = nullptr, slab.Carved = 0;
        size.Spare = &slab;
    }

    std::mutex mutex_;
    std::array<TSizeClass, kLargestBlock / kGrain + 1> classes_{};
};

TStylePool& Pool() {
    // Never destroyed: a style value may be released by another object's
    // destructor at the process's exit, after the pool's would have run.
    static auto* pool = new TStylePool;
    return *pool;
}

}  // namespace

std::pmr::memory_resource& StylePool() { return Pool(); }

}  // namespace kf
