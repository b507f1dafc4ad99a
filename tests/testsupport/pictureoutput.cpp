/*
 * Writes test pictures: WritePng turns a top-row-first BGRA frame into an enlarged, opaque RGBA
 * PNG with stb_image_write, and OutputPath builds a path in test-output under ZM_BUILD_DIR or the
 * working folder, making the folders as needed.
 */
#include "testsupport/pictureoutput.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace zmtest {

bool WritePng(const std::string& path, const uint8_t* bgra, int width, int height, int scale)
{
    // A scale of 0 or less picks 4 for frames up to 128 wide, else 1; a 64 x 48 frame becomes 256
    // x 192.
    if (scale <= 0)
        scale = width <= 128 ? 4 : 1;
    const int w = width * scale, h = height * scale;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each output pixel copies source pixel (x / scale, y / scale), swapping blue and red.
            const uint8_t* s = bgra + (static_cast<size_t>(y / scale) * width + x / scale) * 4;
            uint8_t* d = rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

std::string OutputPath(const std::string& name, const std::string& folder)
{
    const char* build = std::getenv("ZM_BUILD_DIR");
    std::filesystem::path dir = std::filesystem::path(build != nullptr ? build : ".") / "test-output";
    if (!folder.empty())
        dir /= folder;
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace zmtest
