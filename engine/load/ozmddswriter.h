// Writer of DDS pictures (the data generator's compressed textures and the tests).
//
// Writes a 32-bit engine image as DXT1, DXT5 (block-compressed by our own encoder) or
// uncompressed A8R8G8B8 / X8R8G8B8, optionally with the full mip chain, each smaller level a
// 2 x 2 box average of the one above. Compressed levels take whole 4 x 4 blocks, so a 2 x 2
// or 1 x 1 level still stores one block.
#pragma once

#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <vector>

enum class ozmDdsCoding { DXT1, DXT5, A8R8G8B8, X8R8G8B8 };

struct ozmDdsWriteOptions {
    ozmDdsCoding coding = ozmDdsCoding::DXT5;
    bool mipmaps = false;
};

bool ozmWriteDds(const ozmImage& image, const ozmDdsWriteOptions& options, std::vector<uint8_t>& out);

// The mip chain the writer stores: a 32-bit image with every level filled from level 0.
ozmImage* ozmBuildMipChain(const ozmImage& image);
