// Shared by the movie tests: a clock driven by hand, colour comparison with the tolerance of a
// coded picture, and pixels of a texture read back from the device.
#pragma once

#include "engine/render/ozmtexture.h"
#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace movietest {

class ManualClock : public platform::Clock {
public:
    uint32_t Milliseconds() override { return now; }
    uint32_t now = 0;
};

// Whether two 0xRRGGBB colours are within `tolerance` in every channel.
inline ::testing::AssertionResult Near(uint32_t got, uint32_t want, int tolerance = 24)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = static_cast<int>((got >> shift) & 255) - static_cast<int>((want >> shift) & 255);
        if (std::abs(d) > tolerance)
            return ::testing::AssertionFailure() << std::hex << "got 0x" << got << ", want 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

// Level 0 of the texture as the device holds it, pixel (x, y) as 0xRRGGBB.
inline uint32_t TexturePixel(ozmTexture& texture, int x, int y)
{
    if (!texture.ReadBack() || !texture.GetImage())
        return 0xDEAD00u;
    const ozmImage& image = *texture.GetImage();
    uint32_t v = 0;
    std::memcpy(&v, image.GetLevelData(0) + static_cast<size_t>(y) * image.pitch[0] + static_cast<size_t>(x) * 4, 4);
    return v & 0xFFFFFFu;
}

}  // namespace movietest
