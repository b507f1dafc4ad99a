/*
 * Helpers that sit between the engine's images and locked device levels. They choose a device
 * format from a raw mask record or from an alpha need, fit a size to device limits, and fill one
 * level by raw copy, colour conversion or bump-map derivation. Each fill reads an ozmImage and
 * writes through the bits and pitch of an ozmLevelTarget, without calling the device. The
 * conversions sample level 0 of the image by nearest neighbour, so every mip level is made from
 * the full-size picture. Each fill adds its bytes to the caller's uploaded count.
 */
#include "engine/render/texture/ozmtextureconvert.h"

#include <algorithm>
#include <cstring>

namespace {

// One row per plain format. A raw record matches only when all four of its masks equal the row's
// masks.
struct Masks {
    gfx::D3DFORMAT format;
    uint32_t a, r, g, b;
};

// The order in which raw records are matched against plain formats.
constexpr Masks kMatchOrder[] = {
    {gfx::D3DFMT_A8, 0xFF, 0, 0, 0},
    {gfx::D3DFMT_R5G6B5, 0, 0xF800, 0x7E0, 0x1F},
    {gfx::D3DFMT_X1R5G5B5, 0, 0x7C00, 0x3E0, 0x1F},
    {gfx::D3DFMT_A1R5G5B5, 0x8000, 0x7C00, 0x3E0, 0x1F},
    {gfx::D3DFMT_A4R4G4B4, 0xF000, 0xF00, 0xF0, 0xF},
    {gfx::D3DFMT_A8R3G3B2, 0xFF00, 0xE0, 0x1C, 0x3},
    {gfx::D3DFMT_X4R4G4B4, 0, 0xF00, 0xF0, 0xF},
    {gfx::D3DFMT_R8G8B8, 0, 0xFF0000, 0xFF00, 0xFF},
    {gfx::D3DFMT_A8R8G8B8, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
};

// For example, 300 gives 512, while 0 or a negative value gives 1. The loop stops at 1<<30 so p
// cannot overflow.
int32_t RoundUpPow2(int32_t v)
{
    int32_t p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

// Writes low byte first: two bytes for 16 bits, three for 24, four for 32.
void StoreWord(uint8_t* p, uint32_t v, int32_t bits)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    if (bits >= 24)
        p[2] = static_cast<uint8_t>(v >> 16);
    if (bits == 32)
        p[3] = static_cast<uint8_t>(v >> 24);
}

// How a 32-bit level with 8-bit red, green and blue at bits 16, 8 and 0 takes its top byte.
enum class TopByte { kZero, kAlpha, kKey };

// One row of 24- or 32-bit engine pixels into such a level by nearest neighbour: the words
// the per-pixel rule of ozmConvertImageLevel gives, without a call per pixel.
template <size_t kSrcBytes, TopByte kTop>
void ConvertRowToRgb32(const uint8_t* srow, uint8_t* drow, int32_t width, int32_t imageWidth, uint32_t key)
{
    // A 32-bit source is already in the target's byte order, so when alpha is kept and the widths
    // match the row is copied whole.
    if (kSrcBytes == 4 && kTop == TopByte::kAlpha && width == imageWidth) {
        std::memcpy(drow, srow, static_cast<size_t>(width) * 4);
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        const int32_t sx =
            width == imageWidth ? x : static_cast<int32_t>(static_cast<int64_t>(x) * imageWidth / width);
        const uint8_t* p = srow + static_cast<size_t>(sx) * kSrcBytes;
        uint32_t word = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        if (kTop == TopByte::kAlpha)
            word |= (kSrcBytes == 4 ? static_cast<uint32_t>(p[3]) : 255u) << 24;
        else if (kTop == TopByte::kKey && word != key)
            word |= 0xFF000000u;
        StoreWord(drow + static_cast<size_t>(x) * 4, word, 32);
    }
}

template <size_t kSrcBytes>
void ConvertRowToRgb32(const uint8_t* srow, uint8_t* drow, int32_t width, int32_t imageWidth, TopByte top,
                       uint32_t key)
{
    // Turns the runtime choice into a template argument, so the per-pixel branch on top is fixed
    // at compile time.
    switch (top) {
    case TopByte::kZero:
        return ConvertRowToRgb32<kSrcBytes, TopByte::kZero>(srow, drow, width, imageWidth, key);
    case TopByte::kAlpha:
        return ConvertRowToRgb32<kSrcBytes, TopByte::kAlpha>(srow, drow, width, imageWidth, key);
    case TopByte::kKey:
        return ConvertRowToRgb32<kSrcBytes, TopByte::kKey>(srow, drow, width, imageWidth, key);
    }
}

bool IsRgb32(const ozmLevelTarget& target)
{
    const ozmPixelFormat& f = target.format;
    return target.bitsPerPixel == 32 && f.redMask == 0xFF0000u && f.greenMask == 0xFF00u &&
           f.blueMask == 0xFFu && (f.alphaMask == 0 || f.alphaMask == 0xFF000000u);
}

uint32_t Ranged(uint32_t c, float low, float high)
{
    // Maps 0..255 into the range from low to high, clamps to 0..1 and truncates back to a byte.
    // For example, c = 0 with low 0.2 gives 51.
    float v = low + (high - low) * static_cast<float>(c) / 255.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint32_t>(v * 255.0f);
}

} // namespace

bool ozmMatchFormat(const ozmPixelFormat& raw, int32_t imageBits, gfx::D3DFORMAT& format, int32_t& bits)
{
    // Compression codes 1 to 5 map to DXT1 to DXT5, and bits is set to 16.
    if (raw.compression >= 1 && raw.compression <= 5) {
        const gfx::D3DFORMAT dxt[] = {gfx::D3DFMT_DXT1, gfx::D3DFMT_DXT2, gfx::D3DFMT_DXT3, gfx::D3DFMT_DXT4,
                                      gfx::D3DFMT_DXT5};
        format = dxt[raw.compression - 1];
        bits = 16;
        return true;
    }
    for (const Masks& m : kMatchOrder) {
        if (raw.alphaMask != m.a || raw.redMask != m.r || raw.greenMask != m.g || raw.blueMask != m.b)
            continue;
        format = m.format;
        // bits is the sum of the four channel counts, so R5G6B5 gives 16.
        bits = static_cast<int32_t>(raw.count[0] + raw.count[1] + raw.count[2] + raw.count[3]);
        // The masks of a 32-bit file without alpha are those of a 24-bit one: its bit count tells.
        if (m.format == gfx::D3DFMT_R8G8B8 && imageBits == 32) {
            format = gfx::D3DFMT_X8R8G8B8;
            bits = 32;
        }
        return true;
    }
    return false;
}

int ozmAlphaFormatCandidates(gfx::D3DFORMAT displayFormat, gfx::D3DFORMAT candidates[4])
{
    // 32-bit-class displays try A8R8G8B8 first. 16-bit displays try A1R5G5B5 first and A8R8G8B8
    // last. Any other display format returns 0 candidates.
    switch (displayFormat) {
    case gfx::D3DFMT_R8G8B8:
    case gfx::D3DFMT_A8R8G8B8:
    case gfx::D3DFMT_X8R8G8B8:
    case gfx::D3DFMT_A2R10G10B10:
        candidates[0] = gfx::D3DFMT_A8R8G8B8;
        candidates[1] = gfx::D3DFMT_A1R5G5B5;
        candidates[2] = gfx::D3DFMT_A4R4G4B4;
        candidates[3] = gfx::D3DFMT_A8R3G3B2;
        return 4;
    case gfx::D3DFMT_R5G6B5:
    case gfx::D3DFMT_X1R5G5B5:
    case gfx::D3DFMT_A1R5G5B5:
        candidates[0] = gfx::D3DFMT_A1R5G5B5;
        candidates[1] = gfx::D3DFMT_A4R4G4B4;
        candidates[2] = gfx::D3DFMT_A8R3G3B2;
        candidates[3] = gfx::D3DFMT_A8R8G8B8;
        return 4;
    default:
        return 0;
    }
}

void ozmTextureSize(int32_t& width, int32_t& height, bool pow2, bool squareOnly, int32_t maxWidth,
                    int32_t maxHeight)
{
    if (pow2) {
        width = RoundUpPow2(width);
        height = RoundUpPow2(height);
    }
    // Squaring happens after rounding, and clamping comes last, so unequal limits can make the
    // result non-square again.
    if (squareOnly)
        width = height = std::max(width, height);
    if (maxWidth > 0)
        width = std::min(width, maxWidth);
    if (maxHeight > 0)
        height = std::min(height, maxHeight);
}

uint32_t ozmCopyRawLevel(const ozmImage& image, const ozmLevelTarget& target)
{
    for (int level = 0; level < image.levelCount; ++level) {
        // Copies the image level whose size equals the target's. With no such level, 0 bytes are
        // reported.
        if (image.width[level] != target.width || image.height[level] != target.height)
            continue;
        const uint8_t* src = image.GetLevelData(level);
        if (!src || !target.bits)
            return 0;
        // Block-compressed data is copied in rows of 4 pixels: height 10 gives 3 rows, and height
        // 0 still gives 1.
        const int32_t rows = image.IsBlockCompressed() ? std::max(1, (target.height + 3) / 4) : target.height;
        const size_t rowBytes = static_cast<size_t>(std::min(image.pitch[level], target.pitch));
        // Copying stops before a row that would read past levelSize. The full levelSize is
        // returned even then.
        for (int32_t y = 0;
             y < rows && static_cast<uint32_t>((y + 1) * image.pitch[level]) <= image.levelSize[level]; ++y)
            std::memcpy(target.bits + static_cast<size_t>(y) * target.pitch,
                        src + static_cast<size_t>(y) * image.pitch[level], rowBytes);
        return image.levelSize[level];
    }
    return 0;
}

bool ozmConvertImageLevel(const ozmImage& image, const ozmLevelTarget& target, uint32_t flags,
                          const ozmColor& low, const ozmColor& high, uint32_t& uploaded)
{
    const int32_t bpp = image.bitsPerPixel;
    if (image.levelCount < 1 || !image.pixels || image.raw || (bpp != 16 && bpp != 24 && bpp != 32))
        return false;
    if (target.bitsPerPixel != 16 && target.bitsPerPixel != 24 && target.bitsPerPixel != 32)
        return false;
    const ozmPixelFormat& f = target.format;
    // Colours are rescaled unless low and high are the defaults.
    const bool ranged =
        !(low == ozmColor(0.0f, 0.0f, 0.0f, 1.0f) && high == ozmColor(1.0f, 1.0f, 1.0f, 1.0f));
    // Keying needs an alpha channel in the target and either key flag. If both flags are set, the
    // white flag's key, colorMask, wins.
    const bool keyed = f.alphaMask != 0 && (flags & 0x3) != 0;
    const uint32_t key = (flags & 0x1) ? f.colorMask : 0u;
    const bool flip = (flags & 0x10) != 0;
    const size_t srcBytes = static_cast<size_t>(bpp / 8);
    const size_t dstBytes = static_cast<size_t>(target.bitsPerPixel / 8);
    const int32_t iw = image.width[0];
    const int32_t ih = image.height[0];

    // Pictures into the usual 32-bit formats go a row at a time.
    const bool rows = !ranged && bpp != 16 && IsRgb32(target);
    const TopByte top = keyed ? TopByte::kKey : f.alphaMask != 0 ? TopByte::kAlpha : TopByte::kZero;
    for (int32_t y = 0; y < target.height; ++y) {
        // For example, a 200-row image into a 64-row target maps y = 63 to row 196.
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * ih / target.height);
        const uint8_t* srow = image.pixels + static_cast<size_t>(sy) * image.pitch[0];
        // With the flip flag, rows are written bottom-up.
        const int32_t dy = flip ? target.height - 1 - y : y;
        uint8_t* drow = target.bits + static_cast<size_t>(dy) * target.pitch;
        if (rows) {
            if (bpp == 32)
                ConvertRowToRgb32<4>(srow, drow, target.width, iw, top, key);
            else
                ConvertRowToRgb32<3>(srow, drow, target.width, iw, top, key);
            continue;
        }
        for (int32_t x = 0; x < target.width; ++x) {
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * iw / target.width);
            uint32_t a, r, g, b;
            ozmReadEnginePixel(srow + static_cast<size_t>(sx) * srcBytes, bpp, a, r, g, b);
            if (ranged) {
                a = Ranged(a, low.a, high.a);
                r = Ranged(r, low.r, high.r);
                g = Ranged(g, low.g, high.g);
                b = Ranged(b, low.b, high.b);
            }
            uint32_t word = f.Pack(a, r, g, b);
            if (keyed) {
                // Key-coloured pixels become fully transparent, all others fully opaque.
                word &= f.colorMask;
                if (word != key)
                    word |= f.alphaMask;
            }
            StoreWord(drow + static_cast<size_t>(x) * dstBytes, word, target.bitsPerPixel);
        }
    }
    // Counts source bytes per target pixel, not target bytes. A 24-bit image into 256x256 adds
    // 196608.
    uploaded += static_cast<uint32_t>(srcBytes) * static_cast<uint32_t>(target.width) *
                static_cast<uint32_t>(target.height);
    return true;
}

bool ozmConvertBumpLevel(const ozmImage& image, const ozmLevelTarget& target, uint32_t& uploaded)
{
    // Only 32-bit images are accepted. The height at each pixel is the pixel's first byte read as
    // signed.
    if (image.levelCount < 1 || !image.pixels || image.raw || image.bitsPerPixel != 32)
        return false;
    const ozmPixelFormat& f = target.format;
    const int32_t iw = image.width[0];
    const int32_t ih = image.height[0];
    const int32_t w = target.width;
    const int32_t h = target.height;
    // Heights of the target's grid, sampled from the image by nearest neighbour.
    auto height = [&](int32_t x, int32_t y) {
        // Neighbour lookups wrap around: x = -1 reads column w-1, and x = w reads column 0.
        x = (x + w) % w;
        y = (y + h) % h;
        const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * iw / w);
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * ih / h);
        return static_cast<int32_t>(static_cast<int8_t>(
            image.pixels[static_cast<size_t>(sy) * image.pitch[0] + static_cast<size_t>(sx) * 4]));
    };
    const uint32_t uBits = f.count[ozmPixelFormat::kBumpU];
    const uint32_t vBits = f.count[ozmPixelFormat::kBumpV];
    const uint32_t lBits = f.count[ozmPixelFormat::kLuminance];
    const bool sixteen = uBits + vBits + lBits <= 16;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = target.bits + static_cast<size_t>(y) * target.pitch;
        for (int32_t x = 0; x < w; ++x) {
            // The height differences across each pixel are shifted down to fit the channel. An
            // 8-bit U channel is not shifted, while a 5-bit one is shifted by 3.
            const int32_t du = (height(x - 1, y) - height(x + 1, y)) >> (8 - std::min(uBits, 8u));
            const int32_t dv = (height(x, y - 1) - height(x, y + 1)) >> (8 - std::min(vBits, 8u));
            // Luminance is 127 where the height is 1 or less and 63 elsewhere, then shifted to
            // fit. With 6 luminance bits these become 31 and 15.
            const int32_t lum = (height(x, y) <= 1 ? 127 : 63) >> (8 - std::min(lBits, 8u));
            // Layouts totalling 16 bits or fewer are packed through their masks and shifts. Wider
            // layouts are written as the bytes U, V, L, 0.
            if (sixteen) {
                const uint32_t word =
                    (static_cast<uint32_t>(du) & f.bumpUMask >> f.shift[ozmPixelFormat::kBumpU])
                        << f.shift[ozmPixelFormat::kBumpU] |
                    (static_cast<uint32_t>(dv) & f.bumpVMask >> f.shift[ozmPixelFormat::kBumpV])
                        << f.shift[ozmPixelFormat::kBumpV] |
                    (static_cast<uint32_t>(lum) << f.shift[ozmPixelFormat::kLuminance] & f.luminanceMask);
                StoreWord(row + static_cast<size_t>(x) * 2, word, 16);
            } else {
                uint8_t* p = row + static_cast<size_t>(x) * 4;
                p[0] = static_cast<uint8_t>(du);
                p[1] = static_cast<uint8_t>(dv);
                p[2] = static_cast<uint8_t>(lum);
                p[3] = 0;
            }
        }
    }
    // Adds 4 bytes per target pixel whatever the layout.
    uploaded += 4u * static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
    return true;
}
