// Reader of TGA pictures.
//
// Decodes uncompressed (type 2) and run-length coded (type 10) true-colour pictures of 24 or
// 32 bits into a 32-bit engine image with the top row first and each row from the left. The
// descriptor's origin bits say how the file stores them: bit 5 set, the top row first (else the
// bottom row); bit 4 set, each row from its right end (else from its left). 24-bit pixels get
// alpha 255; the image is marked as having alpha when any pixel's alpha is below 255. Anything
// malformed or short is rejected with null.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmbytesource.h"
#include "engine/render/texture/ozmimage.h"

#include <cstddef>
#include <cstdint>

class ozmTgaReader : public ozmFileReader {
public:
    // Opens name (the engine's packs first, then the disk) and decodes it; a null name decodes
    // the file the reader already has open. The caller owns the image; null when the file
    // cannot be opened or is rejected. The reader is closed afterwards.
    ozmImage* Load(const char* name);
    // Decodes a TGA held in memory (the built-in font picture).
    ozmImage* LoadFromMemory(const void* data, int size);
    // Decodes a whole TGA file held in memory; the caller owns the image. Null when rejected.
    static ozmImage* Decode(const uint8_t* data, size_t size);
    // Decodes a TGA file from the source's read position on.
    static ozmImage* Decode(ozmByteSource& source);
};
