#include "engine/load/ozmbytes.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmdxt.h"
#include "imagetestutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using imgtest::MakeImage;
using imgtest::PixelAt;

std::unique_ptr<ozmImage> Decode(const std::vector<uint8_t>& file)
{
    return std::unique_ptr<ozmImage>(ozmDdsReader::Decode(file.data(), file.size()));
}

// Smooth picture with a soft alpha ramp: what block compression is made for.
uint32_t Smooth(int x, int y)
{
    return static_cast<uint32_t>(255 - x * 3) << 24 | static_cast<uint32_t>(x * 4) << 16 |
           static_cast<uint32_t>(y * 4) << 8 | static_cast<uint32_t>(128 + (x + y));
}

int MaxChannelError(uint32_t a, uint32_t b, bool withAlpha)
{
    int worst = 0;
    for (int s = 0; s < (withAlpha ? 32 : 24); s += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
    return worst;
}

TEST(DdsReader, BlockCompressedWithMipsKeepsTheFileBytes)
{
    for (ozmDdsCoding coding : {ozmDdsCoding::DXT1, ozmDdsCoding::DXT5}) {
        const bool dxt1 = coding == ozmDdsCoding::DXT1;
        SCOPED_TRACE(dxt1 ? "DXT1" : "DXT5");
        auto src = MakeImage(20, 12, Smooth);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        auto img = Decode(file);
        ASSERT_TRUE(img);
        EXPECT_TRUE(img->raw);
        EXPECT_EQ(img->bitsPerPixel, dxt1 ? 64 : 128);
        EXPECT_EQ(img->format.compression, dxt1 ? 1u : 5u);
        EXPECT_EQ(img->hasAlpha, !dxt1);
        // 20 x 12, 10 x 6, 5 x 3, 2 x 1, 1 x 1: whole blocks each.
        ASSERT_EQ(img->levelCount, 5);
        const uint32_t blocks[] = {15, 6, 2, 1, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(img->levelSize[i], blocks[i] * (dxt1 ? 8 : 16)) << "level " << i;
        ASSERT_EQ(file.size(), 128 + img->GetTotalSize());
        EXPECT_EQ(std::memcmp(img->pixels, file.data() + 128, img->GetTotalSize()), 0);

        // Our encoder and decoder: level 0 comes back close to the picture.
        std::vector<uint8_t> decoded(20 * 12 * 4);
        ozmDecodeDxt(img->format.compression, img->pixels, 20, 12, decoded.data(), 80);
        int worst = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                uint32_t got;
                std::memcpy(&got, &decoded[(y * 20 + x) * 4], 4);
                worst = std::max(worst, MaxChannelError(got, PixelAt(*src, x, y), !dxt1));
            }
        EXPECT_LE(worst, 12);
    }
}

TEST(DdsReader, UncompressedLevelsArePixelExact)
{
    auto src = MakeImage(8, 4, imgtest::Busy);
    std::unique_ptr<ozmImage> chain(ozmBuildMipChain(*src));
    ASSERT_TRUE(chain);
    for (ozmDdsCoding coding : {ozmDdsCoding::A8R8G8B8, ozmDdsCoding::X8R8G8B8}) {
        const bool alpha = coding == ozmDdsCoding::A8R8G8B8;
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        auto img = Decode(file);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->bitsPerPixel, 32);
        EXPECT_EQ(img->hasAlpha, alpha);
        EXPECT_EQ(img->format.alphaMask, alpha ? 0xFF000000u : 0u);
        EXPECT_EQ(img->format.redMask, 0x00FF0000u);
        ASSERT_EQ(img->levelCount, 4);
        for (int level = 0; level < 4; ++level)
            for (int y = 0; y < img->height[level]; ++y)
                for (int x = 0; x < img->width[level]; ++x) {
                    const uint32_t want = PixelAt(*chain, x, y, level) | (alpha ? 0u : 0xFF000000u);
                    ASSERT_EQ(PixelAt(*img, x, y, level), want) << "level " << level << " (" << x << ", " << y << ")";
                }
    }
    // The box filter: level 1 of a 2 x 2 picture is the average of its four pixels.
    auto four = MakeImage(2, 2, [](int x, int y) { return x + y == 0 ? 0xFF0000FFu : 0xFF000001u; });
    std::unique_ptr<ozmImage> small(ozmBuildMipChain(*four));
    EXPECT_EQ(PixelAt(*small, 0, 0, 1), 0xFF000041u);
}

std::vector<uint8_t> Header(uint32_t w, uint32_t h, uint32_t mips, uint32_t pfFlags, const char* fourCC,
                            uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    std::vector<uint8_t> f = {'D', 'D', 'S', ' '};
    ozmPutU32(f, 124);
    ozmPutU32(f, 0x1007);
    ozmPutU32(f, h);
    ozmPutU32(f, w);
    ozmPutU32(f, 0);
    ozmPutU32(f, 0);
    ozmPutU32(f, mips);
    f.insert(f.end(), 44, 0);
    ozmPutU32(f, 32);
    ozmPutU32(f, pfFlags);
    f.insert(f.end(), fourCC, fourCC + 4);
    for (uint32_t v : {bits, r, g, b, a})
        ozmPutU32(f, v);
    f.insert(f.end(), 20, 0);
    return f;
}

TEST(DdsReader, HeaderFields)
{
    // FourCC flag tested as a bit: 0x5 is still block-compressed.
    auto dxt5 = Header(4, 4, 0, 0x5, "DXT5", 0, 0, 0, 0, 0);
    dxt5.insert(dxt5.end(), 16, 0);
    auto img = Decode(dxt5);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bitsPerPixel, 128);
    EXPECT_EQ(img->format.compression, 5u);
    EXPECT_TRUE(img->hasAlpha);

    auto argb = Header(1, 1, 0, 0x41, "\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    argb.insert(argb.end(), 4, 0);
    img = Decode(argb);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->format.shift[ozmPixelFormat::kRed], 16u);
    EXPECT_EQ(img->format.shift[ozmPixelFormat::kGreen], 8u);
    EXPECT_EQ(img->format.shift[ozmPixelFormat::kBlue], 0u);
    EXPECT_EQ(img->format.shift[ozmPixelFormat::kAlpha], 24u);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(img->format.count[c], 8u);
    EXPECT_TRUE(img->hasAlpha);

    // A file with fewer levels than the full chain gives only the levels it stores.
    auto three = Header(16, 16, 3, 0x4, "DXT1", 0, 0, 0, 0, 0);
    three.insert(three.end(), (16 + 4 + 1) * 8, 0);
    img = Decode(three);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->levelCount, 3);
}

TEST(DdsReader, RejectsMalformedFiles)
{
    auto withData = [](std::vector<uint8_t> f, size_t n) {
        f.insert(f.end(), n, 0);
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"magic", [&] { auto f = withData(Header(4, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8); f[3] = 'X'; return f; }()},
        {"header size", [&] { auto f = withData(Header(4, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8); f[4] = 100; return f; }()},
        {"unknown FourCC", withData(Header(4, 4, 0, 4, "ATI2", 0, 0, 0, 0, 0), 16)},
        {"odd bit count", withData(Header(4, 4, 0, 0x40, "\0\0\0\0", 12, 0xF00, 0xF0, 0xF, 0), 32)},
        {"zero width", withData(Header(0, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8)},
        {"huge", withData(Header(1u << 20, 1u << 20, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8)},
        {"short data", withData(Header(8, 8, 0, 4, "DXT1", 0, 0, 0, 0, 0), 31)},
        {"short mip data", withData(Header(8, 8, 4, 4, "DXT1", 0, 0, 0, 0, 0), 32 + 8 + 7)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(c.file)) << c.what;
}

TEST(DdsReader, EveryTruncationFails)
{
    for (ozmDdsCoding coding : {ozmDdsCoding::DXT1, ozmDdsCoding::DXT5, ozmDdsCoding::A8R8G8B8}) {
        auto src = MakeImage(8, 4, imgtest::Busy);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        ASSERT_TRUE(Decode(file));
        for (size_t n = 0; n < file.size(); ++n) {
            std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(Decode(part)) << "cut to " << n;
        }
    }
}

TEST(Dxt, TransparentPixelsUseTheThreeColourMode)
{
    uint32_t pixels[16];
    for (int i = 0; i < 16; ++i)
        pixels[i] = i == 5 ? 0x00000000u : (i % 2 ? 0xFFFF0000u : 0xFF0000FFu);
    uint8_t block[8];
    ozmEncodeDxt1Block(pixels, block);
    uint32_t out[16];
    ozmDecodeDxt1Block(block, out);
    EXPECT_EQ(out[5] >> 24, 0u);
    EXPECT_EQ(out[1], 0xFFFF0000u);
    EXPECT_EQ(out[0], 0xFF0000FFu);
}

}  // namespace
