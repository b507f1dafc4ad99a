#include "platform/system/heappolicy.h"

#include <malloc.h>

namespace platform {

bool HoldFreedHeapMemory()
{
    // Either setting fixes both thresholds: the library stops moving them with the sizes it sees.
    const bool trim = mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeldFreeBytes)) == 1;
    const bool mmap = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes)) == 1;
    return trim && mmap;
}

} // namespace platform
