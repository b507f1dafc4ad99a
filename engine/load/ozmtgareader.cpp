#include "engine/load/ozmtgareader.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmimagefile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kHeaderSize = 18;

// Reads one pixel of `bytes` (3 or 4) bytes blue, green, red[, alpha] as an A8R8G8B8 word.
inline uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    const uint32_t alpha = bytes == 4 ? p[3] : 255u;
    return alpha << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// One run-length coded row from pos on. Packets that run past the row's end are cut at the
// row's end. False when the data ends first.
bool DecodeRunRow(const uint8_t* d, size_t size, size_t& pos, int bytes, uint32_t* dst, int32_t width)
{
    int32_t x = 0;
    while (x < width) {
        if (pos >= size)
            return false;
        const uint32_t header = d[pos++];
        const int32_t n = static_cast<int32_t>(header & 127) + 1;
        const int32_t fit = std::min(n, width - x);
        if (header >= 128) {
            if (size - pos < static_cast<size_t>(bytes))
                return false;
            std::fill(dst + x, dst + x + fit, ReadPixel(d + pos, bytes));
            pos += bytes;
        } else {
            if (size - pos < static_cast<size_t>(n) * bytes)
                return false;
            for (int32_t i = 0; i < fit; ++i)
                dst[x + i] = ReadPixel(d + pos + static_cast<size_t>(i) * bytes, bytes);
            pos += static_cast<size_t>(n) * bytes;
        }
        x += fit;
    }
    return true;
}

} // namespace

ozmImage* ozmTgaReader::Decode(const uint8_t* d, size_t size)
{
    if (!d || size < kHeaderSize)
        return nullptr;
    const uint32_t idLength = d[0];
    const uint32_t type = d[2];
    const int32_t width = ozmGetU16(d + 12);
    const int32_t height = ozmGetU16(d + 14);
    const int depth = d[16];
    // The origin corner: bit 5 set stores the top row first, bit 4 set stores each row from
    // its right end.
    const bool topFirst = (d[17] & 0x20) != 0;
    const bool rightFirst = (d[17] & 0x10) != 0;
    if (d[1] != 0 || (type != 2 && type != 10) || (depth != 24 && depth != 32) ||
        !ozmImageSizeAllowed(width, height))
        return nullptr;
    const int bytes = depth / 8;
    size_t pos = kHeaderSize + idLength;
    if (pos > size)
        return nullptr;
    if (type == 2 && static_cast<uint64_t>(width) * height * bytes > size - pos)
        return nullptr;
    // A packet covers at most 128 pixels of one row: fewer bytes than that cannot be a picture.
    const uint64_t packetsPerRow = (static_cast<uint64_t>(width) + 127) / 128;
    if (type == 10 && packetsPerRow * height * (1 + bytes) > size - pos)
        return nullptr;

    auto img = std::make_unique<ozmImage>();
    if (!img->Create(width, height, 32, 1.0f, false))
        return nullptr;

    for (int32_t r = 0; r < height; ++r) {
        const int32_t y = topFirst ? r : height - 1 - r;
        uint32_t* dst = reinterpret_cast<uint32_t*>(img->pixels + static_cast<size_t>(y) * img->pitch[0]);
        if (type == 2) {
            const uint8_t* src = d + pos;
            if (bytes == 4)
                std::memcpy(dst, src, static_cast<size_t>(width) * 4); // already blue, green, red, alpha
            else
                for (int32_t x = 0; x < width; ++x, src += 3)
                    dst[x] = ReadPixel(src, 3);
            pos += static_cast<size_t>(width) * bytes;
        } else if (!DecodeRunRow(d, size, pos, bytes, dst, width)) {
            return nullptr;
        }
        if (rightFirst)
            std::reverse(dst, dst + width);
    }

    if (depth == 32) {
        const uint32_t* p = reinterpret_cast<const uint32_t*>(img->pixels);
        img->hasAlpha = std::any_of(p, p + static_cast<size_t>(width) * height,
                                    [](uint32_t v) { return v < 0xFF000000u; });
    }
    return img.release();
}

ozmImage* ozmTgaReader::Load(const char* name)
{
    if (name && !Open(name))
        return nullptr;
    return ozmDecodeOpenFile(*this, &ozmTgaReader::Decode);
}

ozmImage* ozmTgaReader::LoadFromMemory(const void* data, int size)
{
    if (!data || size <= 0)
        return nullptr;
    OpenMemory(data, size);
    return ozmDecodeOpenFile(*this, &ozmTgaReader::Decode);
}
