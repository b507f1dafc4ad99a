// Shared helpers of the image reader tests: deterministic pictures and pixel comparisons.
#pragma once

#include "engine/render/texture/ozmimage.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace imgtest {

// A 32-bit engine image whose pixel (x, y) is make(x, y) as an A8R8G8B8 word.
template <typename Fn> std::unique_ptr<ozmImage> MakeImage(int w, int h, Fn make)
{
    auto img = std::make_unique<ozmImage>();
    if (!img->Create(w, h, 32, 1.0f, false))
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = make(x, y);
            std::memcpy(img->pixels + y * img->pitch[0] + x * 4, &v, 4);
        }
    return img;
}

inline uint32_t PixelAt(const ozmImage& img, int x, int y, int level = 0)
{
    uint32_t v;
    std::memcpy(&v, img.GetLevelData(level) + y * img.pitch[level] + x * 4, 4);
    return v;
}

// Every pixel differs from its neighbours and the alpha varies.
inline uint32_t Busy(int x, int y)
{
    const uint32_t r = static_cast<uint32_t>(x * 37 + y * 11) & 255;
    const uint32_t g = static_cast<uint32_t>(y * 53 + 7) & 255;
    const uint32_t b = static_cast<uint32_t>(x * y * 29 + 3) & 255;
    const uint32_t a = static_cast<uint32_t>((x + 2 * y) % 5 == 0 ? 64 : 255 - x);
    return a << 24 | r << 16 | g << 8 | b;
}

// "" when every pixel of `got` equals `want` after masking, else the first difference.
inline std::string ComparePixels(const ozmImage& got, const ozmImage& want, uint32_t mask = 0xFFFFFFFFu)
{
    if (got.width[0] != want.width[0] || got.height[0] != want.height[0])
        return "size " + std::to_string(got.width[0]) + "x" + std::to_string(got.height[0]);
    for (int y = 0; y < want.height[0]; ++y)
        for (int x = 0; x < want.width[0]; ++x) {
            const uint32_t a = PixelAt(got, x, y) & mask;
            const uint32_t b = PixelAt(want, x, y) & mask;
            if (a != b) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d): got %08X, want %08X", x, y, a, b);
                return text;
            }
        }
    return "";
}

} // namespace imgtest
