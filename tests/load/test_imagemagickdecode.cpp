// Our readers against an independent tool: ImageMagick writes BMP, TGA and DDS files from a
// raw picture, and its own decode of each file is what ours must give.
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbytes.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmdxt.h"
#include "engine/load/ozmtgareader.h"
#include "imagetestutil.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Generates a small picture, has ImageMagick's convert encode it as one BMP, TGA or DDS variant
// per case, then has convert decode that file back to raw 8-bit RGBA, and checks that our reader
// gives the same pixels within the case's tolerance. A header byte is checked first, so a case
// fails when convert picked another encoding than the one the case is named for. Block-compressed
// DDS output is turned into pixels by ozmDecodeDxt, because the DDS reader keeps the blocks as
// they are. The 13 by 7 size makes 24-bit BMP rows 39 bytes, which the format pads to 40, and
// leaves TGA rows of odd length; the DXT cases use 16 by 8 so that whole 4 by 4 blocks cover the
// picture.
constexpr int kW = 13;
constexpr int kH = 7;

// Chooses which of our readers OurDecode uses.
enum class Reader { Bmp, Tga, Dds };

// One encoding under test: how convert makes it, the picture size, which channels are compared and
// by how much they may differ, and one header byte that proves the encoding.
struct Case {
    const char* name;
    Reader reader;
    const char* options; // ImageMagick options and output prefix
    const char* file;
    int width, height;
    // False where the file has no alpha (24-bit, palette and bilevel BMP, 24-bit TGA, DXT1 with
    // -alpha off), so only red, green and blue are compared.
    bool compareAlpha;
    int tolerance;     // per channel: DXT decoders may round interpolated colours differently
    int headerCheckAt; // byte offset of a header field to check, -1 for none
    // Compared with one byte of the file, so it must lie in 0..255; the DDS cases use 'D', the
    // first letter of the DXT FourCC.
    int headerValue;
};

// Runs ImageMagick's convert; false when it fails.
bool Convert(const std::string& args)
{
    // Convert's messages are thrown away, so a failure shows only as a nonzero result from
    // std::system.
    const std::string cmd = "convert " + args + " 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// Returns our decode as pixels, or null when the reader rejects the file; the BMP and TGA readers
// return pixels, and DDS is handled after the switch.
std::unique_ptr<ozmImage> OurDecode(Reader reader, const std::vector<uint8_t>& file)
{
    switch (reader) {
    case Reader::Bmp:
        return std::unique_ptr<ozmImage>(ozmBmpReader::Decode(file.data(), file.size()));
    case Reader::Tga:
        return std::unique_ptr<ozmImage>(ozmTgaReader::Decode(file.data(), file.size()));
    case Reader::Dds:
        break;
    }
    std::unique_ptr<ozmImage> raw(ozmDdsReader::Decode(file.data(), file.size()));
    // A compression of 0 means the reader already gave pixels, as in the uncompressed DDS case; a
    // null result is passed back for the test to assert on.
    if (!raw || raw->format.compression == 0)
        return raw;
    // Block-compressed: our block decoder turns level 0 into pixels for the comparison.
    auto img = std::make_unique<ozmImage>();
    // The target is a 32-bit image the size of level 0; only level 0 is compared, even though the
    // DXT cases write three mipmaps.
    if (!img->Create(raw->width[0], raw->height[0], 32, 1.0f, false))
        return nullptr;
    // The stored compression value picks the DXT variant, and the pitch of the new image lets the
    // decoder step from row to row.
    ozmDecodeDxt(static_cast<int>(raw->format.compression), raw->pixels, raw->width[0], raw->height[0],
                 img->pixels, img->pitch[0]);
    return img;
}

TEST(ImageMagickFiles, OurDecodeMatchesItsDecode)
{
    // Header offsets follow the formats: BMP bit count at 28 and compression at 30 (0 none, 1
    // RLE8); TGA image type at 2 (10 RLE truecolour), pixel depth at 16 and descriptor at 17 (0x08
    // eight alpha bits, 0x20 added for a top-left origin); DDS FourCC at 84 and RGB bit count at
    // 88.
    const Case cases[] = {
        {"BMP 24", Reader::Bmp, "-type TrueColor BMP3:", "a.bmp", kW, kH, false, 0, 28, 24},
        {"BMP 32", Reader::Bmp, "-define bmp3:alpha=true BMP3:", "a.bmp", kW, kH, true, 0, 28, 32},
        {"BMP 8", Reader::Bmp, "-type Palette -compress None BMP3:", "a.bmp", kW, kH, false, 0, 30, 0},
        {"BMP 8 RLE", Reader::Bmp, "-type Palette -compress RLE BMP3:", "a.bmp", kW, kH, false, 0, 30, 1},
        {"BMP 4", Reader::Bmp, "-colors 16 -type Palette BMP3:", "a.bmp", kW, kH, false, 0, 28, 4},
        {"BMP 1", Reader::Bmp, "-type Bilevel BMP3:", "a.bmp", kW, kH, false, 0, 28, 1},
        {"TGA plain bottom", Reader::Tga, "-compress None", "a.tga", kW, kH, true, 0, 17, 0x08},
        {"TGA plain top", Reader::Tga, "-compress None -orient TopLeft", "a.tga", kW, kH, true, 0, 17, 0x28},
        {"TGA RLE bottom", Reader::Tga, "-compress RLE", "a.tga", kW, kH, true, 0, 2, 10},
        {"TGA RLE top", Reader::Tga, "-compress RLE -orient TopLeft", "a.tga", kW, kH, true, 0, 17, 0x28},
        {"TGA 24 RLE", Reader::Tga, "-alpha off -compress RLE", "a.tga", kW, kH, false, 0, 16, 24},
        {"DDS DXT1", Reader::Dds, "-alpha off -define dds:compression=dxt1 -define dds:mipmaps=3", "a.dds",
         16, 8, false, 2, 84, 'D'},
        {"DDS DXT5", Reader::Dds, "-define dds:compression=dxt5 -define dds:mipmaps=3", "a.dds", 16, 8, true,
         2, 84, 'D'},
        {"DDS plain", Reader::Dds, "-define dds:compression=none", "a.dds", kW, kH, true, 0, 88, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so files of the same name from earlier cases are never
        // read.
        zmtest::TempDir dir;
        // A busy picture with smooth parts for the block coders.
        auto src = imgtest::MakeImage(c.width, c.height, [&](int x, int y) {
            // For DDS, red rises by 15 per column and green by 30 per row while blue and alpha
            // stay fixed; at 16 by 8 the largest values are 15*15 = 225 and 7*30 = 210, so neither
            // spills into the next byte.
            return c.reader == Reader::Dds ? 0xC0000000u | static_cast<uint32_t>(x * 15) << 16 |
                                                 static_cast<uint32_t>(y * 30) << 8 | 0x40u
                                           : imgtest::Busy(x, y);
        });
        std::vector<uint8_t> rgba;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Our pixel value holds alpha in the top byte and red, green, blue below it; it is
                // written in the R, G, B, A byte order that convert's rgba: input expects.
                const uint32_t v = imgtest::PixelAt(*src, x, y);
                rgba.insert(rgba.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                         static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 24)});
            }
        zmtest::WriteBytes(dir / "src.rgba", rgba.data(), rgba.size());
        const std::string out = dir / c.file;
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        std::string options = c.options;
        std::string prefix;
        // An options string that ends in ':' has an output format prefix as its last word, and the
        // prefix must sit right before the output path: "-type TrueColor BMP3:" becomes options
        // "-type TrueColor" and prefix "BMP3:".
        if (const size_t colon = options.rfind(' '); colon != std::string::npos && options.back() == ':') {
            prefix = options.substr(colon + 1);
            options.resize(colon);
        } else if (options.back() == ':') {
            prefix = options;
            options.clear();
        }
        // A raw rgba: stream has no header, so -size and -depth tell convert how to read it; the
        // paths are single-quoted for the shell.
        ASSERT_TRUE(Convert("-size " + size + " -depth 8 rgba:'" + dir / "src.rgba" + "' " + options + " " +
                            prefix + "'" + out + "'"))
            << "ImageMagick (package imagemagick) must be installed";
        // -auto-orient: ImageMagick keeps a TGA's stored row order and only notes its origin.
        ASSERT_TRUE(Convert("'" + out + "' -auto-orient -depth 8 rgba:'" + dir / "ref.rgba" + "'"));

        const std::vector<uint8_t> file = zmtest::ReadBytes(out);
        // The file must reach the checked offset, otherwise the byte read below would lie outside
        // it.
        ASSERT_GT(file.size(), static_cast<size_t>(c.headerCheckAt));
        EXPECT_EQ(file[c.headerCheckAt], c.headerValue)
            << "ImageMagick wrote another kind of file than meant";
        const std::vector<uint8_t> ref = zmtest::ReadBytes(dir / "ref.rgba");
        // The reference must be exactly width*height*4 bytes (13*7*4 = 364 for most cases),
        // because the loop below indexes into it.
        ASSERT_EQ(ref.size(), static_cast<size_t>(c.width * c.height * 4));

        auto img = OurDecode(c.reader, file);
        ASSERT_TRUE(img);
        // Level 0 must have the case's size before the loop reads c.width by c.height pixels from
        // it.
        ASSERT_EQ(img->width[0], c.width);
        ASSERT_EQ(img->height[0], c.height);
        // Only the largest channel difference over the whole picture is kept, together with where
        // it occurs, so a failure names the worst pixel once.
        int worst = 0;
        std::string where;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint32_t got = imgtest::PixelAt(*img, x, y);
                const uint8_t* want = &ref[static_cast<size_t>(y * c.width + x) * 4];
                // Reorders our pixel to R, G, B, A so that index k matches the reference byte
                // want[k].
                const int channels[4] = {static_cast<int>((got >> 16) & 255),
                                         static_cast<int>((got >> 8) & 255), static_cast<int>(got & 255),
                                         static_cast<int>(got >> 24)};
                // Without alpha, k stops at 2 and channel 3 is skipped.
                for (int k = 0; k < (c.compareAlpha ? 4 : 3); ++k) {
                    const int d = std::abs(channels[k] - want[k]);
                    if (d > worst) {
                        worst = d;
                        where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                std::to_string(k);
                    }
                }
            }
        EXPECT_LE(worst, c.tolerance) << "worst at " << where;
    }
}

} // namespace
