/*
 * Tests ozmImage: mip-chain and block-compressed layout, rejected sizes, colour get and set,
 * in-place operations on every level, clone and attached-memory ownership, and conversion to and
 * from raw buffers described by ozmPixelFormat from ozmDescribeFormat. Pixel32 and SetPixel32 read
 * and write raw 32-bit words at level data + y * pitch + x * 4, so checks bypass the image's own
 * colour conversion.
 */
#include "engine/render/texture/ozmimage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

uint32_t Pixel32(const ozmImage& img, int x, int y, int level = 0)
{
    uint32_t v;
    std::memcpy(&v, img.GetLevelData(level) + y * img.pitch[level] + x * 4, 4);
    return v;
}

void SetPixel32(ozmImage& img, int x, int y, uint32_t v, int level = 0)
{
    std::memcpy(img.GetLevelData(level) + y * img.pitch[level] + x * 4, &v, 4);
}

// Nine levels from 256 down to 1. Total bytes are 4 * (65536 + 16384 + ... + 1) = 4 * 87381 =
// 349524, and level 1 starts after 256 * 256 * 4 = 262144 bytes. A level past the chain gives
// null.
TEST(ImageLayout, MipChain256)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(256, 256, 32, 1.0f, true));
    ASSERT_EQ(img.levelCount, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(img.width[i], 256 >> i);
        EXPECT_EQ(img.height[i], 256 >> i);
        EXPECT_EQ(img.pitch[i], 1024 >> i);
    }
    EXPECT_EQ(img.GetTotalSize(), 349524u);
    EXPECT_EQ(img.GetLevelData(1), img.GetLevelData(0) + 262144);
    EXPECT_EQ(img.GetLevelData(9), nullptr);
}

// The chain length follows the larger side: 8 gives four levels, and height stops at 1 instead of
// reaching 0. A 1 x 4 image gives three levels.
TEST(ImageLayout, WideMipChainKeepsHeightAtOne)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(8, 2, 32, 1.0f, true));
    ASSERT_EQ(img.levelCount, 4);
    const int w[] = {8, 4, 2, 1}, h[] = {2, 1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(img.width[i], w[i]) << "level " << i;
        EXPECT_EQ(img.height[i], h[i]) << "level " << i;
    }
    ozmImage tall;
    ASSERT_TRUE(tall.Create(1, 4, 32, 1.0f, true));
    EXPECT_EQ(tall.levelCount, 3);
    EXPECT_EQ(tall.height[2], 1);
}

// 64 pixels wide is 16 blocks of 8 bytes, a pitch of 128. 16 block rows of 128 bytes make 2048.
TEST(ImageLayout, BlockCompressedLevelsAreSizedByBlocks)
{
    ozmImage dxt1;
    ASSERT_TRUE(dxt1.Create(64, 64, 64, 0.25f, true));
    EXPECT_EQ(dxt1.pitch[0], 128);
    EXPECT_EQ(dxt1.levelSize[0], 2048u);
    // Levels below 4 x 4 still take one whole block.
    ASSERT_EQ(dxt1.levelCount, 7);
    EXPECT_EQ(dxt1.levelSize[4], 8u); // 4 x 4
    EXPECT_EQ(dxt1.levelSize[5], 8u); // 2 x 2
    EXPECT_EQ(dxt1.levelSize[6], 8u); // 1 x 1

    // Width 6 rounds up to two blocks, and height 5 rounds up to two block rows, giving 2 * 32 =
    // 64 bytes.
    ozmImage dxt5;
    ASSERT_TRUE(dxt5.Create(6, 5, 128, 0.25f, false));
    EXPECT_EQ(dxt5.pitch[0], 32); // two blocks of 16 bytes
    EXPECT_EQ(dxt5.levelSize[0], 64u);
}

// Zero or negative sizes, bit depths 0 and 7, and sizes whose byte count overflows (2^20 * 2^20 *
// 4 = 2^42) must all fail, leaving no pixels and no levels.
TEST(ImageLayout, BadSizesFailAndLeaveImageEmpty)
{
    struct Case {
        int w, h, bpp;
    } cases[] = {{0, 4, 32},
                 {4, 0, 32},
                 {-1, 4, 32},
                 {4, -5, 32},
                 {4, 4, 0},
                 {4, 4, 7},
                 {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 32},
                 {1 << 20, 1 << 20, 32}};
    for (const Case& c : cases) {
        ozmImage img;
        EXPECT_FALSE(img.Create(c.w, c.h, c.bpp, 1.0f, true)) << c.w << "x" << c.h << "x" << c.bpp;
        EXPECT_EQ(img.pixels, nullptr);
        EXPECT_EQ(img.levelCount, 0);
    }
}

// x equal to the width and y equal to the height are already outside, and level 1 does not exist
// without mips. A failed get leaves the colour untouched.
TEST(ImagePixels, GetOutsideLevelFailsAndLeavesColour)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(4, 3, 32, 1.0f, false));
    ozmColor c(0.25f, 0.5f, 0.75f, 1.0f);
    const ozmColor before = c;
    EXPECT_FALSE(img.GetPixel(4, 0, c));
    EXPECT_FALSE(img.GetPixel(0, 3, c));
    EXPECT_FALSE(img.GetPixel(-1, 0, c));
    EXPECT_FALSE(img.GetPixel(0, 0, c, 1));
    EXPECT_EQ(c, before);
    EXPECT_FALSE(img.SetPixel(4, 0, c));
}

// 16 bits keep five bits per channel, so a value comes back rounded down to a multiple of 8, for
// example 13 becomes 8. At 24 and 32 bits it comes back exact.
TEST(ImagePixels, SetThenGetRoundsToChannelPrecision)
{
    for (int bpp : {16, 24, 32}) {
        ozmImage img;
        ASSERT_TRUE(img.Create(3, 2, bpp, 1.0f, false));
        for (int v = 0; v < 256; ++v) {
            const ozmColor in(v / 255.0f, (255 - v) / 255.0f, 0.5f, 1.0f);
            ASSERT_TRUE(img.SetPixel(2, 1, in));
            ozmColor out;
            ASSERT_TRUE(img.GetPixel(2, 1, out));
            const int step = bpp == 16 ? 8 : 1;
            EXPECT_EQ(static_cast<int>(out.r * 255.0f + 0.5f), v / step * step) << bpp;
            EXPECT_EQ(static_cast<int>(out.g * 255.0f + 0.5f), (255 - v) / step * step) << bpp;
            EXPECT_EQ(out.a, 1.0f);
        }
    }
}

// 1.5 clamps to FF, -0.5 to 00, 0.5 * 255 = 127.5 gives 7F, and alpha 2 gives FF. In 1555, alpha 0
// leaves the top bit clear, and red 31 << 10 plus blue 31 make 0x7C1F.
TEST(ImagePixels, ToARGBClampsOutOfRangeChannels)
{
    EXPECT_EQ(ozmColor(1.5f, -0.5f, 0.5f, 2.0f).ToARGB(), 0xFFFF007Fu);
    EXPECT_EQ(ozmColor(1.0f, 0.0f, 1.0f, 0.0f).ToARGB1555(), 0x7C1Fu);
}

// Alpha 0x80 survives scaling and inversion. A factor of 3 clamps at 255 and -1 clamps at 0.
TEST(ImageOps, ScaleThenInvertKeepsAlpha)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(2, 2, 32, 1.0f, true));
    SetPixel32(img, 1, 1, 0x80FFFFFF);
    SetPixel32(img, 0, 0, 0x80FFFFFF, 1);
    ASSERT_TRUE(img.ScaleBrightness(0.6f));
    ASSERT_TRUE(img.Invert());
    EXPECT_EQ(Pixel32(img, 1, 1), 0x80666666u); // 255 x 0.6 = 153, complement 102
    EXPECT_EQ(Pixel32(img, 0, 0, 1), 0x80666666u) << "every level";
    ASSERT_TRUE(img.ScaleBrightness(3.0f));
    EXPECT_EQ(Pixel32(img, 1, 1), 0x80FFFFFFu) << "clamped at 255";
    ASSERT_TRUE(img.ScaleBrightness(-1.0f));
    EXPECT_EQ(Pixel32(img, 1, 1), 0x80000000u);
}

// The first pixel has red 20 and blue 1 with the alpha bit clear. The alpha bit is set only on the
// non-zero pixel. Doubling clamps red 40 to 31 and makes blue 2. Inverting gives red 0, green 31
// and blue 29, and keeps the alpha bit.
TEST(ImageOps, SixteenBitOperations)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(2, 1, 16, 1.0f, false));
    uint16_t* p = reinterpret_cast<uint16_t*>(img.GetLevelData(0));
    p[0] = 20 << 10 | 1; // no alpha bit
    p[1] = 0;
    ASSERT_TRUE(img.AlphaFromMaxChannel());
    EXPECT_EQ(p[0], 0x8000 | 20 << 10 | 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_TRUE(img.hasAlpha);
    ASSERT_TRUE(img.ScaleBrightness(2.0f));
    EXPECT_EQ(p[0], 0x8000 | 31 << 10 | 2);
    ASSERT_TRUE(img.Invert());
    EXPECT_EQ(p[0], 0x8000 | 31 << 5 | 29);
}

// The largest of 0x10, 0x30 and 0x20 becomes alpha 0x30. A 24-bit image has no alpha to fill, so
// the call fails.
TEST(ImageOps, AlphaFromMaxChannel)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(1, 1, 32, 1.0f, false));
    SetPixel32(img, 0, 0, 0xFF103020);
    ASSERT_TRUE(img.AlphaFromMaxChannel());
    EXPECT_EQ(Pixel32(img, 0, 0), 0x30103020u);
    ozmImage rgb;
    ASSERT_TRUE(rgb.Create(1, 1, 24, 1.0f, false));
    EXPECT_FALSE(rgb.AlphaFromMaxChannel());
    EXPECT_FALSE(rgb.hasAlpha);
}

// The match includes alpha: the same magenta with alpha 0 is left alone.
TEST(ImageOps, ReplaceColorMatchesWholePixel)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(3, 1, 32, 1.0f, false));
    SetPixel32(img, 0, 0, 0xFFFF00FF);
    SetPixel32(img, 1, 0, 0x00FF00FF); // same colour, other alpha
    SetPixel32(img, 2, 0, 0xFF00FF00);
    ASSERT_TRUE(img.ReplaceColor(ozmColor(1, 0, 1, 1), ozmColor(0, 0, 0, 0)));
    EXPECT_EQ(Pixel32(img, 0, 0), 0u);
    EXPECT_EQ(Pixel32(img, 1, 0), 0x00FF00FFu);
    EXPECT_EQ(Pixel32(img, 2, 0), 0xFF00FF00u);
}

// Each pixel holds y * 10 + x. With three rows the middle row stays in place. A block-compressed
// image is refused and left unchanged.
TEST(ImageOps, FlipVerticalOddRowsKeepsMiddle)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(2, 3, 32, 1.0f, false));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            SetPixel32(img, x, y, static_cast<uint32_t>(y * 10 + x));
    ASSERT_TRUE(img.FlipVertical());
    EXPECT_EQ(Pixel32(img, 1, 0), 21u);
    EXPECT_EQ(Pixel32(img, 1, 1), 11u);
    EXPECT_EQ(Pixel32(img, 0, 2), 0u);

    ozmImage dxt;
    ASSERT_TRUE(dxt.Create(8, 8, 64, 0.25f, false));
    dxt.GetLevelData(0)[0] = 7;
    EXPECT_FALSE(dxt.FlipVertical());
    EXPECT_EQ(dxt.GetLevelData(0)[0], 7);
}

// The clone has its own buffer with all three levels, the pixel data of each, and hasAlpha.
TEST(ImageOps, CloneCopiesLevelsAndFlags)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(4, 4, 32, 1.0f, true));
    SetPixel32(img, 3, 3, 0x12345678);
    SetPixel32(img, 0, 0, 0x9ABCDEF0, 2);
    img.hasAlpha = true;
    std::unique_ptr<ozmImage> copy(img.Clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->pixels, img.pixels);
    EXPECT_EQ(copy->levelCount, 3);
    EXPECT_TRUE(copy->hasAlpha);
    EXPECT_EQ(Pixel32(*copy, 3, 3), 0x12345678u);
    EXPECT_EQ(Pixel32(*copy, 0, 0, 2), 0x9ABCDEF0u);
}

// A 4 x 2 image with a pitch of 32 gives a level size of 64. Free drops the pointer without
// releasing memory the image does not own.
TEST(ImageOps, AttachedPixelsAreNotFreed)
{
    std::vector<uint8_t> memory(4 * 2 * 8, 0xAB);
    {
        ozmImage img;
        img.AttachPixels(4, 2, 32, 32, memory.data());
        EXPECT_EQ(img.levelSize[0], 64u);
        ozmColor c;
        ASSERT_TRUE(img.GetPixel(3, 1, c));
        img.Free();
        EXPECT_EQ(img.pixels, nullptr);
    } // the destructor must not free it either (ASan would catch a bad free)
    EXPECT_EQ(memory[0], 0xAB);
}

TEST(ImageConvert, ReadPixelsScalesAndConverts)
{
    // A 4 x 2 X1R5G5B5 source read into a fresh image and into a smaller 24-bit image.
    const uint16_t src[8] = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x7C1F, 0x03FF, 0x4210};
    ozmImage fresh;
    ASSERT_TRUE(fresh.ReadPixels(src, 8, 4, 2, 16, ozmDescribeFormat(gfx::D3DFMT_A1R5G5B5)));
    ASSERT_EQ(fresh.bitsPerPixel, 32);
    // Five-bit channels widen by shifting left 3: 31 gives 0xF8 and 16 (0x4210) gives 0x80. The
    // top bit is clear in every source word, so alpha stays 0.
    EXPECT_EQ(Pixel32(fresh, 0, 0), 0x00F80000u);
    EXPECT_EQ(Pixel32(fresh, 3, 0), 0x00F8F8F8u);
    EXPECT_EQ(Pixel32(fresh, 3, 1), 0x00808080u);

    ozmImage small;
    ASSERT_TRUE(small.Create(2, 1, 24, 1.0f, false));
    ASSERT_TRUE(small.ReadPixels(src, 8, 4, 2, 16, ozmDescribeFormat(gfx::D3DFMT_X1R5G5B5)));
    // The 24-bit target stores B, G, R per pixel. Reading the 4 x 2 source into 2 x 1 takes
    // columns 0 and 2 of row 0.
    const uint8_t* p = small.GetLevelData(0);
    EXPECT_EQ(p[2], 0xF8); // column 0 of row 0: red
    EXPECT_EQ(p[3], 0xF8); // column 2 of row 0: blue
    EXPECT_EQ(p[4], 0x00);
}

// The single alpha bit widens to a full 0xFF.
TEST(ImageConvert, ReadPixelsOneBitAlphaWidensToFull)
{
    const uint16_t src[1] = {0x8000};
    ozmImage img;
    ASSERT_TRUE(img.ReadPixels(src, 2, 1, 1, 16, ozmDescribeFormat(gfx::D3DFMT_A1R5G5B5)));
    EXPECT_EQ(Pixel32(img, 0, 0), 0xFF000000u);
}

// The target is 4 x 3 words with a pitch of 16. The 2 x 2 image at (3, 0) would cross the right
// edge, at (0, 2) the bottom, and negative offsets fall outside, so all are refused.
TEST(ImageConvert, WritePixelsChecksTargetSize)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(2, 2, 32, 1.0f, false));
    SetPixel32(img, 0, 0, 0x80FF8040);
    SetPixel32(img, 1, 1, 0xFF0000FF);
    std::vector<uint32_t> target(4 * 3, 0xDEADBEEF);
    const ozmPixelFormat xrgb = ozmDescribeFormat(gfx::D3DFMT_X8R8G8B8);
    EXPECT_FALSE(img.WritePixels(target.data(), 16, 4, 3, 32, xrgb, 3, 0));
    EXPECT_FALSE(img.WritePixels(target.data(), 16, 4, 3, 32, xrgb, 0, 2));
    EXPECT_FALSE(img.WritePixels(target.data(), 16, 4, 3, 32, xrgb, -1, 0));
    EXPECT_FALSE(img.WritePixels(target.data(), 16, 4, 3, 32, xrgb, 0, -1));
    for (uint32_t v : target)
        ASSERT_EQ(v, 0xDEADBEEFu) << "a refused draw writes nothing";
    // At (2, 1), image pixel (0, 0) lands in target[1 * 4 + 2] and (1, 1) in target[2 * 4 + 3].
    ASSERT_TRUE(img.WritePixels(target.data(), 16, 4, 3, 32, xrgb, 2, 1));
    // No alpha channel in the target: the alpha byte must not leak into blue.
    EXPECT_EQ(target[1 * 4 + 2], 0x00FF8040u);
    EXPECT_EQ(target[2 * 4 + 3], 0x000000FFu);
    EXPECT_EQ(target[0], 0xDEADBEEFu);
}

TEST(ImageConvert, WritePixelsFromTwentyFourBitsAndTo565)
{
    ozmImage img;
    ASSERT_TRUE(img.Create(1, 1, 24, 1.0f, false));
    uint8_t* p = img.GetLevelData(0);
    p[0] = 0xFF; // blue
    p[1] = 0x80; // green
    p[2] = 0x08; // red
    uint32_t word = 0;
    ASSERT_TRUE(img.WritePixels(&word, 4, 1, 1, 32, ozmDescribeFormat(gfx::D3DFMT_A8R8G8B8), 0, 0));
    // A 24-bit source has no alpha, so the A8R8G8B8 word gets FF.
    EXPECT_EQ(word, 0xFF0880FFu);
    uint16_t w16 = 0;
    ASSERT_TRUE(img.WritePixels(&w16, 2, 1, 1, 16, ozmDescribeFormat(gfx::D3DFMT_R5G6B5), 0, 0));
    // For 565: red 0x08 >> 3 = 1, green 0x80 >> 2 = 32, blue 0xFF >> 3 = 31.
    EXPECT_EQ(w16, 1 << 11 | 32 << 5 | 31);
}

TEST(PixelFormat, MaskShifts)
{
    ozmPixelFormat f;
    // Each shift is the position of its mask's lowest bit and each count the number of bits in it.
    // colorMask covers red, green and blue but not alpha.
    f.SetMasks(0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF);
    EXPECT_EQ(f.shift[ozmPixelFormat::kRed], 16u);
    EXPECT_EQ(f.shift[ozmPixelFormat::kGreen], 8u);
    EXPECT_EQ(f.shift[ozmPixelFormat::kBlue], 0u);
    EXPECT_EQ(f.shift[ozmPixelFormat::kAlpha], 24u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(f.count[c], 8u);
    EXPECT_EQ(f.colorMask, 0x00FFFFFFu);
    const ozmPixelFormat l6 = ozmDescribeFormat(gfx::D3DFMT_L6V5U5);
    EXPECT_EQ(l6.shift[ozmPixelFormat::kLuminance], 10u);
    EXPECT_EQ(l6.count[ozmPixelFormat::kLuminance], 6u);
    // An unknown format gives a default-constructed ozmPixelFormat.
    EXPECT_EQ(ozmDescribeFormat(static_cast<gfx::D3DFORMAT>(999)), ozmPixelFormat{});
}

} // namespace

namespace {

TEST(ImageConvert, ReadPixelsFromTwentyFourBitsStaysInsideTheSource)
{
    // Exactly three bytes a pixel with no slack after the last one.
    std::vector<uint8_t> src = {1, 2, 3, 4, 5, 6};
    ozmImage img;
    ASSERT_TRUE(img.ReadPixels(src.data(), 6, 2, 1, 24, ozmDescribeFormat(gfx::D3DFMT_R8G8B8)));
    // Bytes 1, 2, 3 and 4, 5, 6 are read as B, G, R per pixel, from a pitch of exactly 6 bytes.
    EXPECT_EQ(Pixel32(img, 0, 0), 0x00030201u);
    EXPECT_EQ(Pixel32(img, 1, 0), 0x00060504u);
}

} // namespace
