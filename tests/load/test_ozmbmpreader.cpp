/*
 * Tests the BMP decoder against its own writer and against hand-made 8-bit files. Round trips
 * cover 1, 4, 8, 24 and 32 bits, 8-bit run-length coding and top-down rows, and every prefix of
 * each written file must be rejected. Bmp8 builds headers and palettes by hand so palettes, the
 * pixel data offset, individual run-length codes, bad header fields and negative heights can be
 * checked pixel by pixel with Entry. Decode takes ownership of whatever the reader returns, null
 * when it fails.
 */
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmbytes.h"
#include "imagetestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using imgtest::ComparePixels;
using imgtest::MakeImage;
using imgtest::PixelAt;

std::unique_ptr<ozmImage> Decode(const std::vector<uint8_t>& file)
{
    return std::unique_ptr<ozmImage>(ozmBmpReader::Decode(file.data(), file.size()));
}

// A picture with no more colours than `bits` can index (24 and 32 bits: any colours).
std::unique_ptr<ozmImage> PictureFor(int bits, int w, int h)
{
    // For 8 bits or fewer the palette index is (x*7 + y*3) mod 2^bits, so the picture never needs
    // more colours than the format holds; with 1 bit, (1, 0) gives 7 mod 2 = 1.
    return MakeImage(w, h, [bits](int x, int y) -> uint32_t {
        if (bits > 8)
            return imgtest::Busy(x, y);
        const int colours = 1 << bits;
        const uint32_t i = static_cast<uint32_t>((x * 7 + y * 3) % colours);
        return 0xFF000000u | (i * 40 % 256) << 16 | (255 - i) << 8 | (i * 97 % 256);
    });
}

struct BmpCase {
    int bits;
    bool rle;
    bool topDown;
};

// Run-length coding is tried only at 8 bits, and widths 1, 2, 3 and 5 give different amounts of
// row padding.
TEST(BmpReader, DecodesWhatTheWriterWrites)
{
    const BmpCase cases[] = {{1, false, false}, {1, false, true},   {4, false, false}, {4, false, true},
                             {8, false, false}, {8, false, true},   {8, true, false},  {24, false, false},
                             {24, false, true}, {32, false, false}, {32, false, true}};
    for (const BmpCase& c : cases) {
        for (int w : {1, 2, 3, 5}) {
            SCOPED_TRACE(::testing::Message() << c.bits << " bits" << (c.rle ? " RLE" : "")
                                              << (c.topDown ? " top-down" : "") << " width " << w);
            auto src = PictureFor(c.bits, w, 4);
            std::vector<uint8_t> file;
            ASSERT_TRUE(ozmWriteBmp(*src, {c.bits, c.rle, c.topDown}, file));
            auto img = Decode(file);
            ASSERT_TRUE(img);
            EXPECT_EQ(img->bitsPerPixel, 32);
            EXPECT_FALSE(img->hasAlpha);
            // Only 32-bit files keep alpha; the other formats are compared on colour alone and
            // must decode with alpha 0.
            if (c.bits == 32) {
                EXPECT_EQ(ComparePixels(*img, *src), "");
            } else {
                EXPECT_EQ(ComparePixels(*img, *src, 0x00FFFFFF), "");
                EXPECT_EQ(PixelAt(*img, 0, 0) >> 24, 0u) << "palette and 24-bit pixels get alpha 0";
            }
        }
    }
}

TEST(BmpReader, TwentyFourBitRowsArePadded)
{
    auto src = PictureFor(24, 3, 2);
    std::vector<uint8_t> file;
    ASSERT_TRUE(ozmWriteBmp(*src, {24, false, false}, file));
    // Three 24-bit pixels take 9 bytes, padded to 12 per row: 2 rows of 12 bytes after the 54-byte
    // header.
    EXPECT_EQ(file.size(), 54u + 2 * 12);
}

TEST(BmpReader, EveryTruncationFails)
{
    const BmpCase cases[] = {{1, false, false}, {4, false, true},   {8, false, false},
                             {8, true, false},  {24, false, false}, {32, false, true}};
    for (const BmpCase& c : cases) {
        auto src = PictureFor(c.bits, 5, 3);
        std::vector<uint8_t> file;
        ASSERT_TRUE(ozmWriteBmp(*src, {c.bits, c.rle, c.topDown}, file));
        ASSERT_TRUE(Decode(file));
        for (size_t n = 0; n < file.size(); ++n) {
            std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(Decode(part)) << c.bits << " bits cut to " << n << " of " << file.size() << " bytes";
        }
    }
}

// Hand-made 8-bit files: header, `colours` palette entries (entry i = i * 0x010101 + 0x100000),
// an optional gap, then the given pixel bytes.
std::vector<uint8_t> Bmp8(int w, int h, uint32_t compression, uint32_t colours,
                          const std::vector<uint8_t>& pixels, size_t gap = 0)
{
    std::vector<uint8_t> f;
    // Pixels start after the 54 header bytes, 4 bytes per palette entry and the gap: 16 colours
    // with a gap of 6 give 54 + 64 + 6 = 124.
    const uint32_t offset = static_cast<uint32_t>(54 + colours * 4 + gap);
    // Standard BMP file header and 40-byte info header: signature, file size, reserved, pixel
    // offset, then size, width, height, planes, bit count, compression, image size, two resolution
    // fields, colours used and important colours.
    ozmPutU16(f, 0x4D42);
    ozmPutU32(f, static_cast<uint32_t>(offset + pixels.size()));
    ozmPutU32(f, 0);
    ozmPutU32(f, offset);
    ozmPutU32(f, 40);
    ozmPutU32(f, static_cast<uint32_t>(w));
    ozmPutU32(f, static_cast<uint32_t>(h));
    ozmPutU16(f, 1);
    ozmPutU16(f, 8);
    ozmPutU32(f, compression);
    ozmPutU32(f, static_cast<uint32_t>(pixels.size()));
    ozmPutU32(f, 0);
    ozmPutU32(f, 0);
    ozmPutU32(f, colours);
    ozmPutU32(f, 0);
    // Only the first 256 entries follow the pattern, and any entries beyond them are written as
    // zeros, so the 257-colour case still has a full-size palette.
    for (uint32_t i = 0; i < std::min<uint32_t>(colours, 256); ++i)
        ozmPutU32(f, i * 0x010101u + 0x100000u);
    for (uint32_t i = 256; i < colours; ++i)
        ozmPutU32(f, 0);
    f.insert(f.end(), gap, 0xEE);
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// Entry(1) = 0x010101 + 0x100000 = 0x110101; with its alpha byte 0 it equals the decoded pixel
// exactly.
uint32_t Entry(uint32_t i)
{
    return i * 0x010101u + 0x100000u;
}

// Rows are stored bottom first, so the first stored row {3, 15} is y = 1; the gap checks that the
// reader follows the offset field rather than the palette's end.
TEST(BmpReader, SixteenColourPaletteAndDataOffset)
{
    // 2 x 2, rows bottom first, each padded to 4 bytes.
    const std::vector<uint8_t> rows = {3, 15, 0, 0, 7, 1, 0, 0};
    for (size_t gap : {size_t{0}, size_t{6}}) {
        auto img = Decode(Bmp8(2, 2, 0, 16, rows, gap));
        ASSERT_TRUE(img) << "gap " << gap;
        EXPECT_EQ(PixelAt(*img, 0, 0), Entry(7));
        EXPECT_EQ(PixelAt(*img, 1, 0), Entry(1));
        EXPECT_EQ(PixelAt(*img, 0, 1), Entry(3));
        EXPECT_EQ(PixelAt(*img, 1, 1), Entry(15));
    }
}

TEST(BmpReader, RunLengthCodes)
{
    // RLE8 codes: count then value is a run; 0, n is n literal bytes padded to even length; 0, 0
    // ends the line; 0, 1 ends the picture; 0, 2, dx, dy is a delta. Pixels never written stay 0.
    struct Case {
        std::vector<uint8_t> data;
        std::vector<uint32_t> row; // the decoded single row of width 5
    } cases[] = {
        {{3, 5, 0, 1}, {Entry(5), Entry(5), Entry(5), 0, 0}},
        {{0, 3, 1, 2, 3, 0, 0, 1}, {Entry(1), Entry(2), Entry(3), 0, 0}},
        {{1, 9, 0, 2, 4, 4}, {Entry(9), 0, 0, 0, 0}}, // a delta past the last row ends the picture
        {{1, 9, 0, 2, 2, 0, 1, 4, 0, 1}, {Entry(9), 0, 0, Entry(4), 0}},    // a delta along the row
        {{1, 9, 0, 2, 9, 0, 1, 4, 0, 1}, {Entry(9), 0, 0, 0, 0}},           // a delta past the row's end
        {{9, 6, 0, 1}, {Entry(6), Entry(6), Entry(6), Entry(6), Entry(6)}}, // run clipped to the row
        {{2, 1, 0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, {Entry(1), Entry(1), Entry(1), Entry(2), Entry(3)}},
        {{0, 0}, {0, 0, 0, 0, 0}}, // the one row ends
    };
    std::unique_ptr<ozmImage> img;
    for (const Case& c : cases) {
        img = Decode(Bmp8(5, 1, 1, 16, c.data));
        ASSERT_TRUE(img);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(*img, x, 0), c.row[x]) << "column " << x;
    }
    // A delta moves down and along; the pixels it skips keep the background and the codes
    // after it go on at the new place. Rows are stored bottom first.
    img = Decode(Bmp8(5, 3, 1, 16, {2, 7, 0, 2, 1, 1, 2, 8, 0, 0, 1, 9, 0, 1}));
    ASSERT_TRUE(img);
    // Trace: a run of two 7s fills the bottom row at x 0 and 1; the delta (1, 1) moves to x = 3 of
    // the middle row for two 8s; 0, 0 moves to the top row, where one 9 is written.
    const uint32_t rows[3][5] = {
        {Entry(9), 0, 0, 0, 0}, {0, 0, 0, Entry(8), Entry(8)}, {Entry(7), Entry(7), 0, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(*img, x, y), rows[y][x]) << "after a delta, (" << x << ", " << y << ")";
    // The delta lacks its dy byte, so the data ends inside a code.
    EXPECT_FALSE(Decode(Bmp8(5, 3, 1, 16, {2, 7, 0, 2, 1}))) << "a delta cut short by the end of the data";

    // Runs that would go past the last row are never written.
    img = Decode(Bmp8(2, 1, 1, 4, {0, 0, 2, 3, 0, 1}));
    // The end-of-line code moves past the only row, so the following run of two 3s is dropped and
    // the pixel stays 0.
    ASSERT_TRUE(img);
    EXPECT_EQ(PixelAt(*img, 0, 0), 0u);
}

TEST(BmpReader, RejectsMalformedFiles)
{
    const std::vector<uint8_t> rows = {1, 2, 0, 0};
    auto good = Bmp8(2, 1, 0, 4, rows);
    ASSERT_TRUE(Decode(good));

    // Overwrites `bytes` bytes of the good file at `at`, least significant byte first, so exactly
    // one header field changes.
    auto patch = [&](size_t at, uint32_t v, int bytes) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < bytes; ++i)
            f[at + i] = static_cast<uint8_t>(v >> (8 * i));
        return f;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"type", patch(0, 0x4D43, 2)},
        {"info size", patch(14, 124, 4)},
        {"16 bits", patch(28, 16, 2)},
        {"zero width", patch(18, 0, 4)},
        {"huge width", patch(18, 1u << 20, 4)},
        {"zero height", patch(22, 0, 4)},
        {"most negative height", patch(22, 0x80000000u, 4)},
        {"palette over 256", Bmp8(2, 1, 0, 257, rows)},
        {"RLE4", patch(30, 2, 4)},
        {"offset inside palette", patch(10, 54, 4)},
        {"offset past the end", patch(10, 5000, 4)},
        {"huge picture", patch(22, 16384, 4)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(c.file)) << c.what;
    EXPECT_FALSE(ozmBmpReader::Decode(nullptr, 0));
}

TEST(BmpReader, NegativeHeightIsTopDown)
{
    // Bottom-up, the first stored row {1} is the lower one, so the top-left pixel is Entry(2).
    auto f = Bmp8(1, 2, 0, 4, {1, 0, 0, 0, 2, 0, 0, 0});
    auto bottomUp = Decode(f);
    ASSERT_TRUE(bottomUp);
    EXPECT_EQ(PixelAt(*bottomUp, 0, 0), Entry(2));
    ozmPutU32(f, 0); // grow by a word, then patch the height
    // Bytes 22 to 25 now hold -2 little-endian, so rows are read top first and the first stored
    // row {1} becomes y = 0.
    f[22] = 0xFE, f[23] = 0xFF, f[24] = 0xFF, f[25] = 0xFF;
    auto topDown = Decode(f);
    ASSERT_TRUE(topDown);
    EXPECT_EQ(PixelAt(*topDown, 0, 0), Entry(1));
}

} // namespace

namespace {

TEST(BmpReader, RunLengthRoundTripWithLongRunsAndLiterals)
{
    // Runs longer than one code can hold, literal groups of odd and even length, single pixels.
    auto src = MakeImage(300, 3, [](int x, int y) -> uint32_t {
        // Row 0 holds a run of 280 pixels, longer than one count byte allows; row 1 changes every
        // pixel; row 2 has runs of three.
        const int i = y == 0 ? (x < 280 ? 1 : x % 7) : y == 1 ? x % 9 : (x / 3) % 4;
        return 0xFF000000u | static_cast<uint32_t>(i * 20) << 8;
    });
    std::vector<uint8_t> file;
    ASSERT_TRUE(ozmWriteBmp(*src, {8, true, false}, file));
    // The bound is 54 header bytes, 1024, and one byte for each of the 900 pixels, so the
    // run-length coding must have shrunk the pixel data.
    EXPECT_LT(file.size(), 54u + 1024 + 300 * 3);
    auto img = Decode(file);
    ASSERT_TRUE(img);
    EXPECT_EQ(ComparePixels(*img, *src, 0x00FFFFFF), "");
}

} // namespace
