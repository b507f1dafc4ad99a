// Limits the song and movie readers set on FFmpeg before it reads a file from outside.
#pragma once

#include <cstddef>

namespace platform {

// Enough to recognise a container behind a large tag, and to measure its stream.
inline constexpr const char* kProbeBytes = "5000000";
inline constexpr const char* kAnalyzeMicroseconds = "5000000";

// The largest single block the library may allocate. A damaged header can state a chunk of
// gigabytes; no song or video frame needs a block this large.
inline constexpr size_t kLargestBlock = 256u << 20;

} // namespace platform
