// How the process's heap gives memory back to the system.
//
// A frame takes and frees the same working memory every time: the GL driver's per-draw vertex
// arrays (up to tens of MB for a large mesh) and its binning blocks, our own per-frame buffers.
// With the C library's default thresholds, memory freed at the top of the heap goes back to the
// system as soon as 128 kB lie free there, and large blocks get mappings of their own that are
// unmapped on free; the next frame then faults every page in again, and whether that happens
// depends on what else happens to sit at the top of the heap. Holding freed memory makes a
// frame's cost the same every time.
#pragma once

#include <cstddef>

namespace platform {

// Freed heap memory stays with the process up to this much at the heap's top.
constexpr size_t kHeldFreeBytes = size_t{256} << 20;
// Blocks below this size come from the heap (and are reused), never from mappings of their own.
constexpr size_t kOwnMappingBytes = size_t{32} << 20;

// Sets the thresholds above for the whole process; call once at start, before the device is
// made. False when the C library refuses them (the defaults then stay).
bool HoldFreedHeapMemory();

} // namespace platform
