/*
 * Describes the texture pixel formats the device accepts: which are compressed, depth or
 * render-target formats, how many bytes a pixel or 4x4 block takes, and so the row pitch and level
 * size of a locked level. ConvertRowToBGRA widens one row of any uncompressed texture format to 4
 * bytes per pixel in blue, green, red, alpha order. It expands narrow channels by rounding, so a
 * full channel stays 255.
 */
#include "platform/gfx/gfxformat.h"

#include <algorithm>
#include <cstring>

namespace gfx {

bool IsCompressedFormat(D3DFORMAT f)
{
    return f == D3DFMT_DXT1 || f == D3DFMT_DXT2 || f == D3DFMT_DXT3 || f == D3DFMT_DXT4 || f == D3DFMT_DXT5;
}

bool IsTextureFormat(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8:
        return true;
    default:
        return IsCompressedFormat(f);
    }
}

bool IsDepthFormat(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D24FS8:
        return true;
    default:
        return false;
    }
}

bool IsRenderTargetFormat(D3DFORMAT f)
{
    // Targets are read back as 32-bit pixels.
    return f == D3DFMT_A8R8G8B8 || f == D3DFMT_X8R8G8B8;
}

uint32_t FormatUnitBytes(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
        return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
        return 1;
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        return 16;
    default:
        return 0;
    }
}

uint32_t FormatPitch(D3DFORMAT f, uint32_t width)
{
    // DXT rows are rows of 4x4 blocks, rounded up and never below one; DXT1 at width 10 has 3
    // blocks of 8 bytes, so a pitch of 24.
    if (IsCompressedFormat(f))
        return std::max(1u, (width + 3) / 4) * FormatUnitBytes(f);
    return width * FormatUnitBytes(f);
}

uint32_t FormatLevelBytes(D3DFORMAT f, uint32_t width, uint32_t height)
{
    // Compressed heights also count block rows; DXT5 at 16x10 is 4 blocks of 16 bytes per row
    // times 3 rows, so 192 bytes.
    const uint32_t rows = IsCompressedFormat(f) ? std::max(1u, (height + 3) / 4) : height;
    return FormatPitch(f, width) * rows;
}

// Covers more formats than IsTextureFormat accepts, including depth formats and formats that are
// neither texture nor depth formats, because it counts bits for display purposes.
int FormatBits(D3DFORMAT f)
{
    switch (f) {
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8L8V8U8:
    case D3DFMT_Q8W8V8U8:
    case D3DFMT_V16U16:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return 32;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_V8U8:
    case D3DFMT_L6V5U5:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16:
        return 16;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8:
    case D3DFMT_A8P8:
    case D3DFMT_P8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
        return 8;
    default:
        return 0;
    }
}

namespace {

// Widens an n-bit channel to 8 bits (all ones stays all ones).
uint8_t Expand(uint32_t value, int bits)
{
    // Scales to 0 to 255 with rounding; a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31 gives 255.
    const uint32_t max = (1u << bits) - 1;
    return static_cast<uint8_t>((value * 255 + max / 2) / max);
}

} // namespace

// Each source format is read at its own byte stride; formats with no case, DXT included, come out
// as zero bytes.
void ConvertRowToBGRA(D3DFORMAT f, const uint8_t* src, uint8_t* dst, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x) {
        uint8_t* d = dst + x * 4;
        uint16_t w = 0;
        switch (f) {
        case D3DFMT_A8R8G8B8:
            // Stored little-endian, an A8R8G8B8 pixel already reads blue, green, red, alpha in
            // memory, so it is copied as is; the X form copies three bytes and forces full alpha.
            std::memcpy(d, src + x * 4, 4);
            break;
        case D3DFMT_X8R8G8B8:
            std::memcpy(d, src + x * 4, 3);
            d[3] = 255;
            break;
        case D3DFMT_R8G8B8:
            std::memcpy(d, src + x * 3, 3);
            d[3] = 255;
            break;
        case D3DFMT_R5G6B5:
            // The 16-bit word is read in host byte order, with blue in bits 0 to 4, green in 5 to
            // 10 and red in 11 to 15.
            std::memcpy(&w, src + x * 2, 2);
            d[0] = Expand(w & 31, 5);
            d[1] = Expand((w >> 5) & 63, 6);
            d[2] = Expand(w >> 11, 5);
            d[3] = 255;
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            std::memcpy(&w, src + x * 2, 2);
            d[0] = Expand(w & 31, 5);
            d[1] = Expand((w >> 5) & 31, 5);
            d[2] = Expand((w >> 10) & 31, 5);
            // Bit 15 is the alpha bit of A1R5G5B5; the X form ignores it and is always opaque.
            d[3] = (f == D3DFMT_X1R5G5B5 || (w & 0x8000)) ? 255 : 0;
            break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
            std::memcpy(&w, src + x * 2, 2);
            d[0] = Expand(w & 15, 4);
            d[1] = Expand((w >> 4) & 15, 4);
            d[2] = Expand((w >> 8) & 15, 4);
            // A4R4G4B4 0xF80C gives blue 12 to 204, green 0 to 0, red 8 to 136 and alpha 15 to
            // 255.
            d[3] = f == D3DFMT_X4R4G4B4 ? 255 : Expand(w >> 12, 4);
            break;
        case D3DFMT_A8R3G3B2:
        case D3DFMT_R3G3B2: {
            uint8_t b = 0;
            uint8_t a = 255;
            if (f == D3DFMT_A8R3G3B2) {
                std::memcpy(&w, src + x * 2, 2);
                // The low byte holds the 3-3-2 colour and the high byte is alpha, taken without
                // widening.
                b = static_cast<uint8_t>(w & 0xFF);
                a = static_cast<uint8_t>(w >> 8);
            } else {
                b = src[x];
            }
            d[0] = Expand(b & 3, 2);
            d[1] = Expand((b >> 2) & 7, 3);
            d[2] = Expand(b >> 5, 3);
            d[3] = a;
            break;
        }
        case D3DFMT_A8:
            // An alpha-only format becomes black carrying the source byte as alpha.
            d[0] = d[1] = d[2] = 0;
            d[3] = src[x];
            break;
        default:
            std::memset(d, 0, 4);
            break;
        }
    }
}

} // namespace gfx
