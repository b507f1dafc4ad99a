#include "engine/core/ozmcolor.h"

ozmColor& ozmColor::FromARGB(uint32_t packed)
{
    constexpr float kByteScale = 0.003921569f;  // 1 / 255
    a = static_cast<float>((packed >> 24) & 0xFF) * kByteScale;
    r = static_cast<float>((packed >> 16) & 0xFF) * kByteScale;
    g = static_cast<float>((packed >> 8) & 0xFF) * kByteScale;
    b = static_cast<float>(packed & 0xFF) * kByteScale;
    return *this;
}
