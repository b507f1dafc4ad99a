#include "engine/load/ozmbmpreader.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmbytesource.h"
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

// Rows are decoded from the source standing at the pixel data, which holds them all.
bool DecodePlain(ozmByteSource& src, const BmpHeader& h, const uint32_t* palette, ozmImage& img)
{
    const size_t stride = static_cast<size_t>(RowStride(h));
    for (int32_t r = 0; r < h.height; ++r) {
        uint32_t* dst = ImageRow(img, h, r);
        if (h.bitCount == 32) {
            // Copied as they stand, straight from the source.
            if (!src.Copy(dst, stride))
                return false;
            continue;
        }
        const uint8_t* src8 = src.Need(stride);
        if (!src8)
            return false;
        switch (h.bitCount) {
        case 1:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[(src8[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[(src8[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (int32_t x = 0; x < h.width; ++x)
                dst[x] = palette[src8[x]];
            break;
        default: // 24
            for (int32_t x = 0; x < h.width; ++x, src8 += 3)
                dst[x] = static_cast<uint32_t>(src8[0]) | static_cast<uint32_t>(src8[1]) << 8 |
                         static_cast<uint32_t>(src8[2]) << 16;
            break;
        }
        src.Take(stride);
    }
    return true;
}

// Run-length coded 8-bit rows from the source standing at the pixel data. Runs are clipped to
// the row; pixels no code writes (skipped by a delta, or after an early end of row or picture)
// keep the background, black with alpha 0. Running out of data before the last row or the end
// marker rejects the file.
bool DecodeRle8(ozmByteSource& src, const BmpHeader& h, const uint32_t* palette, ozmImage& img)
{
    int32_t row = 0;
    int32_t x = 0;
    while (row < h.height) {
        const uint8_t* code = src.Need(2);
        if (!code)
            return false;
        const uint32_t count = code[0];
        const uint32_t value = code[1];
        src.Take(2);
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
            const uint8_t* move = src.Need(2);
            if (!move)
                return false;
            x = std::min<int32_t>(x + move[0], h.width);
            row += move[1];
            src.Take(2);
        } else {
            const size_t padded = value + (value & 1);
            const uint8_t* indices = src.Need(padded);
            if (!indices)
                return false;
            const int32_t n = std::min<int32_t>(static_cast<int32_t>(value), h.width - x);
            for (int32_t i = 0; i < n; ++i)
                dst[x + i] = palette[indices[i]];
            x += n;
            src.Take(padded);
        }
    }
    return true;
}

} // namespace

ozmImage* ozmBmpReader::Decode(const uint8_t* data, size_t size)
{
    if (!data)
        return nullptr;
    ozmByteSource src(data, size);
    return Decode(src);
}

ozmImage* ozmBmpReader::Decode(ozmByteSource& src)
{
    // Offsets in the file count from the source's start.
    const size_t size = src.Left();
    const uint8_t* d = src.Need(kFileHeaderSize + kInfoHeaderSize);
    BmpHeader h;
    if (!d || !ParseHeader(d, size, h))
        return nullptr;
    const bool paletted = h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8;
    if (!paletted && h.bitCount != 24 && h.bitCount != 32)
        return nullptr;
    const bool rle = h.bitCount == 8 && h.compression == 1;
    if (paletted && h.compression != 0 && !rle)
        return nullptr; // other codings (RLE4, bit fields) would decode as noise
    src.Take(kFileHeaderSize + kInfoHeaderSize);

    uint32_t palette[256] = {}; // unused indices read as black
    size_t headersEnd = kFileHeaderSize + kInfoHeaderSize;
    if (paletted) {
        const uint32_t count = h.colorsUsed ? h.colorsUsed : 1u << h.bitCount;
        if (count > 256)
            return nullptr;
        const size_t paletteEnd = kFileHeaderSize + kInfoHeaderSize + count * 4;
        const uint8_t* entries = src.Need(count * 4);
        if (!entries || h.dataOffset < paletteEnd)
            return nullptr;
        for (uint32_t i = 0; i < count; ++i)
            palette[i] = ozmGetU32(entries + i * 4) & 0x00FFFFFFu;
        src.Take(count * 4);
        headersEnd = paletteEnd;
    } else if (h.dataOffset < kFileHeaderSize + kInfoHeaderSize) {
        return nullptr;
    }

    // Rows are never read past the data.
    if (h.dataOffset > size || (!rle && RowStride(h) * static_cast<uint64_t>(h.height) > size - h.dataOffset))
        return nullptr;
    if (!src.Skip(h.dataOffset - headersEnd))
        return nullptr;
    auto img = std::make_unique<ozmImage>();
    if (!img->Create(h.width, h.height, 32, 1.0f, false))
        return nullptr;
    const bool ok = rle ? DecodeRle8(src, h, palette, *img) : DecodePlain(src, h, palette, *img);
    return ok ? img.release() : nullptr;
}

ozmImage* ozmBmpReader::Load(const char* name)
{
    if ((name && *name) && !Open(name))
        return nullptr;
    return ozmDecodeOpenFile(*this, &ozmBmpReader::Decode);
}
