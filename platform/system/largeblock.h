// Zero-filled memory blocks for large pictures.
//
// A picture of many megabytes is written once, front to back, right after it is allocated, so
// the cost of its memory is the first touch of each page. Blocks of kLargeBlockBytes or more
// get a mapping of their own, set on 2 MB boundaries and marked for the system's large pages
// where it has them: a few hundred times fewer page faults than 4 kB pages, with nothing lost
// at the ends (the part of the block outside whole large pages keeps small pages). Fresh
// mappings read as zero, so no pass clears them. Smaller blocks come from the ordinary heap.
#pragma once

#include <cstddef>

namespace platform {

constexpr size_t kLargeBlockBytes = size_t{8} << 20;

// A block of size bytes, every byte zero; null when size is 0 or memory runs out.
void* AllocateZeroedBlock(size_t size);
// Frees a block of AllocateZeroedBlock, given the same size; a null block is ignored.
void FreeZeroedBlock(void* block, size_t size);

} // namespace platform
