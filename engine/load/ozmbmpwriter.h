// Writer of BMP pictures (the data generator's layout bitmaps and the reader tests).
//
// Writes a 32-bit engine image as a BMP with a 40-byte info header: 1-, 4- or 8-bit palette
// pictures (8-bit optionally run-length coded), or 24- or 32-bit pictures, bottom-up or
// top-down. Palette pictures take the image's distinct colours in order of first appearance
// and fail when there are more than the depth can index; alpha is dropped except at 32 bits.
#pragma once

#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <vector>

struct ozmBmpWriteOptions {
    int bitCount = 24;    // 1, 4, 8, 24 or 32
    bool rle8 = false;    // 8 bits only
    bool topDown = false; // negative height, rows stored top first
};

bool ozmWriteBmp(const ozmImage& image, const ozmBmpWriteOptions& options, std::vector<uint8_t>& out);
