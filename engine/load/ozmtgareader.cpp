#include "engine/load/ozmtgareader.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmbytesource.h"
#include "engine/load/ozmimagefile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kTgaHeaderSize = 18;

// Reads one pixel of `bytes` (3 or 4) bytes blue, green, red[, alpha] as an A8R8G8B8 word.
inline uint32_t ReadPixel(const uint8_t* p, int bytes)
{
    const uint32_t alpha = bytes == 4 ? p[3] : 255u;
    return alpha << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// One uncompressed row: 32-bit pixels are already blue, green, red, alpha and come straight
// from the source; 24-bit ones are widened piece by piece.
bool DecodePlainRow(ozmByteSource& src, int bytes, uint32_t* dst, int32_t width)
{
    if (bytes == 4)
        return src.Copy(dst, static_cast<size_t>(width) * 4);
    for (int32_t x = 0; x < width;) {
        const uint8_t* p = src.Need(3);
        if (!p)
            return false;
        const int32_t n =
            std::min<int32_t>(width - x, static_cast<int32_t>(std::min<size_t>(src.Held() / 3, INT32_MAX)));
        for (int32_t i = 0; i < n; ++i, p += 3)
            dst[x + i] = ReadPixel(p, 3);
        src.Take(static_cast<size_t>(n) * 3);
        x += n;
    }
    return true;
}

// One run-length coded row. Packets that run past the row's end are cut at the row's end.
// False when the data ends first.
bool DecodeRunRow(ozmByteSource& src, int bytes, uint32_t* dst, int32_t width)
{
    const uint8_t* d = nullptr;
    size_t held = 0;
    size_t pos = 0;
    // At least n bytes from pos on in d, fetching more from the source when they are not.
    auto hold = [&](size_t n) {
        if (held - pos >= n)
            return true;
        src.Take(pos);
        pos = 0;
        d = src.Need(n);
        held = d ? src.Held() : 0;
        return d != nullptr;
    };
    int32_t x = 0;
    while (x < width) {
        if (!hold(1))
            return false;
        const uint32_t header = d[pos];
        const int32_t n = static_cast<int32_t>(header & 127) + 1;
        const int32_t fit = std::min(n, width - x);
        const size_t data = header >= 128 ? static_cast<size_t>(bytes) : static_cast<size_t>(n) * bytes;
        if (!hold(1 + data))
            return false;
        const uint8_t* p = d + pos + 1;
        if (header >= 128)
            std::fill(dst + x, dst + x + fit, ReadPixel(p, bytes));
        else
            for (int32_t i = 0; i < fit; ++i)
                dst[x + i] = ReadPixel(p + static_cast<size_t>(i) * bytes, bytes);
        pos += 1 + data;
        x += fit;
    }
    src.Take(pos);
    return true;
}

} // namespace

ozmImage* ozmTgaReader::Decode(const uint8_t* data, size_t size)
{
    if (!data)
        return nullptr;
    ozmByteSource src(data, size);
    return Decode(src);
}

ozmImage* ozmTgaReader::Decode(ozmByteSource& src)
{
    const uint8_t* d = src.Need(kTgaHeaderSize);
    if (!d)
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
    src.Take(kTgaHeaderSize);
    if (!src.Skip(idLength))
        return nullptr;
    if (type == 2 && static_cast<uint64_t>(width) * height * bytes > src.Left())
        return nullptr;
    // A packet covers at most 128 pixels of one row: fewer bytes than that cannot be a picture.
    const uint64_t packetsPerRow = (static_cast<uint64_t>(width) + 127) / 128;
    if (type == 10 && packetsPerRow * height * (1 + bytes) > src.Left())
        return nullptr;

    auto img = std::make_unique<ozmImage>();
    if (!img->Create(width, height, 32, 1.0f, false))
        return nullptr;

    bool translucent = false;
    for (int32_t r = 0; r < height; ++r) {
        const int32_t y = topFirst ? r : height - 1 - r;
        uint32_t* dst = reinterpret_cast<uint32_t*>(img->pixels + static_cast<size_t>(y) * img->pitch[0]);
        if (!(type == 2 ? DecodePlainRow(src, bytes, dst, width) : DecodeRunRow(src, bytes, dst, width)))
            return nullptr;
        if (rightFirst)
            std::reverse(dst, dst + width);
        // Looked at while the row is fresh in the cache.
        if (depth == 32 && !translucent)
            translucent = std::any_of(dst, dst + width, [](uint32_t v) { return v < 0xFF000000u; });
    }
    img->hasAlpha = translucent;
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
