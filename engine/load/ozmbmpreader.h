// Reader of BMP pictures.
//
// Decodes 1-, 4- and 8-bit palette pictures (8-bit also run-length coded), and 24- and 32-bit
// pictures, bottom-up or top-down, into a 32-bit engine image with the top row first. Pixel
// data starts where the header's data offset says. Palette and 24-bit pixels get alpha 0;
// 32-bit pixels are copied as they stand. Anything malformed or short is rejected with null.
#pragma once

#include "engine/render/ozmimage.h"

#include <cstddef>
#include <cstdint>

class ozmBmpReader {
public:
    // Decodes a whole BMP file held in memory; the caller owns the image. Null when rejected.
    static ozmImage* Decode(const uint8_t* data, size_t size);
};
