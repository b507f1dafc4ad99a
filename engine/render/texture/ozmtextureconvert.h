// The device-independent work of a texture upload: choosing the device format and size, and
// converting an image into one locked level.
//
// The device texture class calls these between its device's Lock and Unlock; they touch only
// memory, so they are tested without a device.
#pragma once

#include "engine/core/ozmcolor.h"
#include "engine/render/draw/ozmpixelformat.h"
#include "engine/render/texture/ozmimage.h"

#include <cstdint>

// The device format for a raw (DDS) image's record: DXT1..DXT5 for the compression kinds
// (bits 16), else the plain format whose masks match; a 32-bit image without an alpha mask is
// X8R8G8B8, a 24-bit one R8G8B8. False when nothing matches.
bool ozmMatchFormat(const ozmPixelFormat& raw, int32_t imageBits, gfx::D3DFORMAT& format, int32_t& bits);

// The alpha-capable candidates tried, in order, on a display of the given format; count 0 for
// displays the list does not cover.
int ozmAlphaFormatCandidates(gfx::D3DFORMAT displayFormat, gfx::D3DFORMAT candidates[4]);

// Texture size for an image: rounded up to powers of two when the device needs them, made
// square when it needs that, then clamped to its largest texture.
void ozmTextureSize(int32_t& width, int32_t& height, bool pow2, bool squareOnly, int32_t maxWidth,
                    int32_t maxHeight);

struct ozmLevelTarget {
    uint8_t* bits = nullptr; // locked level
    int32_t pitch = 0;       // bytes per row (per row of blocks for DXT)
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0; // of the device format (16, 24 or 32) for plain copies
    ozmPixelFormat format;    // described device format
};

// Copies the raw image level of the target's size byte for byte, row by row at the target's
// pitch; returns the bytes copied (0 when the image has no level of that size).
uint32_t ozmCopyRawLevel(const ozmImage& image, const ozmLevelTarget& target);

// Converts level 0 of an engine-layout image into the target by nearest neighbour, with the
// colour range (when it differs from black to white), the colour key of flags bit 0 (white)
// or 1 (black) on formats with alpha, and flags bit 4 writing rows bottom-up. Returns the
// image bytes the level accounts for. False for depths it cannot convert.
bool ozmConvertImageLevel(const ozmImage& image, const ozmLevelTarget& target, uint32_t flags,
                          const ozmColor& low, const ozmColor& high, uint32_t& uploaded);

// Height map (blue byte, signed) to bump offsets and luminance for a bump format, sampled by
// nearest neighbour when the sizes differ.
bool ozmConvertBumpLevel(const ozmImage& image, const ozmLevelTarget& target, uint32_t& uploaded);
