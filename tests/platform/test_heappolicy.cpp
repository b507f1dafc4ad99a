#include "platform/system/heappolicy.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

namespace {

long MinorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Frames that each take two working blocks, write them and free them, the later one first:
// the freed memory ends up at the top of the heap every frame.
long FaultsOverFrames(int frames, size_t blockBytes)
{
    const long before = MinorFaults();
    for (int f = 0; f < frames; ++f) {
        auto* a = static_cast<char*>(std::malloc(blockBytes));
        auto* b = static_cast<char*>(std::malloc(blockBytes));
        if (a == nullptr || b == nullptr)
            std::abort();
        std::memset(a, f, blockBytes);
        std::memset(b, f + 1, blockBytes);
        // Keeps the writes: the compiler may not drop blocks whose bytes are read.
        if (a[blockBytes / 2] == b[blockBytes / 3])
            std::abort();
        std::free(b);
        std::free(a);
    }
    return MinorFaults() - before;
}

// GCC names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZM_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZM_UNDER_ASAN 1
#endif
#endif

TEST(HeapPolicy, AFramesFreedMemoryIsReusedWithoutFaultingItInAgain)
{
#if defined(ZM_UNDER_ASAN)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks aside and ignores the thresholds";
#endif
    ASSERT_TRUE(platform::HoldFreedHeapMemory());
    // Two blocks of 96 kB free 192 kB at the heap's top (the library's default gives back 128 kB);
    // two of 6 MB are each above its default size for a mapping of their own.
    for (size_t block : {size_t{96} << 10, size_t{6} << 20}) {
        FaultsOverFrames(2, block); // the first touch of the pages
        const long faults = FaultsOverFrames(20, block);
        // 20 frames of two 96 kB blocks fault about 1000 pages in when memory goes back each
        // frame; a handful is the test's own noise.
        EXPECT_LE(faults, 8) << block << " byte blocks";
    }
}

} // namespace
