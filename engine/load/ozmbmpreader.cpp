#include "engine/load/ozmbmpreader.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmimagefile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

struct BmpHeader {
    uint32_t dataOffset;
    int32_t width;
    int32_t height; // rows, always positive here
    bool topDown;
    int bitCount;
    uint32_t compression;
    uint32_t colorsUsed;
};

bool ParseHeader(const uint8_t* d, size_t size, BmpHeader& h)
{
    if (size < kFileHeaderSize + kInfoHeaderSize || ozmGetU16(d) != 0x4D42 ||
        ozmGetU32(d + 14) != kInfoHeaderSize)
        return false;
    h.dataOffset = ozmGetU32(d + 10);
    h.width = static_cast<int32_t>(ozmGetU32(d + 18));
    const int32_t rawHeight = static_cast<int32_t>(ozmGetU32(d + 22));
    h.bitCount = ozmGetU16(d + 28);
    h.compression = ozmGetU32(d + 30);
    h.colorsUsed = ozmGetU32(d + 46);
    if (rawHeight == INT32_MIN)
        return false;
    h.topDown = rawHeight < 0;
    h.height = rawHeight < 0 ? -rawHeight : rawHeight;
    return ozmImageSizeAllowed(h.width, h.height);
}

// The destination row of the file's row r.
uint32_t* ImageRow(ozmImage& img, const BmpHeader& h, int32_t r)
{
    const int32_t y = h.topDown ? r : h.height - 1 - r;
    return reinterpret_cast<uint32_t*>(img.pixels + static_cast<size_t>(y) * img.pitch[0]);
}

uint64_t RowStride(const BmpHeader& h)
{
    return (static_cast<uint64_t>(h.width) * h.bitCount + 31) / 32 * 4;
}

// Rows are never read past the data.
bool PlainRowsFit(size_t size, const BmpHeader& h)
{
    return h.dataOffset <= size && RowStride(h) * static_cast<uint64_t>(h.height) <= size - h.dataOffset;
}

bool DecodePlain(const uint8_t* d, size_t size, const BmpHeader& h, const uint32_t* palette, ozmImage& img)
{
    if (!PlainRowsFit(size, h))
        return false;
    const uint64_t stride = RowStride(h);
    for (int32_t r = 0; r < h.height; ++r) {
        const uint8_t* src = d + h.dataOffset + r * stride;
        uint32_t* dst = ImageRow(img, h, r);
        switch (h.bitCount) {
        case 1:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[src[x]];
            break;
        case 24:
            for (int32_t x = 0; x < h.width; ++x, src += 3)
                dst[x] = static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
                         static_cast<uint32_t>(src[2]) << 16;
            break;
        default: // 32
            std::memcpy(dst, src, static_cast<size_t>(h.width) * 4);
            break;
        }
    }
    return true;
}

// Run-length coded 8-bit rows. Runs are clipped to the row; pixels no code writes (skipped by
// a delta, or after an early end of row or picture) keep the background, black with alpha 0.
// Running out of data before the last row or the end marker rejects the file.
bool DecodeRle8(const uint8_t* d, size_t size, const BmpHeader& h, const uint32_t* palette, ozmImage& img)
{
    if (h.dataOffset > size)
        return false;
    size_t pos = h.dataOffset;
    int32_t row = 0;
    int32_t x = 0;
    while (row < h.height) {
        if (size - pos < 2)
            return false;
        const uint32_t count = d[pos];
        const uint32_t value = d[pos + 1];
        pos += 2;
        uint32_t* dst = ImageRow(img, h, row);
        if (count > 0) {
            const int32_t n = std::min<int32_t>(static_cast<int32_t>(count), h.width - x);
            std::fill(dst + x, dst + x + n, palette[value]);
            x += n;
        } else if (value == 0) {
            ++row;
            x = 0;
        } else if (value == 1) {
            return true; // end of picture
        } else if (value == 2) {
            // Delta: the next dx pixels of this row and dy rows are skipped and keep the
            // background; a move past the last row ends the picture.
            if (size - pos < 2)
                return false;
            x = std::min<int32_t>(x + d[pos], h.width);
            row += d[pos + 1];
            pos += 2;
        } else {
            const size_t padded = value + (value & 1);
            if (size - pos < padded)
                return false;
            const int32_t n = std::min<int32_t>(static_cast<int32_t>(value), h.width - x);
            for (int32_t i = 0; i < n; ++i)
                dst[x + i] = palette[d[pos + i]];
            x += n;
            pos += padded;
        }
    }
    return true;
}

} // namespace

ozmImage* ozmBmpReader::Decode(const uint8_t* d, size_t size)
{
    BmpHeader h;
    if (!d || !ParseHeader(d, size, h))
        return nullptr;
    const bool paletted = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
    if (!paletted && h.bitCount != 24 && h.bitCount != 32)
        return nullptr;
    const bool rle = h.bitCount == 8 && h.compression == 1;
    if (paletted && h.compression != 0 && !rle)
        return nullptr; // other codings (RLE4, bit fields) would decode as noise

    uint32_t palette[256] = {}; // unused indices read as black
    if (paletted) {
        const uint32_t count = h.colorsUsed ? h.colorsUsed : 1u << h.bitCount;
        if (count > 256)
            return nullptr;
        const size_t paletteEnd = kFileHeaderSize + kInfoHeaderSize + count * 4;
        if (paletteEnd > size || h.dataOffset < paletteEnd)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            palette[i] = ozmGetU32(d + kFileHeaderSize + kInfoHeaderSize + i * 4) & 0x00FFFFFFu;
    } else if (h.dataOffset < kFileHeaderSize + kInfoHeaderSize) {
        return nullptr;
    }

    if (!rle && !PlainRowsFit(size, h))
        return nullptr;
    auto img = std::make_unique<ozmImage>();
    if (!img->Create(h.width, h.height, 32, 1.0f, false))
        return nullptr;
    const bool ok = rle ? DecodeRle8(d, size, h, palette, *img) : DecodePlain(d, size, h, palette, *img);
    return ok ? img.release() : nullptr;
}

ozmImage* ozmBmpReader::Load(const char* name)
{
    if ((name && *name) && !Open(name))
        return nullptr;
    return ozmDecodeOpenFile(*this, &ozmBmpReader::Decode);
}
