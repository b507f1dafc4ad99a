// The count of calls the devices' validation refused.
#pragma once

#include <cstdint>

namespace gfx {

// How many calls the validation of any device refused since the program started, in every build
// (debug builds also describe each on the error sink). A frame of a working program adds none.
uint64_t RefusedCallCount();

} // namespace gfx
