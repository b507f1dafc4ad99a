/*
 * Tests the DDS reader by building files, either with the engine's own writer or by hand through
 * Header, decoding them, and checking the resulting ozmImage's fields, level sizes and pixels.
 * Block-compressed files must keep their level bytes exactly as stored, while uncompressed files
 * are compared pixel for pixel against ozmBuildMipChain. Grey and byte-swapped layouts must come
 * out widened to 32-bit ARGB, and malformed or cut-short files must be rejected. The DdsTexture
 * fixture then uploads decoded pictures to the headless device, reads them back and draws them,
 * and checks that a layout no device format can hold is reported.
 */
#include "engine/load/ozmbytes.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmdxt.h"
#include "engine/render/texture/ozmtexture.h"
#include "imagetestutil.h"
#include "testsupport/enginedevice.h"
#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using imgtest::MakeImage;
using imgtest::PixelAt;

// Decode hands back a raw pointer; wrapping it gives each test ownership of the image, and a
// rejected file turns into an empty pointer that ASSERT_TRUE and EXPECT_FALSE can test directly.
std::unique_ptr<ozmImage> DecodeDds(const std::vector<uint8_t>& file)
{
    return std::unique_ptr<ozmImage>(ozmDdsReader::Decode(file.data(), file.size()));
}

// Smooth picture with a soft alpha ramp: what block compression is made for.
uint32_t Smooth(int x, int y)
{
    // Packs alpha into the top byte, then red, green and blue. For the 20 x 12 pictures used here
    // no channel overflows its byte: at x = 19, y = 11 alpha is 198, red 76, green 44 and blue
    // 158, while (0, 0) gives 0xFF000080.
    return static_cast<uint32_t>(255 - x * 3) << 24 | static_cast<uint32_t>(x * 4) << 16 |
           static_cast<uint32_t>(y * 4) << 8 | static_cast<uint32_t>(128 + (x + y));
}

// Compares the two words byte by byte, with shifts 0, 8 and 16 for blue, green and red and 24 for
// alpha only when withAlpha is set, and returns the largest single-channel difference.
int MaxChannelError(uint32_t a, uint32_t b, bool withAlpha)
{
    int worst = 0;
    for (int s = 0; s < (withAlpha ? 32 : 24); s += 8)
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)));
    return worst;
}

TEST(DdsReader, BlockCompressedWithMipsKeepsTheFileBytes)
{
    // The DXT1 pass checks colour only, because MaxChannelError is called with withAlpha false
    // there. DXT5 must also bring the alpha ramp back.
    for (ozmDdsCoding coding : {ozmDdsCoding::DXT1, ozmDdsCoding::DXT5}) {
        const bool dxt1 = coding == ozmDdsCoding::DXT1;
        SCOPED_TRACE(dxt1 ? "DXT1" : "DXT5");
        auto src = MakeImage(20, 12, Smooth);
        std::vector<uint8_t> file;
        // With the second option set, the writer stores the full chain, which is the five levels
        // checked below for a 20 x 12 picture.
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        auto img = DecodeDds(file);
        ASSERT_TRUE(img);
        EXPECT_TRUE(img->raw);
        // For block-compressed images this field holds the bits of one 4 x 4 block: 8 bytes (64
        // bits) for DXT1 and 16 bytes (128 bits) for DXT5, matching the per-block sizes used for
        // levelSize.
        EXPECT_EQ(img->bitsPerPixel, dxt1 ? 64 : 128);
        EXPECT_EQ(img->format.compression, dxt1 ? 1u : 5u);
        EXPECT_EQ(img->hasAlpha, !dxt1);
        // 20 x 12, 10 x 6, 5 x 3, 2 x 1, 1 x 1: whole blocks each.
        ASSERT_EQ(img->levelCount, 5);
        // Partial blocks round up. 20 x 12 is 5 x 3 = 15 blocks, 10 x 6 is 3 x 2 = 6, 5 x 3 is 2 x
        // 1 = 2, and the last two levels need one block each.
        const uint32_t blocks[] = {15, 6, 2, 1, 1};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(img->levelSize[i], blocks[i] * (dxt1 ? 8 : 16)) << "level " << i;
        // 128 is the 4-byte magic plus the 124-byte header. The levels follow with nothing in
        // between, so the image's pixels must be a byte-for-byte copy of the rest of the file.
        ASSERT_EQ(file.size(), 128 + img->GetTotalSize());
        EXPECT_EQ(std::memcmp(img->pixels, file.data() + 128, img->GetTotalSize()), 0);

        // Our encoder and decoder: level 0 comes back close to the picture.
        std::vector<uint8_t> decoded(20 * 12 * 4);
        // The last argument is the row pitch in bytes, 20 pixels times 4. Each decoded word is
        // then fetched with memcpy, so no aligned uint32_t access into the byte vector is needed.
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
    // Reference chain built from the same source picture, so the reader's levels can be compared
    // exactly instead of within a tolerance.
    std::unique_ptr<ozmImage> chain(ozmBuildMipChain(*src));
    ASSERT_TRUE(chain);
    for (ozmDdsCoding coding : {ozmDdsCoding::A8R8G8B8, ozmDdsCoding::X8R8G8B8}) {
        const bool alpha = coding == ozmDdsCoding::A8R8G8B8;
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        auto img = DecodeDds(file);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->bitsPerPixel, 32);
        EXPECT_EQ(img->hasAlpha, alpha);
        EXPECT_EQ(img->format.alphaMask, alpha ? 0xFF000000u : 0u);
        EXPECT_EQ(img->format.redMask, 0x00FF0000u);
        // 8 x 4, 4 x 2, 2 x 1 and 1 x 1.
        ASSERT_EQ(img->levelCount, 4);
        for (int level = 0; level < 4; ++level)
            for (int y = 0; y < img->height[level]; ++y)
                for (int x = 0; x < img->width[level]; ++x) {
                    // X8R8G8B8 output carries an opaque alpha byte, so the reference is forced to
                    // 0xFF in the top byte for that pass.
                    const uint32_t want = PixelAt(*chain, x, y, level) | (alpha ? 0u : 0xFF000000u);
                    ASSERT_EQ(PixelAt(*img, x, y, level), want)
                        << "level " << level << " (" << x << ", " << y << ")";
                }
    }
    // The box filter: level 1 of a 2 x 2 picture is the average of its four pixels.
    auto four = MakeImage(2, 2, [](int x, int y) { return x + y == 0 ? 0xFF0000FFu : 0xFF000001u; });
    std::unique_ptr<ozmImage> small(ozmBuildMipChain(*four));
    // The four blue bytes are 255, 1, 1 and 1, which sum to 258; 258 / 4 is 64.5, and the expected
    // 0x41 (65) pins down that halves round up. Alpha stays 0xFF, and red and green stay 0.
    EXPECT_EQ(PixelAt(*small, 0, 0, 1), 0xFF000041u);
}

// Builds a 128-byte DDS header. After the magic it writes the 124-byte size, flags 0x1007 (caps,
// height, width, pixel format), height before width, zero pitch and depth, the mip count, 44
// reserved bytes, a 32-byte pixel format (its size, flags, FourCC, bit count and the four masks),
// and finally 20 zero bytes of caps. A mip count of 0 stores level 0 only, as the 2 x 2 files
// below carry just one level of data.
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
    // One DXT5 block: exactly the data a 4 x 4 picture with one level needs.
    dxt5.insert(dxt5.end(), 16, 0);
    auto img = DecodeDds(dxt5);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bitsPerPixel, 128);
    EXPECT_EQ(img->format.compression, 5u);
    EXPECT_TRUE(img->hasAlpha);

    // Flags 0x41 are the DDS alpha-pixels and RGB bits. Shift is the lowest set bit of each mask
    // and count the number of set bits, so the red mask 0x00FF0000 gives shift 16 and count 8. The
    // 4 bytes appended are the single 32-bit pixel.
    auto argb = Header(1, 1, 0, 0x41, "\0\0\0\0", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    argb.insert(argb.end(), 4, 0);
    img = DecodeDds(argb);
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
    // The three stored levels of a 16 x 16 DXT1 picture: 16, 4 and 1 blocks of 8 bytes, out of the
    // five a full chain would have.
    three.insert(three.end(), (16 + 4 + 1) * 8, 0);
    img = DecodeDds(three);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->levelCount, 3);
}

TEST(DdsReader, RejectsMalformedFiles)
{
    // Appends n zero bytes of level data after the header.
    auto withData = [](std::vector<uint8_t> f, size_t n) {
        f.insert(f.end(), n, 0);
        return f;
    };
    // Each case is one header with one field spoilt, or one whose data falls short. An 8 x 8 DXT1
    // level needs 4 blocks, or 32 bytes, so 31 bytes is one short. With four levels the data needs
    // 32 + 8 + 8 + 8 bytes, so 32 + 8 + 7 leaves the third level one byte short. The 4 x 4 cases
    // carry exactly the one block they need, so only the spoilt field can make them fail.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"magic",
         [&] {
             auto f = withData(Header(4, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8);
             // Spoils the last magic byte, the space of "DDS ".
             f[3] = 'X';
             return f;
         }()},
        {"header size",
         [&] {
             auto f = withData(Header(4, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8);
             // Overwrites the low byte of the 124 header size.
             f[4] = 100;
             return f;
         }()},
        {"unknown FourCC", withData(Header(4, 4, 0, 4, "ATI2", 0, 0, 0, 0, 0), 16)},
        {"odd bit count", withData(Header(4, 4, 0, 0x40, "\0\0\0\0", 12, 0xF00, 0xF0, 0xF, 0), 32)},
        {"zero width", withData(Header(0, 4, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8)},
        {"huge", withData(Header(1u << 20, 1u << 20, 0, 4, "DXT1", 0, 0, 0, 0, 0), 8)},
        {"short data", withData(Header(8, 8, 0, 4, "DXT1", 0, 0, 0, 0, 0), 31)},
        {"short mip data", withData(Header(8, 8, 4, 4, "DXT1", 0, 0, 0, 0, 0), 32 + 8 + 7)},
    };
    // Every case must decode to nothing; the case name is printed on failure.
    for (const Case& c : cases)
        EXPECT_FALSE(DecodeDds(c.file)) << c.what;
}

// Uncompressed layouts no device format has, written by hand: 2 x 2 pictures of four distinct
// pixels, with the A8R8G8B8 word each pixel must come out as.
struct WideLayout {
    // Printed by SCOPED_TRACE so a failure shows which layout it came from.
    const char* name;
    // Pixel-format flags, bit count and the red, green, blue and alpha masks, passed to Header as
    // they stand.
    uint32_t flags, bits, r, g, b, a;
    // Raw level-0 bytes, little-endian words in row order.
    std::vector<uint8_t> pixels;
    // Expected words in the order (0, 0), (1, 0), (0, 1), (1, 1), which is how the tests index
    // them with i % 2 and i / 2.
    uint32_t want[4];
};

const std::vector<WideLayout>& WideLayouts()
{
    // Worked examples: L8 byte 0x40 copies the grey into all three colours and becomes 0xFF404040.
    // A8L8 bytes 0x10, 0x80 read as 0x8010, grey 0x10 and alpha 0x80, giving 0x80101010. A8B8G8R8
    // bytes 00 00 FF 40 read as 0x40FF0000, so blue is 0xFF and alpha is 0x40, giving 0x400000FF.
    // The X8 layout has no alpha mask, so its alpha comes out 0xFF.
    static const std::vector<WideLayout> layouts = {
        {"L8",
         0x20000,
         8,
         0xFF,
         0,
         0,
         0,
         {0x00, 0x40, 0x80, 0xFF},
         {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}},
        {"A8L8",
         0x20001,
         16,
         0xFF,
         0,
         0,
         0xFF00,
         {0x10, 0x80, 0x60, 0xFF, 0xC0, 0x00, 0xF0, 0x40},
         {0x80101010, 0xFF606060, 0x00C0C0C0, 0x40F0F0F0}},
        {"A8B8G8R8",
         0x41,
         32,
         0xFF,
         0xFF00,
         0xFF0000,
         0xFF000000,
         {0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x40, 0x11, 0x22, 0x33, 0xFF},
         {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xFF112233}},
        {"X8B8G8R8",
         0x40,
         32,
         0xFF,
         0xFF00,
         0xFF0000,
         0,
         {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x11, 0x22, 0x33, 0x00},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF112233}},
    };
    return layouts;
}

// A 2 x 2, single-level file whose pixel bytes follow the header directly.
std::vector<uint8_t> WideLayoutFile(const WideLayout& l)
{
    auto f = Header(2, 2, 0, l.flags, "\0\0\0\0", l.bits, l.r, l.g, l.b, l.a);
    f.insert(f.end(), l.pixels.begin(), l.pixels.end());
    return f;
}

TEST(DdsReader, GreyAndSwappedLayoutsAreWidenedToArgb)
{
    for (const WideLayout& l : WideLayouts()) {
        SCOPED_TRACE(l.name);
        auto img = DecodeDds(WideLayoutFile(l));
        ASSERT_TRUE(img);
        EXPECT_TRUE(img->raw);
        EXPECT_EQ(img->bitsPerPixel, 32);
        // Whatever the source order, the widened image is laid out as A8R8G8B8 and has alpha
        // exactly when the source layout had an alpha mask.
        EXPECT_EQ(img->hasAlpha, l.a != 0);
        EXPECT_EQ(img->format.alphaMask, l.a ? 0xFF000000u : 0u);
        EXPECT_EQ(img->format.redMask, 0x00FF0000u);
        EXPECT_EQ(img->format.blueMask, 0x000000FFu);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PixelAt(*img, i % 2, i / 2), l.want[i]) << "pixel " << i;
    }
    // Levels are widened each, and the faces of a cube map are found at their place in the
    // file, not at their widened size.
    auto chain = Header(2, 2, 2, 0x20000, "\0\0\0\0", 8, 0xFF, 0, 0, 0);
    // Level 0 is bytes 1 to 4; level 1, a single pixel, is 0x99.
    chain.insert(chain.end(), {1, 2, 3, 4, 0x99});
    auto img = DecodeDds(chain);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->levelCount, 2);
    // Pixel (1, 1) is the fourth level-0 byte.
    EXPECT_EQ(PixelAt(*img, 1, 1), 0xFF040404u);
    // Level 1 is found at file offset 4, the end of the 4-byte L8 level, not at 16, where it would
    // sit if the 32-bit widened size had been used.
    EXPECT_EQ(PixelAt(*img, 0, 0, 1), 0xFF999999u);
    // A 1 x 1 L8 cube: each face is a single byte, so face i sits at data offset i and holds 10 *
    // (i + 1).
    auto cube = Header(1, 1, 0, 0x20000, "\0\0\0\0", 8, 0xFF, 0, 0, 0);
    cube[112] = 0x00, cube[113] = 0xFE; // cube map and its six faces (0x200 | 0xFC00)
    cube.insert(cube.end(), {10, 20, 30, 40, 50, 60});
    std::unique_ptr<ozmImage> faces[6];
    // Fills all six unique_ptrs, one face each.
    ASSERT_TRUE(ozmDdsReader::DecodeCubeFaces(cube.data(), cube.size(), faces));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(PixelAt(*faces[i], 0, 0), 0xFF000000u | 0x010101u * static_cast<uint32_t>(10 * (i + 1)))
            << "face " << i;
}

// Every strict prefix of a valid file, the empty one included, must be rejected. This covers the
// magic, the header, and every level of data.
TEST(DdsReader, EveryTruncationFails)
{
    for (ozmDdsCoding coding : {ozmDdsCoding::DXT1, ozmDdsCoding::DXT5, ozmDdsCoding::A8R8G8B8}) {
        auto src = MakeImage(8, 4, imgtest::Busy);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteDds(*src, {coding, true}, file));
        ASSERT_TRUE(DecodeDds(file));
        for (size_t n = 0; n < file.size(); ++n) {
            // Takes the first n bytes; the cast converts size_t to an iterator offset.
            std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(DecodeDds(part)) << "cut to " << n;
        }
    }
}

TEST(Dxt, TransparentPixelsUseTheThreeColourMode)
{
    uint32_t pixels[16];
    // Pixel 5 is fully transparent; the rest alternate between opaque red at odd indices and
    // opaque blue at even ones.
    for (int i = 0; i < 16; ++i)
        pixels[i] = i == 5 ? 0x00000000u : (i % 2 ? 0xFFFF0000u : 0xFF0000FFu);
    uint8_t block[8];
    ozmEncodeDxt1Block(pixels, block);
    uint32_t out[16];
    ozmDecodeDxt1Block(block, out);
    // Only the three-colour mode can give a zero alpha. Pure red and pure blue are exactly
    // representable in 5:6:5, so they must come back exact.
    EXPECT_EQ(out[5] >> 24, 0u);
    EXPECT_EQ(out[1], 0xFFFF0000u);
    EXPECT_EQ(out[0], 0xFF0000FFu);
}

// A picture the reader accepts becomes a texture showing what the file holds, read back and
// drawn on the headless device; a layout no device format has is reported, never dropped.
class DdsTexture : public zmtest::EngineDeviceTest {
protected:
    ozmEngineCore engine_; // textures upload only with an engine
};

TEST_F(DdsTexture, WidenedLayoutsBecomeTexturesThatReadBack)
{
    // Fills the target with a known background before any quad is drawn.
    ASSERT_EQ(device_->Clear(0, nullptr, gfx::D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0), gfx::S_OK);
    int column = 0;
    for (const WideLayout& l : WideLayouts()) {
        SCOPED_TRACE(l.name);
        const std::vector<uint8_t> file = WideLayoutFile(l);
        ozmTexture t;
        // The raw image pointer from Decode goes straight to the texture and is not freed by the
        // test.
        t.SetImage(ozmDdsReader::Decode(file.data(), file.size()));
        ASSERT_NE(t.GetImage(), nullptr);
        ASSERT_TRUE(t.Recreate(0, false));
        // A layout with an alpha mask becomes A8R8G8B8; any other becomes X8R8G8B8.
        EXPECT_EQ(t.GetFormat(), l.a ? gfx::D3DFMT_A8R8G8B8 : gfx::D3DFMT_X8R8G8B8);
        ASSERT_TRUE(t.ReadBack());
        const uint32_t mask = l.a ? 0xFFFFFFFFu : 0x00FFFFFFu; // X8R8G8B8 reads back without alpha
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PixelAt(*t.GetImage(), i % 2, i / 2) & mask, l.want[i] & mask) << "pixel " << i;
        // Drawn as a 16 x 16 square per layout, each texel a quarter of it.
        const float x0 = 16.0f * static_cast<float>(column++);
        DrawTexturedQuad(t.GetDeviceTexture(), x0, 0.0f, x0 + 16.0f, 16.0f);
        const std::vector<uint8_t> px = ReadAll();
        // Each texel covers 8 x 8 pixels, so sampling at offsets 4 and 12 hits texel centres, away
        // from the edges where neighbours could blend. For the second layout, pixel 3 is read at
        // (28, 12).
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(RgbAt(px, static_cast<int>(x0) + 4 + 8 * (i % 2), 4 + 8 * (i / 2)),
                      l.want[i] & 0x00FFFFFFu)
                << "drawn pixel " << i;
    }
    SavePng("dds_widened_layouts");
}

// A raw 16-bit image with two 8-bit masks and no red or alpha mask, built directly so the reader's
// widening never touches it.
TEST_F(DdsTexture, ALayoutNoDeviceFormatHasIsReported)
{
    auto* reports = new zmtest::RecordingErrorHandler; // owned by the engine
    engine_.SetErrorHandler(reports);
    auto img = std::make_unique<ozmImage>();
    ASSERT_TRUE(img->Create(2, 2, 16, 1.0f, false));
    img->raw = true;
    // Masks in the order the call takes them: two empty ones around 0x00FF and 0xFF00.
    img->format.SetMasks(0, 0x00FF, 0xFF00, 0);
    ozmTexture t;
    t.SetImage(img.release());
    // Recreate must fail, leave no device texture, and report the wrong format exactly once to the
    // installed handler.
    EXPECT_FALSE(t.Recreate(0, true));
    EXPECT_FALSE(t.HasDeviceTexture());
    EXPECT_EQ(reports->Count("D3DERR_WRONGTEXTUREFORMAT"), 1);
}

} // namespace
