// Writer of TGA pictures (the data generator's pictures, the built-in font and the tests).
//
// Writes a 32-bit engine image as an uncompressed (type 2) or run-length coded (type 10)
// true-colour TGA of 24 or 32 bits, with the top row or the bottom row stored first
// (descriptor bit 5). Run-length packets never cross a row.
#pragma once

#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <vector>

struct ozmTgaWriteOptions {
    int depth = 32;        // 24 or 32
    bool rle = false;      // type 10 instead of type 2
    bool topFirst = false; // descriptor bit 5
};

bool ozmWriteTga(const ozmImage& image, const ozmTgaWriteOptions& options, std::vector<uint8_t>& out);
