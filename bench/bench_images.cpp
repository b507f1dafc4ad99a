// Decoding speed of our image readers against stb_image (Debian's libstb-dev) on the same
// bytes, and of the DDS reader against a plain copy of the file. Aim: BMP and TGA at least as
// fast as stb_image, DDS within two times a memcpy.
#include "engine/load/ozmbmpreader.h"
#include "engine/load/ozmbmpwriter.h"
#include "engine/load/ozmddsreader.h"
#include "engine/load/ozmddswriter.h"
#include "engine/load/ozmtgareader.h"
#include "engine/load/ozmtgawriter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 1024;
constexpr int kRounds = 50;

// Picture-like content: flat areas (runs for the run-length coders) and soft gradients.
std::unique_ptr<ozmImage> Picture()
{
    auto img = std::make_unique<ozmImage>();
    img->Create(kSide, kSide, 32, 1.0f, false);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int cell = (x / 32) * 7 + (y / 32) * 13;
            uint32_t v;
            if (cell % 3 == 0)
                v = 0xFF000000u | static_cast<uint32_t>(cell * 37 % 256) << 16 | static_cast<uint32_t>(cell * 11 % 256) << 8 | 0x40u;
            else
                v = static_cast<uint32_t>(128 + (x ^ y) % 128) << 24 | static_cast<uint32_t>(x & 255) << 16 |
                    static_cast<uint32_t>(y & 255) << 8 | static_cast<uint32_t>((x + y) & 255);
            std::memcpy(img->pixels + static_cast<size_t>(y) * img->pitch[0] + static_cast<size_t>(x) * 4, &v, 4);
        }
    return img;
}

template <typename Fn>
double MegabytesPerSecond(size_t bytes, Fn fn)
{
    fn();  // warm up
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        fn();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(bytes) * kRounds / seconds / 1e6;
}

volatile uint32_t gSink;

void Compare(const char* name, const std::vector<uint8_t>& file, ozmImage* (*ours)(const uint8_t*, size_t))
{
    const double our = MegabytesPerSecond(file.size(), [&] {
        std::unique_ptr<ozmImage> img(ours(file.data(), file.size()));
        gSink = img ? img->pixels[0] : 0;
    });
    const double stb = MegabytesPerSecond(file.size(), [&] {
        int w, h, n;
        stbi_uc* p = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
        gSink = p ? p[0] : 0;
        stbi_image_free(p);
    });
    std::printf("%-22s %8zu bytes  ours %8.1f MB/s  stb_image %8.1f MB/s  ratio %.2f%s\n", name, file.size(), our, stb,
                our / stb, our >= stb ? "" : "  (below target)");
}

}  // namespace

int main()
{
    auto picture = Picture();
    std::vector<uint8_t> tga, tgaRle, bmp, dds;
    ozmWriteTga(*picture, {32, false, false}, tga);
    ozmWriteTga(*picture, {32, true, false}, tgaRle);
    ozmWriteBmp(*picture, {24, false, false}, bmp);
    ozmWriteDds(*picture, {ozmDdsCoding::DXT5, true}, dds);

    std::printf("%d x %d pictures, %d decodes each\n", kSide, kSide, kRounds);
    Compare("TGA 32-bit plain", tga, &ozmTgaReader::Decode);
    Compare("TGA 32-bit RLE", tgaRle, &ozmTgaReader::Decode);
    Compare("BMP 24-bit", bmp, &ozmBmpReader::Decode);

    std::vector<uint8_t> copy(dds.size());
    const double reader = MegabytesPerSecond(dds.size(), [&] {
        std::unique_ptr<ozmImage> img(ozmDdsReader::Decode(dds.data(), dds.size()));
        gSink = img ? img->pixels[0] : 0;
    });
    const double memcpyRate = MegabytesPerSecond(dds.size(), [&] {
        std::memcpy(copy.data(), dds.data(), dds.size());
        gSink = copy[dds.size() / 2];
    });
    std::printf("%-22s %8zu bytes  ours %8.1f MB/s  memcpy    %8.1f MB/s  ratio %.2f%s\n", "DDS DXT5 with mips",
                dds.size(), reader, memcpyRate, reader / memcpyRate, reader * 2 >= memcpyRate ? "" : "  (below target)");
    return 0;
}
