#include "engine/core/BlockPool.h"

namespace kestrel {
namespace {

struct FreeBlock {
    FreeBlock* next;
};

constexpr std::size_t CLASSES = BlockPool::LARGEST / BlockPool::GRAIN;

// Trivially destructible, so they stay readable through the whole of the thread's end, after the
// drain below has run.
thread_local FreeBlock* freeLists[CLASSES] = {};   // by size class; each block GRAIN * (class + 1) bytes
thread_local bool armed = false;                     // the drain below will run at this thread's end
thread_local bool drained = false;                   // this thread's lists went back to the heap

// Gives this thread's free blocks back to the heap when the thread ends. Made at the first block
// a thread frees (a thread may free blocks it never allocated: a worker dropping a handle).
struct Drain {
    bool made = true;
    ~Drain()
    {
        drained = true;
        for (FreeBlock*& list : freeLists)
            while (FreeBlock* b = list) {
                list = b->next;
                ::operator delete(b);
            }
    }
};
thread_local Drain drain;

constexpr std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / BlockPool::GRAIN; }

}  // namespace

void* BlockPool::Allocate(std::size_t size)
{
    if (!POOLING || size > LARGEST)
        return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = freeLists[c]) {
        freeLists[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * GRAIN);
}

void BlockPool::Free(void* block, std::size_t size) noexcept
{
    if (!block)
        return;
    if (!POOLING || size > LARGEST || drained) {
        ::operator delete(block);
        return;
    }
    if (!armed)
        armed = drain.made;   // constructs this thread's drain
    const std::size_t c = ClassOf(size);
    freeLists[c] = new (block) FreeBlock{freeLists[c]};
}

}  // namespace kestrel
