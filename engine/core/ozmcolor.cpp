/*
 * Converts colours between float channels and packed 32-bit and 16-bit integer forms.
 */
#include "engine/core/ozmcolor.h"

ozmColor& ozmColor::FromARGB(uint32_t packed)
{
    constexpr float kByteScale = 0.003921569f; // 1 / 255
    a = static_cast<float>((packed >> 24) & 0xFF) * kByteScale;
    r = static_cast<float>((packed >> 16) & 0xFF) * kByteScale;
    g = static_cast<float>((packed >> 8) & 0xFF) * kByteScale;
    b = static_cast<float>(packed & 0xFF) * kByteScale;
    return *this;
}

namespace {

uint32_t ChannelByte(float v)
{
    // Negative values and NaN become 0; the rest are truncated, so 0.5 gives 127.
    if (!(v > 0.0f)) // also NaN
        return 0;
    if (v >= 1.0f)
        return 255;
    return static_cast<uint32_t>(v * 255.0f);
}

} // namespace

uint32_t ozmColor::ToARGB() const
{
    return ChannelByte(a) << 24 | ChannelByte(r) << 16 | ChannelByte(g) << 8 | ChannelByte(b);
}

uint16_t ozmColor::ToARGB1555() const
{
    // Each channel keeps only its top bits: alpha 0.5 becomes byte 127, whose top bit is clear, so
    // the alpha bit is 0.
    return static_cast<uint16_t>((ChannelByte(a) >> 7) << 15 | (ChannelByte(r) >> 3) << 10 |
                                 (ChannelByte(g) >> 3) << 5 | (ChannelByte(b) >> 3));
}
