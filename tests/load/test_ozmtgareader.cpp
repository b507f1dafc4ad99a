/*
 * Tests for the TGA reader: pictures written by the TGA writer are decoded back across
 * uncompressed and run-length coding, 24 and 32 bits, both row orders and several widths, alpha is
 * reported only when some pixel is below opaque, and every truncated file fails. Hand-built files,
 * each begun with Header, check packets that cross a row, the four origin corners with an ID
 * field, and the kinds of file the reader refuses. Decode returns null on rejection, which the
 * tests test as a bool.
 */
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"
#include "imagetestutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using imgtest::ComparePixels;
using imgtest::MakeImage;
using imgtest::PixelAt;

// Takes ownership of the reader's result; a null pointer stands for a refused file.
std::unique_ptr<ozmImage> Decode(const std::vector<uint8_t>& file)
{
    return std::unique_ptr<ozmImage>(ozmTgaReader::Decode(file.data(), file.size()));
}

// Busy pixels with runs mixed in, so the run-length coder uses both packet kinds.
uint32_t WithRuns(int x, int y)
{
    // Groups of three columns alternate: where (x / 3 + y) is even all three take the value of the
    // group's first column, e.g. on row 0 columns 0 to 2 all give Busy(0, 0), making runs; odd
    // groups keep their own busy values.
    return (x / 3 + y) % 2 ? imgtest::Busy(x, y) : imgtest::Busy(x / 3 * 3, y);
}

TEST(TgaReader, DecodesWhatTheWriterWrites)
{
    for (bool rle : {false, true})
        for (int depth : {24, 32})
            for (bool top : {false, true})
                for (int w : {1, 2, 3, 5, 131}) {
                    SCOPED_TRACE(::testing::Message()
                                 << (rle ? "type 10 " : "type 2 ") << depth << " bits "
                                 << (top ? "top first" : "bottom first") << " width " << w);
                    auto src = MakeImage(w, 4, WithRuns);
                    std::vector<uint8_t> file;
                    ASSERT_TRUE(ozmWriteTga(*src, {depth, rle, top}, file));
                    auto img = Decode(file);
                    ASSERT_TRUE(img);
                    // 32 bits must keep every channel; 24 bits compares colour only and must read
                    // back alpha 255 without hasAlpha.
                    if (depth == 32) {
                        EXPECT_EQ(ComparePixels(*img, *src), "");
                        EXPECT_TRUE(img->hasAlpha);
                    } else {
                        EXPECT_EQ(ComparePixels(*img, *src, 0x00FFFFFF), "");
                        EXPECT_EQ(PixelAt(*img, 0, 0) >> 24, 255u);
                        EXPECT_FALSE(img->hasAlpha);
                    }
                }
}

TEST(TgaReader, HasAlphaOnlyWhenSomePixelIsBelowOpaque)
{
    // A fully opaque 32-bit picture gives no alpha; one pixel at 0xFE on the last row turns it on.
    auto opaque = MakeImage(3, 2, [](int, int) { return 0xFF102030u; });
    std::vector<uint8_t> file;
    ASSERT_TRUE(ozmWriteTga(*opaque, {32, false, false}, file));
    EXPECT_FALSE(Decode(file)->hasAlpha);
    auto one = MakeImage(3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0xFE102030u : 0xFF102030u; });
    ASSERT_TRUE(ozmWriteTga(*one, {32, false, false}, file));
    EXPECT_TRUE(Decode(file)->hasAlpha);
}

TEST(TgaReader, EveryTruncationFails)
{
    for (bool rle : {false, true})
        for (int depth : {24, 32}) {
            auto src = MakeImage(5, 3, WithRuns);
            std::vector<uint8_t> file;
            ASSERT_TRUE(ozmWriteTga(*src, {depth, rle, false}, file));
            // Every prefix from 0 bytes up to one short of the whole file must be refused.
            for (size_t n = 0; n < file.size(); ++n) {
                std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
                EXPECT_FALSE(Decode(part)) << (rle ? "RLE " : "") << depth << " bits cut to " << n;
            }
        }
}

// Builds the 18-byte TGA header: ID length, colour map type, image type, nine zero bytes for the
// colour map fields and origin, width and height little-endian, pixel depth and descriptor.
std::vector<uint8_t> Header(int type, int w, int h, int depth, int descriptor, int idLength = 0)
{
    return {static_cast<uint8_t>(idLength),
            0,
            static_cast<uint8_t>(type),
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(w),
            static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(h),
            static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(depth),
            static_cast<uint8_t>(descriptor)};
}

TEST(TgaReader, PacketCrossingARowIsCutAtTheRow)
{
    // Descriptor 0x20 stores the top row first; 0x83 is a run of four pixels over a row of two,
    // stored blue, green, red, so pixel (1, 0) reads 0xFF030201 and the next packet, a run of two,
    // fills row 1.
    auto f = Header(10, 2, 2, 24, 0x20);
    f.insert(f.end(), {0x83, 1, 2, 3}); // a run of four over a row of two
    f.insert(f.end(), {0x81, 4, 5, 6});
    auto img = Decode(f);
    ASSERT_TRUE(img);
    EXPECT_EQ(PixelAt(*img, 1, 0), 0xFF030201u);
    EXPECT_EQ(PixelAt(*img, 0, 1), 0xFF060504u);
    EXPECT_EQ(PixelAt(*img, 1, 1), 0xFF060504u);

    auto raw = Header(10, 2, 2, 24, 0x20);
    // 0x02 is a literal packet of three; its third pixel is cut off, so row 1 comes from the 0x81
    // run.
    raw.insert(raw.end(), {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3}); // three literal pixels over a row of two
    raw.insert(raw.end(), {0x81, 4, 4, 4});
    img = Decode(raw);
    ASSERT_TRUE(img);
    EXPECT_EQ(PixelAt(*img, 1, 0), 0xFF020202u);
    EXPECT_EQ(PixelAt(*img, 0, 1), 0xFF040404u);
}

TEST(TgaReader, EveryOriginCornerComesOutTopLeftFirst)
{
    // A 3 x 2 picture whose pixel (x, y) has grey level 10 * (y * 3 + x + 1) on screen,
    // stored from the origin corner the descriptor names (bit 4 right to left, bit 5 top to
    // bottom), with an ID field to skip; both codings.
    struct Case {
        int descriptor;
        const char* corner;
    } cases[] = {{0x00, "bottom left"}, {0x10, "bottom right"}, {0x20, "top left"}, {0x30, "top right"}};
    for (const Case& c : cases)
        for (int type : {2, 10}) {
            SCOPED_TRACE(::testing::Message() << c.corner << ", type " << type);
            const bool right = c.descriptor & 0x10;
            const bool top = c.descriptor & 0x20;
            auto f = Header(type, 3, 2, 24, c.descriptor, 3);
            // The header's ID length is 3, so these three bytes must be skipped before the pixels.
            f.insert(f.end(), {9, 9, 9}); // the ID field
            for (int r = 0; r < 2; ++r) {
                // Stored row r is screen row y; bottom-first files write y = 1 first, e.g.
                // descriptor 0x00 begins with greys 40, 50, 60.
                const int y = top ? r : 1 - r;
                // The run-length type needs a packet header per row: 0x02 is a literal packet of
                // three pixels.
                if (type == 10)
                    f.push_back(0x02); // three literal pixels
                for (int i = 0; i < 3; ++i) {
                    const int x = right ? 2 - i : i;
                    const auto grey = static_cast<uint8_t>(10 * (y * 3 + x + 1));
                    f.insert(f.end(), {grey, grey, grey});
                }
            }
            auto img = Decode(f);
            ASSERT_TRUE(img);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const uint32_t grey = 10u * static_cast<uint32_t>(y * 3 + x + 1);
                    EXPECT_EQ(PixelAt(*img, x, y), 0xFF000000u | grey << 16 | grey << 8 | grey)
                        << x << ", " << y;
                }
        }
}

TEST(TgaReader, RejectsWhatItCannotRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"colour map",
         [] {
             auto f = Header(2, 1, 1, 24, 0);
             // Sets the colour map type byte to 1.
             f[1] = 1;
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"colour-mapped type",
         [] {
             auto f = Header(1, 1, 1, 24, 0);
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"grey type",
         [] {
             auto f = Header(3, 1, 1, 24, 0);
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"16 bits",
         [] {
             auto f = Header(2, 1, 1, 16, 0);
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"8 bits",
         [] {
             auto f = Header(2, 1, 1, 8, 0);
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"zero width",
         [] {
             auto f = Header(2, 0, 1, 24, 0);
             f.insert(f.end(), 3, 0);
             return f;
         }()},
        {"ID field past the end", Header(2, 1, 1, 24, 0, 200)},
        {"huge RLE picture from a few bytes",
         [] {
             // A 65535 x 65535 run-length picture whose data is a single packet of 128 pixels.
             auto f = Header(10, 65535, 65535, 32, 0);
             f.insert(f.end(), {0xFF, 1, 2, 3, 4});
             return f;
         }()},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Decode(c.file)) << c.what;
}

} // namespace
