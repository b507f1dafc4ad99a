#include "platform/system/largeblock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace platform {

namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

size_t PageRounded(size_t size)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

} // namespace

void* AllocateZeroedBlock(size_t size)
{
    if (size == 0)
        return nullptr;
    if (size < kLargeBlockBytes)
        return std::calloc(size, 1);
    // Mapped with room to move its start to a large-page boundary, then trimmed to the block.
    const size_t length = PageRounded(size);
    const size_t mapped = length + kLargePage;
    void* area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    const uintptr_t base = reinterpret_cast<uintptr_t>(area);
    const uintptr_t start = (base + kLargePage - 1) & ~(kLargePage - 1);
    if (start > base)
        munmap(area, start - base);
    const uintptr_t end = start + length;
    if (base + mapped > end)
        munmap(reinterpret_cast<void*>(end), base + mapped - end);
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block works with small ones.
    madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(start);
}

void FreeZeroedBlock(void* block, size_t size)
{
    if (!block)
        return;
    if (size < kLargeBlockBytes)
        std::free(block);
    else
        munmap(block, PageRounded(size));
}

} // namespace platform
