// Shared by the movie tests: a clock driven by hand and pixels of a texture read back from the
// device.
#pragma once

#include "engine/render/texture/ozmtexture.h"
#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace movietest {

class ManualClock : public platform::Clock {
public:
    uint32_t Milliseconds() override { return now; }
    uint32_t now = 0;
};

// Level 0 of the texture as the device holds it, pixel (x, y) as 0xRRGGBB.
inline uint32_t TexturePixel(ozmTexture& texture, int x, int y)
{
    if (!texture.ReadBack() || !texture.GetImage())
        return 0xDEAD00u;
    const ozmImage& image = *texture.GetImage();
    uint32_t v = 0;
    std::memcpy(
        &v, image.GetLevelData(0) + static_cast<size_t>(y) * image.pitch[0] + static_cast<size_t>(x) * 4, 4);
    return v & 0xFFFFFFu;
}

} // namespace movietest
