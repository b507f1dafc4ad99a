// Reader of BMP pictures.
//
// Decodes 1-, 4- and 8-bit palette pictures (8-bit also run-length coded, deltas included),
// and 24- and 32-bit pictures, bottom-up or top-down, into a 32-bit engine image with the top
// row first. Pixels that run-length codes skip are black with alpha 0. Pixel
// data starts where the header's data offset says. Palette and 24-bit pixels get alpha 0;
// 32-bit pixels are copied as they stand. Anything malformed or short is rejected with null.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmbytesource.h"
#include "engine/render/texture/ozmimage.h"

#include <cstddef>
#include <cstdint>

class ozmBmpReader : public ozmFileReader {
public:
    // Opens name (the engine's packs first, then the disk) and decodes it; a null or empty
    // name decodes the file the reader already has open. The caller owns the image; null when
    // the file cannot be opened or is rejected. The reader is closed afterwards.
    ozmImage* Load(const char* name);
    // Decodes a whole BMP file held in memory; the caller owns the image. Null when rejected.
    static ozmImage* Decode(const uint8_t* data, size_t size);
    // Decodes a BMP file from the source's read position on.
    static ozmImage* Decode(ozmByteSource& source);
};
