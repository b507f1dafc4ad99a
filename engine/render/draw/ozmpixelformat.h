// Description of a device pixel format by its channel masks.
//
// A record lists, for alpha, red, green, blue, bump U, bump V and luminance, where each
// channel's lowest bit sits (shift) and how many bits it has (count), derived from the masks;
// block-compressed formats carry only their compression kind (1 to 5 for DXT1 to DXT5).
// Images read from DDS files carry one (the layout of their raw bytes); textures describe
// their device format with one to convert pixels into it.
#pragma once

#include <cstdint>

// Device format codes (the numeric values of the graphics device's format list).
enum : int32_t {
    OZM_FMT_UNKNOWN = 0,
    OZM_FMT_R8G8B8 = 20,
    OZM_FMT_A8R8G8B8 = 21,
    OZM_FMT_X8R8G8B8 = 22,
    OZM_FMT_R5G6B5 = 23,
    OZM_FMT_X1R5G5B5 = 24,
    OZM_FMT_A1R5G5B5 = 25,
    OZM_FMT_A4R4G4B4 = 26,
    OZM_FMT_R3G3B2 = 27,
    OZM_FMT_A8 = 28,
    OZM_FMT_A8R3G3B2 = 29,
    OZM_FMT_X4R4G4B4 = 30,
    OZM_FMT_A2R10G10B10 = 35,
    OZM_FMT_V8U8 = 60,
    OZM_FMT_L6V5U5 = 61,
    OZM_FMT_X8L8V8U8 = 62,
    OZM_FMT_DXT1 = 0x31545844, // the four letters "DXT1" as a little-endian word
    OZM_FMT_DXT2 = 0x32545844,
    OZM_FMT_DXT3 = 0x33545844,
    OZM_FMT_DXT4 = 0x34545844,
    OZM_FMT_DXT5 = 0x35545844,
};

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

// Fills a record for a device format code; unknown formats give an all-zero record.
ozmPixelFormat ozmDescribeFormat(int32_t format);
// Bits per pixel of a plain device format code, 0 when unknown.
int32_t ozmFormatBits(int32_t format);
