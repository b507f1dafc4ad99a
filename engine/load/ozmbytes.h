// Little-endian reads and writes for the image file codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline uint16_t ozmGetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t ozmGetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void ozmPutU16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void ozmPutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Largest width or height the readers accept, and largest pixel count: far above any picture
// the program uses, low enough that a hostile header cannot ask for gigabytes.
constexpr int32_t kOzmMaxImageSide = 16384;
constexpr int64_t kOzmMaxImagePixels = int64_t{1} << 26;

inline bool ozmImageSizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kOzmMaxImageSide && height <= kOzmMaxImageSide &&
           width * height <= kOzmMaxImagePixels;
}
