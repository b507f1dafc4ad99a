// Reader of DDS pictures.
//
// Keeps the file's own pixel layout where a device format has it: the image is marked raw, its
// pixel format record holds the file's masks (or the DXT kind), and its levels are the file's
// levels byte for byte. Uncompressed layouts no device format has (grey levels, whose mask
// stands in the red field, or red and blue swapped) are widened to 32-bit A8R8G8B8, or
// X8R8G8B8 without alpha, so every picture the reader gives can become a texture.
// Block-compressed files (DXT1 to DXT5) give 64 or 128 bits per pixel and levels sized in
// whole 4 x 4 blocks. A mip-mapped file gives as many levels as it stores, up to the full
// chain. Anything malformed, of an unknown coding or short is rejected with null.
#pragma once

#include "engine/core/ozmfilereader.h"
#include "engine/load/ozmbytesource.h"
#include "engine/render/texture/ozmimage.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class ozmDdsReader : public ozmFileReader {
public:
    // Opens name (the engine's packs first, then the disk) and decodes it; a null name decodes
    // the file the reader already has open. The caller owns the image; null when the file
    // cannot be opened or is rejected. The reader is closed afterwards.
    ozmImage* Load(const char* name);
    // Decodes a whole DDS file held in memory; the caller owns the image. Null when rejected.
    static ozmImage* Decode(const uint8_t* data, size_t size);
    // The six faces of a cube-map file (+x, -x, +y, -y, +z, -z), each with its levels. False
    // unless the file is a square cube map with all six faces there.
    static bool DecodeCubeFaces(const uint8_t* data, size_t size, std::unique_ptr<ozmImage> faces[6]);
    // The same from the source's read position on.
    static bool DecodeCubeFaces(ozmByteSource& source, std::unique_ptr<ozmImage> faces[6]);

    // Decodes a DDS file from the source's read position on.
    static ozmImage* Decode(ozmByteSource& source);

private:
    // The picture the 128-byte header describes, its levels taken from the source.
    static ozmImage* DecodeAt(const uint8_t* header, ozmByteSource& source);
};
