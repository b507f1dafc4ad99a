// Description of a device pixel format by its channel masks.
//
// A record lists, for alpha, red, green, blue, bump U, bump V and luminance, where each
// channel's lowest bit sits (shift) and how many bits it has (count), derived from the masks;
// block-compressed formats carry only their compression kind (1 to 5 for DXT1 to DXT5).
// Images read from DDS files carry one (the layout of their raw bytes); textures describe
// their device format with one to convert pixels into it.
#pragma once

#include <cstdint>

#include "platform/gfx/gfxtypes.h"

struct ozmPixelFormat {
    // Channel order of the shift and count tables.
    enum Channel { kAlpha, kRed, kGreen, kBlue, kBumpU, kBumpV, kLuminance, kChannels };

    uint32_t shift[kChannels] = {};
    uint32_t count[kChannels] = {};
    uint32_t alphaMask = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t colorMask = 0; // red | green | blue
    uint32_t bumpUMask = 0;
    uint32_t bumpVMask = 0;
    uint32_t luminanceMask = 0;
    uint32_t compression = 0; // 0 none, 1..5 DXT1..DXT5

    // Sets the colour masks (and the colour mask) and derives their shifts and counts.
    void SetMasks(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue);
    // Sets the bump and luminance masks and derives their shifts and counts.
    void SetBumpMasks(uint32_t u, uint32_t v, uint32_t luminance);

    // Packs 8-bit channels: each channel >> (8 - its count) << its shift; a channel the
    // format lacks contributes nothing.
    uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) const;
    // Splits a word into 8-bit channels, each widened by << (8 - its count); a one-bit alpha
    // becomes 0 or 255, and a format without an alpha mask gives alpha 0.
    void Unpack(uint32_t word, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) const;

    bool operator==(const ozmPixelFormat&) const = default;
};

// Number of zero bits below a mask's lowest one bit, and the length of the run of one bits
// from there (0 and 0 for a zero mask).
void ozmMaskShift(uint32_t mask, uint32_t& shift, uint32_t& count);

// Fills a record for a device format; unknown formats give an all-zero record.
ozmPixelFormat ozmDescribeFormat(gfx::D3DFORMAT format);
// Bits per pixel of a plain device format, 0 when unknown.
int32_t ozmFormatBits(gfx::D3DFORMAT format);
