#include "engine/core/BlockPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrel {
namespace {

// Live blocks of sizes on both sides of each class boundary and of the largest pooled size are
// aligned as the heap's and never overlap; a freed block comes back for a request of its own size
// class only.
TEST(BlockPoolTest, LiveBlocksAreAlignedAndApartAndAFreedOneServesItsClassOnly)
{
    const std::vector<std::size_t> sizes{1, 15, 16, 17, 32, 33, 100, BlockPool::LARGEST - 1,
                                         BlockPool::LARGEST, BlockPool::LARGEST + 1, 4000};
    struct Live {
        unsigned char* at;
        std::size_t size;
    };
    std::vector<Live> live;
    for (int round = 0; round < 3; ++round)
        for (std::size_t size : sizes) {
            auto* p = static_cast<unsigned char*>(BlockPool::Allocate(size));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % BlockPool::GRAIN, 0u) << size;
            for (const Live& other : live)
                EXPECT_TRUE(p + size <= other.at || other.at + other.size <= p)
                    << size << " bytes overlap a live block of " << other.size;
            std::memset(p, 0xA5, size);   // the whole request is the caller's
            live.push_back({p, size});
        }
    for (const Live& block : live)
        BlockPool::Free(block.at, block.size);

    if (!BlockPool::POOLING)
        return;   // every block is the heap's: nothing to take back
    void* seventeen = BlockPool::Allocate(17);
    BlockPool::Free(seventeen, 17);
    void* larger = BlockPool::Allocate(33);   // the next class up
    EXPECT_NE(larger, seventeen);
    void* same = BlockPool::Allocate(32);   // the same class
    EXPECT_EQ(same, seventeen);
    BlockPool::Free(larger, 33);
    BlockPool::Free(same, 32);
}

}  // namespace
}  // namespace kestrel
