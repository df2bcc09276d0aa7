#pragma once
// Fixed-size blocks for what the engine makes and frees over and over: scene objects, their
// components, the control blocks their handles share, an object's component list. A freed block
// goes on a free list of its size class and the next request of that class takes it back, so a
// frame that makes and destroys objects (projectiles) asks the heap for nothing once the counts
// have reached their peak.
//
// Threads: the free lists are per thread. Objects are made and destroyed on the thread of their
// engine (the main thread in the game), but a handle may be released elsewhere (a worker holding
// a Ref to its video player), and so may a control block: a block freed on a thread goes on that
// thread's lists, which only that thread touches, so no list needs a lock. A thread's free blocks
// go back to the heap when it ends; a block freed after that (by a later destructor of the same
// thread) goes to the heap at once.
//
// Memory: a free block is never handed back to the heap while its thread runs, so each size class
// holds at most as many blocks as were ever live at once on that thread (plus those freed there
// after being made on another one).
//
// Under AddressSanitizer every block is the heap's own, so that a use after destruction is still
// reported as one.
#include <cstddef>
#include <new>

namespace kestrel {

class BlockPool {
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool POOLING = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr bool POOLING = false;
#else
    static constexpr bool POOLING = true;
#endif
#else
    static constexpr bool POOLING = true;
#endif
    // Sizes are rounded up to a multiple of GRAIN (so every block is aligned as the heap's are);
    // larger requests than LARGEST go to the heap.
    static constexpr std::size_t GRAIN = alignof(std::max_align_t);
    static constexpr std::size_t LARGEST = 1024;

    static void* Allocate(std::size_t size);
    // size: the one the block was allocated with.
    static void Free(void* block, std::size_t size) noexcept;
};

// A standard allocator over BlockPool (for allocate_shared and containers).
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= BlockPool::GRAIN, "an over-aligned type needs the heap's aligned form");
        return static_cast<T*>(BlockPool::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace kestrel
