/*
 * Describes pixel formats as a mask, shift and bit count per channel, and packs or unpacks 8-bit
 * channel values against them. SetMasks and SetBumpMasks derive the shift and count from each
 * mask. Pack and Unpack use those values to move 8-bit values into and out of a pixel word.
 * ozmDescribeFormat maps device formats to masks, and ozmFormatBits gives their bits per pixel.
 */
#include "engine/render/draw/ozmpixelformat.h"

void ozmMaskShift(uint32_t mask, uint32_t& shift, uint32_t& count)
{
    shift = 0;
    count = 0;
    // A zero mask leaves shift and count at 0, which the pack and unpack helpers treat as an
    // absent channel.
    if (mask == 0)
        return;
    // Example: 0x7E0 gives shift 5 and count 6. Only the lowest run of set bits is counted.
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++count;
    }
}

void ozmPixelFormat::SetMasks(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue)
{
    alphaMask = alpha;
    redMask = red;
    greenMask = green;
    blueMask = blue;
    // colorMask is the union of the three colour masks, without alpha.
    colorMask = red | green | blue;
    ozmMaskShift(alpha, shift[kAlpha], count[kAlpha]);
    ozmMaskShift(red, shift[kRed], count[kRed]);
    ozmMaskShift(green, shift[kGreen], count[kGreen]);
    ozmMaskShift(blue, shift[kBlue], count[kBlue]);
}

void ozmPixelFormat::SetBumpMasks(uint32_t u, uint32_t v, uint32_t luminance)
{
    bumpUMask = u;
    bumpVMask = v;
    luminanceMask = luminance;
    ozmMaskShift(u, shift[kBumpU], count[kBumpU]);
    ozmMaskShift(v, shift[kBumpV], count[kBumpV]);
    ozmMaskShift(luminance, shift[kLuminance], count[kLuminance]);
}

namespace {

uint32_t PackChannel(uint32_t v, uint32_t shift, uint32_t count)
{
    if (count == 0)
        return 0;
    // Wider channels scale up and narrower ones drop low bits. Example: 200 in a 5-bit channel
    // becomes 200 >> 3 = 25, and 255 in a 10-bit channel becomes 1020.
    if (count >= 8)
        return (v << (count - 8)) << shift;
    return (v >> (8 - count)) << shift;
}

uint32_t UnpackChannel(uint32_t word, uint32_t mask, uint32_t shift, uint32_t count)
{
    if (count == 0)
        return 0;
    const uint32_t v = (word & mask) >> shift;
    // The reverse of PackChannel: a 5-bit 25 comes back as 25 << 3 = 200, and a 10-bit 1020 comes
    // back as 255.
    if (count >= 8)
        return v >> (count - 8);
    // A single bit maps to fully off or fully on, rather than 0 or 128.
    if (count == 1)
        return v ? 255 : 0;
    return v << (8 - count);
}

} // namespace

uint32_t ozmPixelFormat::Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) const
{
    return PackChannel(a, shift[kAlpha], count[kAlpha]) | PackChannel(r, shift[kRed], count[kRed]) |
           PackChannel(g, shift[kGreen], count[kGreen]) | PackChannel(b, shift[kBlue], count[kBlue]);
}

void ozmPixelFormat::Unpack(uint32_t word, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b) const
{
    a = UnpackChannel(word, alphaMask, shift[kAlpha], count[kAlpha]);
    r = UnpackChannel(word, redMask, shift[kRed], count[kRed]);
    g = UnpackChannel(word, greenMask, shift[kGreen], count[kGreen]);
    b = UnpackChannel(word, blueMask, shift[kBlue], count[kBlue]);
}

ozmPixelFormat ozmDescribeFormat(gfx::D3DFORMAT format)
{
    ozmPixelFormat f;
    // Formats not listed here leave the masks as the default-constructed ozmPixelFormat has them.
    switch (format) {
    case gfx::D3DFMT_R8G8B8:
    case gfx::D3DFMT_X8R8G8B8:
        f.SetMasks(0, 0xFF0000, 0xFF00, 0xFF);
        break;
    case gfx::D3DFMT_A8R8G8B8:
        f.SetMasks(0xFF000000, 0xFF0000, 0xFF00, 0xFF);
        break;
    case gfx::D3DFMT_R5G6B5:
        f.SetMasks(0, 0xF800, 0x7E0, 0x1F);
        break;
    case gfx::D3DFMT_X1R5G5B5:
        f.SetMasks(0, 0x7C00, 0x3E0, 0x1F);
        break;
    case gfx::D3DFMT_A1R5G5B5:
        f.SetMasks(0x8000, 0x7C00, 0x3E0, 0x1F);
        break;
    case gfx::D3DFMT_A4R4G4B4:
        f.SetMasks(0xF000, 0xF00, 0xF0, 0xF);
        break;
    case gfx::D3DFMT_R3G3B2:
        f.SetMasks(0, 0xE0, 0x1C, 0x3);
        break;
    case gfx::D3DFMT_A8:
        f.SetMasks(0xFF, 0, 0, 0);
        break;
    case gfx::D3DFMT_A8R3G3B2:
        f.SetMasks(0xFF00, 0xE0, 0x1C, 0x3);
        break;
    case gfx::D3DFMT_X4R4G4B4:
        f.SetMasks(0, 0xF00, 0xF0, 0xF);
        break;
    case gfx::D3DFMT_V8U8:
        // Bump formats set only the bump and luminance masks; the colour masks are left untouched.
        f.SetBumpMasks(0xFF, 0xFF00, 0);
        break;
    case gfx::D3DFMT_L6V5U5:
        f.SetBumpMasks(0x1F, 0x3E0, 0xFC00);
        break;
    case gfx::D3DFMT_X8L8V8U8:
        f.SetBumpMasks(0xFF, 0xFF00, 0xFF0000);
        break;
    default:
        break;
    }
    return f;
}

int32_t ozmFormatBits(gfx::D3DFORMAT format)
{
    // Formats not listed here give 0 bits.
    switch (format) {
    case gfx::D3DFMT_R8G8B8:
        return 24;
    case gfx::D3DFMT_A8R8G8B8:
    case gfx::D3DFMT_X8R8G8B8:
    case gfx::D3DFMT_A2R10G10B10:
    case gfx::D3DFMT_X8L8V8U8:
        return 32;
    case gfx::D3DFMT_R5G6B5:
    case gfx::D3DFMT_X1R5G5B5:
    case gfx::D3DFMT_A1R5G5B5:
    case gfx::D3DFMT_A4R4G4B4:
    case gfx::D3DFMT_A8R3G3B2:
    case gfx::D3DFMT_X4R4G4B4:
    case gfx::D3DFMT_V8U8:
    case gfx::D3DFMT_L6V5U5:
        return 16;
    case gfx::D3DFMT_R3G3B2:
    case gfx::D3DFMT_A8:
        return 8;
    default:
        return 0;
    }
}
