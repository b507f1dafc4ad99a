/*
 * Implements the image's storage and its pixel work. Create lays out each mip level with
 * LevelLayout and allocates one block that holds them back to back. GetLevelData finds a level by
 * adding up the sizes of the levels before it. AttachPixels borrows the caller's memory instead,
 * and Free releases only a block the image owns. The per-pixel edits go through ForEachPixel,
 * which visits every pixel of every level and does nothing unless the depth is 16, 24 or 32 bits.
 * ReadPixels and WritePixels convert between the engine layouts and a device format that an
 * ozmPixelFormat record describes, through ozmReadEnginePixel and ozmWriteEnginePixel on the
 * engine side.
 */
#include "engine/render/texture/ozmimage.h"

#include "platform/system/largeblock.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Largest block an image may own: keeps every level size and offset inside 32 bits with room
// to spare, and stops absurd sizes from files before they reach the allocator.
constexpr uint64_t kMaxImageBytes = 1ull << 30;

// The three depths whose byte layout the pixel code understands; other depths are refused or
// skipped by the callers.
bool IsEngineDepth(int32_t bpp)
{
    return bpp == 16 || bpp == 24 || bpp == 32;
}

// Little-endian loads and stores built byte by byte, so 16-bit 1-5-5-5 words and 32-bit words read
// the same whatever the host's byte order.
uint32_t Load16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t Load32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Store32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Bytes of a level under the layout rules; false when the numbers do not fit.
bool LevelLayout(int32_t w, int32_t h, int32_t bpp, float factor, int32_t& pitch, uint32_t& size)
{
    uint64_t p = 0;
    uint64_t s = 0;
    // Block path example: bpp 64, factor 0.25, 10 x 10 pixels gives 3 x 3 blocks, a pitch of 3 * 8
    // = 24 bytes and a size of 72. Only this exact factor together with 64 or more bits takes this
    // path.
    if (factor == 0.25f && bpp >= 64) {
        // Block-compressed: rows of 4 x 4 blocks, a partial block still takes a whole one.
        const uint64_t blocksWide = std::max<uint64_t>(1, (static_cast<uint64_t>(w) + 3) / 4);
        const uint64_t blocksHigh = std::max<uint64_t>(1, (static_cast<uint64_t>(h) + 3) / 4);
        p = blocksWide * static_cast<uint64_t>(bpp / 8);
        s = p * blocksHigh;
    } else {
        // Otherwise the byte row is scaled by factor to give the pitch, and pitch times height is
        // scaled by factor again to give the size. With factor 1 and 32 bits, a 10-pixel row gives
        // pitch 40 and a 10-row level 400 bytes. The products are 64-bit, so large inputs cannot
        // wrap before the check.
        const uint64_t row = static_cast<uint64_t>(w) * static_cast<uint64_t>(bpp) / 8;
        p = static_cast<uint64_t>(static_cast<double>(row) * factor);
        s = static_cast<uint64_t>(static_cast<double>(p * static_cast<uint64_t>(h)) * factor);
    }
    // A pitch or size that rounds to zero, or one past the block limit, fails, so the 32-bit casts
    // below cannot truncate.
    if (p == 0 || s == 0 || p > kMaxImageBytes || s > kMaxImageBytes)
        return false;
    pitch = static_cast<int32_t>(p);
    size = static_cast<uint32_t>(s);
    return true;
}

} // namespace

// 16-bit example: word 0xFFFF gives alpha 255 and each channel 31 << 3 = 248, so a full 5-bit
// field reads as 248, not 255.
void ozmReadEnginePixel(const uint8_t* p, int32_t bpp, uint32_t& a, uint32_t& r, uint32_t& g, uint32_t& b)
{
    if (bpp == 32) {
        b = p[0];
        g = p[1];
        r = p[2];
        a = p[3];
    } else if (bpp == 24) {
        b = p[0];
        g = p[1];
        r = p[2];
        a = 255;
    } else {
        const uint32_t w = Load16(p);
        a = (w & 0x8000) ? 255 : 0;
        r = ((w >> 10) & 31) << 3;
        g = ((w >> 5) & 31) << 3;
        b = (w & 31) << 3;
    }
}

void ozmWriteEnginePixel(uint8_t* p, int32_t bpp, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    if (bpp == 32) {
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        p[3] = static_cast<uint8_t>(a);
    } else if (bpp == 24) {
        // 24-bit pixels have no alpha byte, so a is dropped.
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
    } else {
        // The top five bits of each channel are kept, and the alpha bit is set for alpha 128 and
        // up (a >> 7): alpha 200 sets it and alpha 100 clears it.
        Store16(p, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    }
}

ozmImage::~ozmImage()
{
    Free();
}

bool ozmImage::Create(int32_t w, int32_t h, int32_t bpp, float factor, bool mipmaps)
{
    Free();
    // Free keeps levelCount, so it is zeroed here; every early return then leaves an empty image.
    levelCount = 0;
    pitchFactor = factor;
    // Depth must be whole bytes from 8 to 128, and the negated test also rejects a NaN factor.
    if (w <= 0 || h <= 0 || bpp < 8 || bpp > 128 || bpp % 8 != 0 || !(factor > 0.0f))
        return false;

    int32_t count = 0;
    uint64_t total = 0;
    int32_t lw = w;
    int32_t lh = h;
    // Each pass lays out one level and halves the size for the next, width first. A side already
    // at 1 stays 1 while the other keeps halving. Example: 8 x 2 with mipmaps gives 8 x 2, 4 x 1,
    // 2 x 1 and 1 x 1, then stops once both sides are 1; without mipmaps only the first level is
    // laid out.
    for (;;) {
        // A level that fails returns at once, before anything is allocated and while levelCount is
        // still 0.
        if (!LevelLayout(lw, lh, bpp, factor, pitch[count], levelSize[count]))
            return false;
        width[count] = lw;
        height[count] = lh;
        total += levelSize[count];
        ++count;
        if (!mipmaps || count >= kMaxLevels)
            break;
        if (lw > 1) {
            lw >>= 1;
            if (lh >= 2)
                lh >>= 1;
        } else if (lh < 2) {
            break;
        } else {
            lh >>= 1;
        }
    }
    // Each level passes the limit on its own, but their sum must pass it too.
    if (total > kMaxImageBytes) {
        Free();
        return false;
    }
    pixels = static_cast<uint8_t*>(platform::AllocateZeroedBlock(total));
    // blockBytes_ records the size so that Free hands the same count back when it releases the
    // block.
    blockBytes_ = pixels ? total : 0;
    if (!pixels) {
        Free();
        return false;
    }
    // levelCount and the depth are set only after the block exists, so a failed Create never
    // reports levels.
    attached = false;
    levelCount = count;
    bitsPerPixel = bpp;
    return true;
}

void ozmImage::AttachPixels(int32_t w, int32_t h, int32_t bpp, int32_t rowPitch, void* data)
{
    Free();
    levelCount = 1;
    width[0] = w;
    height[0] = h;
    bitsPerPixel = bpp;
    pitch[0] = rowPitch;
    // No size check is made: the caller's pitch and height define level 0, e.g. 100 rows at pitch
    // 256 give levelSize 25600.
    levelSize[0] = static_cast<uint32_t>(h) * static_cast<uint32_t>(rowPitch);
    pixels = static_cast<uint8_t*>(data);
    attached = true;
}

void ozmImage::Free()
{
    // Attached memory belongs to the caller and is never released here.
    if (!attached)
        platform::FreeZeroedBlock(pixels, blockBytes_);
    pixels = nullptr;
    blockBytes_ = 0;
    attached = false;
    // levelCount is left as it was; Create and AttachPixels set it themselves after calling Free.
    std::fill(std::begin(width), std::end(width), 0);
    std::fill(std::begin(height), std::end(height), 0);
    std::fill(std::begin(levelSize), std::end(levelSize), 0u);
    std::fill(std::begin(pitch), std::end(pitch), 0);
}

uint8_t* ozmImage::GetLevelData(int level) const
{
    if (!pixels || level < 0 || level >= levelCount)
        return nullptr;
    uint8_t* p = pixels;
    // Levels lie back to back. In a 32-bit 4 x 4 image, level 0 takes 64 bytes and level 1 takes
    // 16, so level 2 starts 80 bytes in.
    for (int i = 0; i < level; ++i)
        p += levelSize[i];
    return p;
}

uint32_t ozmImage::GetTotalSize() const
{
    uint32_t total = 0;
    // The i < kMaxLevels test keeps the loop inside the arrays whatever levelCount holds.
    for (int i = 0; i < levelCount && i < kMaxLevels; ++i)
        total += levelSize[i];
    return total;
}

bool ozmImage::GetPixel(int x, int y, ozmColor& color, int level) const
{
    if (level < 0 || level >= levelCount || x < 0 || y < 0 || x >= width[level] || y >= height[level] ||
        !IsEngineDepth(bitsPerPixel) || !pixels)
        return false;
    const uint8_t* p = GetLevelData(level) + static_cast<size_t>(y) * pitch[level] +
                       static_cast<size_t>(x) * (bitsPerPixel / 8);
    // Channels come back in 0..1; a 16-bit field of 31 gives 248 / 255, about 0.973.
    const float k = 1.0f / 255.0f;
    if (bitsPerPixel == 16) {
        const uint32_t w = Load16(p);
        color.r = static_cast<float>(((w >> 10) & 31) << 3) * k;
        color.g = static_cast<float>(((w >> 5) & 31) << 3) * k;
        color.b = static_cast<float>((w & 31) << 3) * k;
        color.a = (w & 0x8000) ? 1.0f : 0.0f;
        return true;
    }
    color.b = static_cast<float>(p[0]) * k;
    color.g = static_cast<float>(p[1]) * k;
    color.r = static_cast<float>(p[2]) * k;
    // 24-bit pixels have no alpha byte and read as opaque.
    color.a = bitsPerPixel == 32 ? static_cast<float>(p[3]) * k : 1.0f;
    return true;
}

namespace {

// A colour packed the way an image of the given depth stores it, as bytes.
void PackColor(const ozmColor& c, int32_t bpp, uint8_t out[4])
{
    // argb is used only for 24 and 32 bits. Store32 writes it little-endian, which puts blue,
    // green, red and alpha in bytes 0..3, the engine's 32-bit layout.
    const uint32_t argb = c.ToARGB();
    if (bpp == 16)
        Store16(out, c.ToARGB1555());
    else
        Store32(out, argb); // 24 bits use the first three bytes: blue, green, red
}

} // namespace

bool ozmImage::SetPixel(int x, int y, const ozmColor& color, int level)
{
    if (level < 0 || level >= levelCount || x < 0 || y < 0 || x >= width[level] || y >= height[level] ||
        !IsEngineDepth(bitsPerPixel) || !pixels)
        return false;
    uint8_t packed[4];
    PackColor(color, bitsPerPixel, packed);
    uint8_t* p = GetLevelData(level) + static_cast<size_t>(y) * pitch[level] +
                 static_cast<size_t>(x) * (bitsPerPixel / 8);
    // Only bpp / 8 bytes are copied, so a 24-bit write stops at the pixel's three bytes and the
    // next pixel is untouched.
    std::memcpy(p, packed, static_cast<size_t>(bitsPerPixel / 8));
    return true;
}

template <typename Fn> void ozmImage::ForEachPixel(Fn fn)
{
    // Unsupported depths and images without pixels make this a no-op, and the edits that call it
    // still return true.
    if (!IsEngineDepth(bitsPerPixel) || !pixels)
        return;
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    for (int level = 0; level < levelCount; ++level) {
        uint8_t* base = GetLevelData(level);
        for (int y = 0; y < height[level]; ++y) {
            // Each row starts at a multiple of the pitch, so any padding past width * bytes is
            // never visited.
            uint8_t* p = base + static_cast<size_t>(y) * pitch[level];
            for (int x = 0; x < width[level]; ++x, p += bytes)
                fn(p);
        }
    }
}

bool ozmImage::ReplaceColor(const ozmColor& from, const ozmColor& to)
{
    uint8_t a[4];
    uint8_t b[4];
    PackColor(from, bitsPerPixel, a);
    PackColor(to, bitsPerPixel, b);
    const size_t bytes = static_cast<size_t>(bitsPerPixel / 8);
    // Pixels are compared as packed bytes. In 16-bit images this catches any colour equal to from
    // after reduction to 5 bits per channel and one alpha bit. In 24-bit images alpha plays no
    // part, because only three bytes are compared.
    ForEachPixel([&](uint8_t* p) {
        if (std::memcmp(p, a, bytes) == 0)
            std::memcpy(p, b, bytes);
    });
    return true;
}

bool ozmImage::AlphaFromMaxChannel()
{
    if (bitsPerPixel == 24)
        return false;
    if (bitsPerPixel == 32) {
        // 32 bits: alpha becomes the largest of blue, green and red, so (10, 200, 40) gets alpha
        // 200.
        ForEachPixel([](uint8_t* p) { p[3] = std::max({p[0], p[1], p[2]}); });
    } else {
        ForEachPixel([](uint8_t* p) {
            const uint32_t w = Load16(p);
            // 16 bits: the alpha bit is set for any pixel whose colour bits are not all zero and
            // cleared for black.
            Store16(p, (w & 0x7FFF) | ((w & 0x7FFF) ? 0x8000u : 0u));
        });
    }
    // hasAlpha is set even when ForEachPixel visited nothing.
    hasAlpha = true;
    return true;
}

bool ozmImage::Invert()
{
    if (bitsPerPixel == 16) {
        // XOR 0x7FFF flips the 15 colour bits and keeps the alpha bit; in 32 bits the alpha byte
        // is likewise left alone.
        ForEachPixel([](uint8_t* p) { Store16(p, Load16(p) ^ 0x7FFFu); });
    } else {
        ForEachPixel([](uint8_t* p) {
            p[0] = static_cast<uint8_t>(255 - p[0]);
            p[1] = static_cast<uint8_t>(255 - p[1]);
            p[2] = static_cast<uint8_t>(255 - p[2]);
        });
    }
    return true;
}

bool ozmImage::ScaleBrightness(float factor)
{
    // The negated test also turns a NaN into 0, which blackens every colour channel.
    if (!(factor > 0.0f))
        factor = 0.0f;
    // Scales one channel and saturates at top: factor 1.5 turns 200 into 300, capped to 255, and
    // turns a 5-bit 20 into 30.
    auto scale = [factor](uint32_t v, uint32_t top) {
        const float s = static_cast<float>(v) * factor;
        return s >= static_cast<float>(top) ? top : static_cast<uint32_t>(s);
    };
    if (bitsPerPixel == 16) {
        ForEachPixel([&](uint8_t* p) {
            const uint32_t w = Load16(p);
            // The alpha bit is carried over unchanged.
            Store16(p, (w & 0x8000) | scale((w >> 10) & 31, 31) << 10 | scale((w >> 5) & 31, 31) << 5 |
                           scale(w & 31, 31));
        });
    } else {
        ForEachPixel([&](uint8_t* p) {
            // Only the three colour bytes change, so 32-bit alpha stays.
            for (int i = 0; i < 3; ++i)
                p[i] = static_cast<uint8_t>(scale(p[i], 255));
        });
    }
    return true;
}

bool ozmImage::FlipVertical()
{
    // The pixel test is needed here because this loop does not go through ForEachPixel.
    if (IsBlockCompressed() || !pixels)
        return false;
    for (int level = 0; level < levelCount; ++level) {
        uint8_t* base = GetLevelData(level);
        const size_t rowBytes = static_cast<size_t>(pitch[level]);
        // A temporary row per level holds the top row while the bottom row is copied up; the
        // middle row of an odd height stays in place.
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < height[level] / 2; ++y) {
            uint8_t* top = base + static_cast<size_t>(y) * rowBytes;
            uint8_t* bottom = base + static_cast<size_t>(height[level] - 1 - y) * rowBytes;
            std::memcpy(row.data(), top, rowBytes);
            std::memcpy(top, bottom, rowBytes);
            std::memcpy(bottom, row.data(), rowBytes);
        }
    }
    return true;
}

ozmImage* ozmImage::Clone() const
{
    if (levelCount <= 0 || !pixels)
        return nullptr;
    ozmImage* copy = new (std::nothrow) ozmImage;
    if (!copy)
        return nullptr;
    // The copy gets the same depth and pitch factor. It asks for mipmaps whenever the source has
    // two or more levels, so it may hold more levels than the source.
    if (!copy->Create(width[0], height[0], bitsPerPixel, pitchFactor, levelCount >= 2)) {
        delete copy;
        return nullptr;
    }
    copy->hasAlpha = hasAlpha;
    copy->format = format;
    copy->raw = raw;
    // An attached image may have a different pitch (and fewer levels): copy row by row.
    const int levels = std::min(levelCount, copy->levelCount);
    for (int level = 0; level < levels; ++level) {
        const uint8_t* src = GetLevelData(level);
        uint8_t* dst = copy->GetLevelData(level);
        // When pitch and size agree, the level is copied as one block.
        if (pitch[level] == copy->pitch[level] && levelSize[level] == copy->levelSize[level]) {
            std::memcpy(dst, src, levelSize[level]);
            continue;
        }
        // Otherwise only the overlap of rows and row bytes is copied, and the rest of the copy's
        // level stays as Create left it.
        const size_t rowBytes = static_cast<size_t>(std::min(pitch[level], copy->pitch[level]));
        const int rows = std::min(height[level], copy->height[level]);
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * copy->pitch[level],
                        src + static_cast<size_t>(y) * pitch[level], rowBytes);
    }
    return copy;
}

bool ozmImage::ReadPixels(const void* bits, int32_t srcPitch, int32_t srcWidth, int32_t srcHeight,
                          int32_t srcBpp, const ozmPixelFormat& srcFormat)
{
    // The source must have an engine depth, because the per-pixel load below handles only 16, 24
    // and 32 bits.
    if (!bits || srcWidth <= 0 || srcHeight <= 0 || !IsEngineDepth(srcBpp))
        return false;
    if (!pixels && !Create(srcWidth, srcHeight, 32, 1.0f, false))
        return false;
    // Raw images keep the file's layout, so engine-layout pixels are not written into them.
    if (!IsEngineDepth(bitsPerPixel) || raw)
        return false;
    // Nearest neighbour: destination x takes source column x * srcWidth / width. A 64-wide source
    // read into a 32-wide image gives column 10 for x = 5, and the min keeps rounding inside the
    // last column. Only level 0 is filled.
    const float sx = static_cast<float>(srcWidth) / static_cast<float>(width[0]);
    const float sy = static_cast<float>(srcHeight) / static_cast<float>(height[0]);
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    const size_t srcBytes = static_cast<size_t>(srcBpp / 8);
    const size_t dstBytes = static_cast<size_t>(bitsPerPixel / 8);
    for (int y = 0; y < height[0]; ++y) {
        const int sy0 = std::min(srcHeight - 1, static_cast<int>(static_cast<float>(y) * sy));
        const uint8_t* srow = src + static_cast<std::ptrdiff_t>(sy0) * srcPitch;
        uint8_t* drow = pixels + static_cast<size_t>(y) * pitch[0];
        for (int x = 0; x < width[0]; ++x) {
            const int sx0 = std::min(srcWidth - 1, static_cast<int>(static_cast<float>(x) * sx));
            const uint8_t* sp = srow + static_cast<size_t>(sx0) * srcBytes;
            // A 24-bit pixel is built from three bytes, since the last pixel of a row may have no
            // fourth byte after it.
            const uint32_t word = srcBpp == 32   ? Load32(sp)
                                  : srcBpp == 16 ? Load16(sp)
                                                 : static_cast<uint32_t>(sp[0] | sp[1] << 8 | sp[2] << 16);
            uint32_t a, r, g, b;
            // 24-bit sources skip the format record and take alpha 0, which a 32-bit image stores
            // as is.
            if (srcBpp == 24) // three bytes can only be blue, green, red
                a = 0, r = (word >> 16) & 255, g = (word >> 8) & 255, b = word & 255;
            else
                srcFormat.Unpack(word, a, r, g, b);
            ozmWriteEnginePixel(drow + static_cast<size_t>(x) * dstBytes, bitsPerPixel, a, r, g, b);
        }
    }
    return true;
}

bool ozmImage::WritePixels(void* bits, int32_t dstPitch, int32_t targetWidth, int32_t targetHeight,
                           int32_t dstBpp, const ozmPixelFormat& dstFormat, int32_t x, int32_t y) const
{
    // An image with no level or a zero size returns true before any argument is checked, even when
    // bits is null.
    if (levelCount <= 0 || width[0] == 0 || height[0] == 0)
        return true;
    if (!bits || !pixels || raw || !IsEngineDepth(bitsPerPixel) || (dstBpp != 16 && dstBpp != 32))
        return false;
    // The sums are done in 64 bits so x + width cannot overflow; x = 100 with width 64 needs
    // targetWidth of at least 164.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width[0] > targetWidth ||
        static_cast<int64_t>(y) + height[0] > targetHeight)
        return false;
    const size_t srcBytes = static_cast<size_t>(bitsPerPixel / 8);
    for (int r = 0; r < height[0]; ++r) {
        const uint8_t* sp = pixels + static_cast<size_t>(r) * pitch[0];
        // dstPitch stays signed through the ptrdiff_t product, so a negative pitch steps rows
        // upward.
        uint8_t* dp = static_cast<uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y + r) * dstPitch +
                      static_cast<size_t>(x) * static_cast<size_t>(dstBpp / 8);
        for (int c = 0; c < width[0]; ++c, sp += srcBytes) {
            uint32_t a, rr, g, b;
            ozmReadEnginePixel(sp, bitsPerPixel, a, rr, g, b);
            // Each pixel passes through 8-bit channels: the engine layout is unpacked, then the
            // record packs the channels for the destination.
            const uint32_t word = dstFormat.Pack(a, rr, g, b);
            if (dstBpp == 32) {
                Store32(dp, word);
                dp += 4;
            } else {
                Store16(dp, word);
                dp += 2;
            }
        }
    }
    return true;
}
