/*
 * Tests the texture conversion helpers: matching a file's masks and compression to a device
 * format, listing alpha-capable substitutes, fitting sizes to device rules, and filling a locked
 * level from an image. Each conversion test builds an ozmImage and writes its pixels by hand. It
 * then calls ozmConvertImageLevel or ozmCopyRawLevel into a plain byte buffer described by an
 * ozmLevelTarget, and reads texels back through that target's pitch. Level buffers start filled
 * with a marker byte, so bytes the converter must not touch, such as row padding, stay
 * recognisable. The byte count each call reports is checked alongside the texels.
 */
#include "engine/render/texture/ozmtextureconvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Writes one 32-bit pixel in host byte order, stepping rows by the image's first pitch and columns
// by 4 bytes; it assumes a 32-bit image and checks no bounds.
void Put32(ozmImage& img, int x, int y, uint32_t v)
{
    std::memcpy(img.pixels + y * img.pitch[0] + x * 4, &v, 4);
}

TEST(TextureFormat, MatchFormatForRawRecords)
{
    // Each row gives the compression, the alpha, red, green and blue masks and the image's bits
    // per pixel, then the format and bit count the match must report. For compressed rows the
    // masks are zero, so only the compression picks the format.
    struct Case {
        uint32_t compression, a, r, g, b;
        int32_t imageBits;
        gfx::D3DFORMAT format;
        int32_t bits;
    } cases[] = {
        {1, 0, 0, 0, 0, 64, gfx::D3DFMT_DXT1, 16},
        {5, 0, 0, 0, 0, 128, gfx::D3DFMT_DXT5, 16},
        {0, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, 32, gfx::D3DFMT_A8R8G8B8, 32},
        {0, 0, 0xFF0000, 0xFF00, 0xFF, 32, gfx::D3DFMT_X8R8G8B8,
         32}, // not R8G8B8: the file has 4 bytes a pixel
        {0, 0, 0xFF0000, 0xFF00, 0xFF, 24, gfx::D3DFMT_R8G8B8, 24},
        {0, 0, 0xF800, 0x7E0, 0x1F, 16, gfx::D3DFMT_R5G6B5, 16},
        {0, 0x8000, 0x7C00, 0x3E0, 0x1F, 16, gfx::D3DFMT_A1R5G5B5, 16},
        {0, 0xFF, 0, 0, 0, 8, gfx::D3DFMT_A8, 8},
    };
    for (const Case& c : cases) {
        ozmPixelFormat f;
        f.SetMasks(c.a, c.r, c.g, c.b);
        f.compression = c.compression;
        gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
        int32_t bits = 0;
        ASSERT_TRUE(ozmMatchFormat(f, c.imageBits, format, bits)) << std::hex << c.r;
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(bits, c.bits);
    }
    // Ten-bit red, green and blue masks match no listed format, so the match must fail.
    ozmPixelFormat odd;
    odd.SetMasks(0, 0x3FF00000, 0xFFC00, 0x3FF);
    gfx::D3DFORMAT format = gfx::D3DFMT_UNKNOWN;
    int32_t bits = 0;
    EXPECT_FALSE(ozmMatchFormat(odd, 32, format, bits));
}

TEST(TextureFormat, AlphaCandidatesAndSizes)
{
    gfx::D3DFORMAT c[4];
    // X8R8G8B8 yields four substitutes, with the full 8-bit alpha format first and A8R3G3B2 last.
    // R5G6B5 prefers the one-bit-alpha 16-bit format and ends at A8R8G8B8. A8 yields none.
    ASSERT_EQ(ozmAlphaFormatCandidates(gfx::D3DFMT_X8R8G8B8, c), 4);
    EXPECT_EQ(c[0], gfx::D3DFMT_A8R8G8B8);
    EXPECT_EQ(c[3], gfx::D3DFMT_A8R3G3B2);
    ASSERT_EQ(ozmAlphaFormatCandidates(gfx::D3DFMT_R5G6B5, c), 4);
    EXPECT_EQ(c[0], gfx::D3DFMT_A1R5G5B5);
    EXPECT_EQ(c[3], gfx::D3DFMT_A8R8G8B8);
    EXPECT_EQ(ozmAlphaFormatCandidates(gfx::D3DFMT_A8, c), 0);

    int32_t w = 100, h = 30;
    // With both flags set and room to spare, 100 x 30 grows to 128 x 128. With both flags off,
    // only the width is cut to the 64 limit and the height of 30 is kept.
    ozmTextureSize(w, h, true, true, 4096, 4096);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 128);
    w = 100, h = 30;
    ozmTextureSize(w, h, false, false, 64, 64);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 30);
    w = 1, h = 1;
    // A 1 x 1 size stays 1 wide even with zero limits.
    ozmTextureSize(w, h, true, false, 0, 0);
    EXPECT_EQ(w, 1);
}

// Stands in for a locked texture level: a byte buffer of pitch times height, plus an
// ozmLevelTarget describing it. pitchExtra adds unused bytes at each row's end; for example, 5
// wide in A8R8G8B8 with 4 extra gives a pitch of 24.
struct Level {
    std::vector<uint8_t> memory;
    ozmLevelTarget target;
    Level(int32_t w, int32_t h, gfx::D3DFORMAT format, int32_t pitchExtra = 0)
    {
        target.width = w;
        target.height = h;
        target.bitsPerPixel = ozmFormatBits(format);
        target.pitch = w * target.bitsPerPixel / 8 + pitchExtra;
        target.format = ozmDescribeFormat(format);
        // 0xCD marks bytes that no conversion has written.
        memory.assign(static_cast<size_t>(target.pitch) * h, 0xCD);
        target.bits = memory.data();
    }
    // Copies one texel's bitsPerPixel/8 bytes into a zeroed integer, at the offset given by the
    // target's pitch and the texel size.
    uint32_t At(int x, int y) const
    {
        uint32_t v = 0;
        std::memcpy(&v, memory.data() + y * target.pitch + x * target.bitsPerPixel / 8,
                    static_cast<size_t>(target.bitsPerPixel / 8));
        return v;
    }
};

TEST(TextureConvert, NearestNeighbourIntoALargerLevel)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(100, 30, 32, 1.0f, false));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            Put32(img, x, y, 0xFF000000u | static_cast<uint32_t>(x) << 8 | static_cast<uint32_t>(y));
    Level level(128, 128, gfx::D3DFMT_A8R8G8B8);
    uint32_t uploaded = 0;
    ASSERT_TRUE(ozmConvertImageLevel(img, level.target, 0, {0, 0, 0, 1}, {1, 1, 1, 1}, uploaded));
    // The count is 4 source bytes per pixel times the 128 x 128 destination texels.
    EXPECT_EQ(uploaded, 4u * 128 * 128);
    for (int y : {0, 5, 64, 127})
        for (int x : {0, 1, 77, 127})
            EXPECT_EQ(level.At(x, y), 0xFF000000u | static_cast<uint32_t>(x * 100 / 128) << 8 |
                                          static_cast<uint32_t>(y * 30 / 128))
                << x << ", " << y;
}

TEST(TextureConvert, ColourKeysMakeAlphaFromColour)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(3, 1, 32, 1.0f, false));
    img.hasAlpha = true;
    Put32(img, 0, 0, 0x80FFFFFF); // white, half transparent
    Put32(img, 1, 0, 0x00102030); // transparent colour
    Put32(img, 2, 0, 0xFF000000); // black
    // Flag 0x1 keys white and 0x2 keys black. The keyed pixel gets alpha 0 and every other pixel
    // alpha 255, replacing the image's own alpha, so the transparent middle pixel turns opaque.
    // With no flag, the image alpha passes through.
    struct Case {
        uint32_t flags;
        gfx::D3DFORMAT format;
        uint32_t want[3];
    } cases[] = {
        {0x1, gfx::D3DFMT_A8R8G8B8, {0x00FFFFFF, 0xFF102030, 0xFF000000}},
        {0x2, gfx::D3DFMT_A8R8G8B8, {0xFFFFFFFF, 0xFF102030, 0x00000000}},
        {0x0, gfx::D3DFMT_A8R8G8B8, {0x80FFFFFF, 0x00102030, 0xFF000000}},
        {0x1, gfx::D3DFMT_A1R5G5B5, {0x7FFF, 0x8000 | 2 << 10 | 4 << 5 | 6, 0x8000}},
        {0x1, gfx::D3DFMT_X8R8G8B8, {0x00FFFFFF, 0x00102030, 0}}, // no alpha: no key
    };
    for (const Case& c : cases) {
        // In A1R5G5B5 each channel keeps its top five bits, so 0x10, 0x20 and 0x30 become 2, 4 and
        // 6 with the alpha bit set, while keyed white is 0x7FFF. X8R8G8B8 has no alpha byte, so
        // the key has no effect and the top byte is written as zero.
        Level level(3, 1, c.format);
        uint32_t uploaded = 0;
        ASSERT_TRUE(ozmConvertImageLevel(img, level.target, c.flags, {0, 0, 0, 1}, {1, 1, 1, 1}, uploaded));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(level.At(x, 0), c.want[x])
                << "flags " << c.flags << " format " << c.format << " pixel " << x;
    }
}

// Pictures of 24 and 32 bits into the 32-bit formats, as pages and models are loaded: each
// texel is the nearest pixel's colour, with the picture's alpha (255 without one), no alpha
// byte (X8R8G8B8) or the alpha of a colour key; whatever the size, key and row order.
TEST(TextureConvert, PicturesIntoThirtyTwoBitLevels)
{
    constexpr int kW = 5, kH = 3;
    // b, g, r, a of each pixel; white and black for the keys.
    auto colour = [](int x, int y) -> std::array<uint8_t, 4> {
        // Pixel (1,1) is white and (3,2) black, so one pixel matches each key. The rest get
        // channels from their coordinates; for example, (2,1) is b 21, g 22, r 14, a 101.
        if (x == 1 && y == 1)
            return {255, 255, 255, 40};
        if (x == 3 && y == 2)
            return {0, 0, 0, 200};
        return {static_cast<uint8_t>(10 * x + 1), static_cast<uint8_t>(20 * y + 2),
                static_cast<uint8_t>(7 * x * y), static_cast<uint8_t>(50 * x + y)};
    };
    // Flag 0x10 writes rows bottom-up. 0x11 combines it with the white key on a format without
    // alpha, where the key must change nothing.
    struct Case {
        gfx::D3DFORMAT format;
        uint32_t flags;
    } cases[] = {
        {gfx::D3DFMT_X8R8G8B8, 0},   {gfx::D3DFMT_A8R8G8B8, 0},    {gfx::D3DFMT_A8R8G8B8, 0x1},
        {gfx::D3DFMT_A8R8G8B8, 0x2}, {gfx::D3DFMT_X8R8G8B8, 0x11}, {gfx::D3DFMT_A8R8G8B8, 0x10},
    };
    // Same size, a shrink to 2 x 2 and a stretch to 9 x 7; for example, in the 9 x 7 level texel
    // (2, 2) samples pixel (2*5/9, 2*3/7) = (1, 0).
    const int sizes[][2] = {{kW, kH}, {2, 2}, {9, 7}};
    for (int bits : {24, 32}) {
        ozmImage img;
        ASSERT_TRUE(img.Create(kW, kH, bits, 1.0f, false));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                std::memcpy(img.pixels + y * img.pitch[0] + x * bits / 8, colour(x, y).data(),
                            static_cast<size_t>(bits / 8));
        for (const Case& c : cases)
            for (const auto& size : sizes) {
                // Four spare bytes per row let the test check that the padding stays 0xCD.
                Level level(size[0], size[1], c.format, 4);
                uint32_t uploaded = 0;
                ASSERT_TRUE(
                    ozmConvertImageLevel(img, level.target, c.flags, {0, 0, 0, 1}, {1, 1, 1, 1}, uploaded));
                // The count is source bytes per pixel times destination texels, so it differs
                // between the 24- and 32-bit pictures.
                EXPECT_EQ(uploaded, static_cast<uint32_t>(bits / 8 * size[0] * size[1]));
                for (int y = 0; y < size[1]; ++y)
                    for (int x = 0; x < size[0]; ++x) {
                        const auto p = colour(x * kW / size[0], y * kH / size[1]);
                        const uint32_t rgb = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
                        uint32_t want = rgb;
                        // With a key on A8R8G8B8, alpha is 255 unless the colour equals the key,
                        // white for 0x1 and black otherwise. With no key, it is the picture's
                        // alpha, or 255 at 24 bits. X8R8G8B8 expects a zero top byte.
                        if (c.format == gfx::D3DFMT_A8R8G8B8 && (c.flags & 0x3) != 0)
                            want |= rgb != ((c.flags & 0x1) ? 0xFFFFFFu : 0u) ? 0xFF000000u : 0u;
                        else if (c.format == gfx::D3DFMT_A8R8G8B8)
                            want |= static_cast<uint32_t>(bits == 32 ? p[3] : 255) << 24;
                        // With 0x10, the texel for source row y lands at row size-1-y.
                        const int row = (c.flags & 0x10) ? size[1] - 1 - y : y;
                        EXPECT_EQ(level.At(x, row), want) << bits << " bits, format " << c.format << " flags "
                                                          << c.flags << " at " << x << ", " << y;
                    }
                // The byte just past each row's texels lies in the padding.
                for (int y = 0; y < size[1]; ++y)
                    EXPECT_EQ(level.memory[static_cast<size_t>(y * level.target.pitch + size[0] * 4)], 0xCD)
                        << "the row's padding is left alone";
            }
    }
}

TEST(TextureConvert, RangeFlipAndSixteenBitSources)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(1, 2, 16, 1.0f, false));
    // 0x8000|31<<10 is full five-bit red with the alpha bit set; 31 alone is full blue with the
    // alpha bit clear.
    uint16_t words[2] = {0x8000 | 31 << 10, 31}; // opaque red over transparent blue
    std::memcpy(img.pixels, &words[0], 2);
    std::memcpy(img.pixels + img.pitch[0], &words[1], 2);
    Level plain(1, 2, gfx::D3DFMT_A8R8G8B8);
    uint32_t uploaded = 0;
    ASSERT_TRUE(ozmConvertImageLevel(img, plain.target, 0x10, {0, 0, 0, 1}, {1, 1, 1, 1}, uploaded));
    // Five-bit 31 widens to 0xF8 (31 shifted left by 3), not 0xFF, while the single alpha bit
    // becomes 0xFF. Flag 0x10 puts the first source row at level row 1.
    EXPECT_EQ(plain.At(0, 1), 0xFFF80000u) << "the alpha bit widens to 255; rows bottom-up";
    EXPECT_EQ(plain.At(0, 0), 0x000000F8u);
    // Two source bytes per pixel times two texels.
    EXPECT_EQ(uploaded, 2u * 1 * 2);

    // The colour range clamps at both ends: a low of -1 and a high of 2.
    Level ranged(1, 2, gfx::D3DFMT_A8R8G8B8);
    // Red spread from -1 to 2 saturates, so 0xF8 gives 0xFF and 0 gives 0. Green fixed at 0.5
    // gives 0x7F for both pixels, and blue from 0 to 1 passes unchanged. Alpha fixed at 1 makes
    // the transparent blue pixel opaque.
    ASSERT_TRUE(ozmConvertImageLevel(img, ranged.target, 0, {-1.0f, 0.5f, 0.0f, 1.0f},
                                     {2.0f, 0.5f, 1.0f, 1.0f}, uploaded));
    EXPECT_EQ(ranged.At(0, 0), 0xFFFF7F00u);
    EXPECT_EQ(ranged.At(0, 1), 0xFF007FF8u);
}

TEST(TextureConvert, RawLevelsHonourThePitch)
{
    ozmImage dxt;
    ASSERT_TRUE(dxt.Create(8, 8, 64, 0.25f, true));
    dxt.raw = true;
    dxt.format.compression = 1;
    // Each byte holds its own offset, so a copied byte shows where in the chain of levels it came
    // from.
    for (uint32_t i = 0; i < dxt.GetTotalSize(); ++i)
        dxt.pixels[i] = static_cast<uint8_t>(i);
    // Level 0: 2 x 2 blocks of 8 bytes; the locked pitch is wider than a row of blocks.
    std::vector<uint8_t> memory(40 * 2, 0xEE);
    ozmLevelTarget target;
    target.bits = memory.data();
    target.pitch = 40;
    target.width = 8;
    target.height = 8;
    // Level 0 at 8 x 8 copies two block rows of 16 bytes, 32 in all. Bytes 16 to 39 of the first
    // destination row stay 0xEE, and the second block row starts at byte 40 with source offset 16.
    EXPECT_EQ(ozmCopyRawLevel(dxt, target), 32u);
    EXPECT_EQ(memory[0], 0);
    EXPECT_EQ(memory[15], 15);
    EXPECT_EQ(memory[16], 0xEE);
    EXPECT_EQ(memory[40], 16);
    // Level 2 (2 x 2) is one whole block.
    target.width = target.height = 2;
    EXPECT_EQ(ozmCopyRawLevel(dxt, target), 8u);
    // Level 0 takes bytes 0 to 31 and level 1 (4 x 4) one 8-byte block at 32, so level 2 starts at
    // offset 40.
    EXPECT_EQ(memory[0], 32 + 8);
    target.width = 3;
    // The level is found by its dimensions; a width of 3 matches none, so nothing is copied and 0
    // comes back.
    EXPECT_EQ(ozmCopyRawLevel(dxt, target), 0u) << "no image level of that size";
}

} // namespace
