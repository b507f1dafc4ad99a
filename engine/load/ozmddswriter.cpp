/*
 * Turns a 32-bit engine image that is not raw into the bytes of a DDS file. ozmBuildMipChain
 * copies level 0 into a new image that has levels, then fills each smaller level from the one
 * above it. ozmWriteDds builds that chain on every call and writes the magic, the 124-byte header
 * with its pixel-format record, then each stored level, either through ozmEncodeDxt or as four
 * bytes per pixel. With mipmaps off, only level 0 of the chain is written.
 */
#include "engine/load/ozmddswriter.h"

#include "engine/load/ozmbytes.h"
#include "engine/load/ozmdxt.h"

#include <algorithm>
#include <cstring>
#include <memory>

ozmImage* ozmBuildMipChain(const ozmImage& src)
{
    if (src.levelCount < 1 || !src.pixels || src.bitsPerPixel != 32 || src.raw)
        return nullptr;
    auto img = std::make_unique<ozmImage>();
    if (!img->Create(src.width[0], src.height[0], 32, 1.0f, true))
        return nullptr;
    // Rows are copied one by one because the two images' pitches need not match; only width x 4
    // bytes of each row are taken.
    for (int y = 0; y < src.height[0]; ++y)
        std::memcpy(img->pixels + static_cast<size_t>(y) * img->pitch[0],
                    src.pixels + static_cast<size_t>(y) * src.pitch[0],
                    static_cast<size_t>(src.width[0]) * 4);
    for (int level = 1; level < img->levelCount; ++level) {
        const uint8_t* up = img->GetLevelData(level - 1);
        uint8_t* dst = img->GetLevelData(level);
        const int uw = img->width[level - 1];
        const int uh = img->height[level - 1];
        for (int y = 0; y < img->height[level]; ++y) {
            for (int x = 0; x < img->width[level]; ++x) {
                // Clamping handles odd sizes: with an upper level 5 wide, x = 2 reads columns 4
                // and min(5, 4) = 4, so the last column counts twice; a 1-wide level reads column
                // 0 twice.
                const int x0 = std::min(2 * x, uw - 1), x1 = std::min(2 * x + 1, uw - 1);
                const int y0 = std::min(2 * y, uh - 1), y1 = std::min(2 * y + 1, uh - 1);
                const uint8_t* p[4] = {
                    up + y0 * img->pitch[level - 1] + x0 * 4, up + y0 * img->pitch[level - 1] + x1 * 4,
                    up + y1 * img->pitch[level - 1] + x0 * 4, up + y1 * img->pitch[level - 1] + x1 * 4};
                uint8_t* q = dst + static_cast<size_t>(y) * img->pitch[level] + static_cast<size_t>(x) * 4;
                // Each of the four bytes, alpha included, is averaged on its own and rounded to
                // nearest: 10, 11, 11 and 11 sum to 43, plus 2 gives 45, and 45 / 4 = 11.
                for (int c = 0; c < 4; ++c)
                    q[c] = static_cast<uint8_t>((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
            }
        }
    }
    return img.release();
}

bool ozmWriteDds(const ozmImage& src, const ozmDdsWriteOptions& o, std::vector<uint8_t>& out)
{
    // These checks come before out is cleared, so a refused image leaves out as it was.
    if (src.levelCount < 1 || !src.pixels || src.bitsPerPixel != 32 || src.raw)
        return false;
    std::unique_ptr<ozmImage> chain(ozmBuildMipChain(src));
    if (!chain)
        return false;
    const int levels = o.mipmaps ? chain->levelCount : 1;
    const bool compressed = o.coding == ozmDdsCoding::DXT1 || o.coding == ozmDdsCoding::DXT5;
    const int kind = o.coding == ozmDdsCoding::DXT1 ? 1 : 5;
    const uint32_t blockBytes = kind == 1 ? 8 : 16;
    const uint32_t w = static_cast<uint32_t>(src.width[0]);
    const uint32_t h = static_cast<uint32_t>(src.height[0]);

    out.clear();
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    ozmPutU32(out, 124);
    ozmPutU32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (o.mipmaps ? 0x20000u : 0u) | (compressed ? 0x80000u : 0x8u));
    ozmPutU32(out, h);
    ozmPutU32(out, w);
    // For a 10 x 6 image as DXT5, 3 x 2 blocks of 16 bytes give 96; uncompressed, the field is the
    // row pitch, 10 x 4 = 40.
    ozmPutU32(out, compressed ? std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4) * blockBytes : w * 4);
    ozmPutU32(out, 0);
    ozmPutU32(out, o.mipmaps ? static_cast<uint32_t>(levels) : 0u);
    out.insert(out.end(), 44, 0);
    ozmPutU32(out, 32);
    if (compressed) {
        ozmPutU32(out, 0x4);
        out.insert(out.end(), {'D', 'X', 'T', static_cast<uint8_t>(kind == 1 ? '1' : '5')});
        out.insert(out.end(), 20, 0);
    } else {
        const bool alpha = o.coding == ozmDdsCoding::A8R8G8B8;
        // 0x40 marks RGB masks and 0x1 adds the alpha mask; the masks put red in bits 16 to 23 and
        // blue in bits 0 to 7.
        ozmPutU32(out, 0x40 | (alpha ? 0x1u : 0u));
        ozmPutU32(out, 0);
        ozmPutU32(out, 32);
        ozmPutU32(out, 0x00FF0000);
        ozmPutU32(out, 0x0000FF00);
        ozmPutU32(out, 0x000000FF);
        ozmPutU32(out, alpha ? 0xFF000000u : 0u);
    }
    ozmPutU32(out, 0x1000 | (o.mipmaps ? 0x400008u : 0u));
    out.insert(out.end(), 16, 0);

    for (int level = 0; level < levels; ++level) {
        const int lw = chain->width[level];
        const int lh = chain->height[level];
        const uint8_t* pixels = chain->GetLevelData(level);
        if (compressed) {
            const size_t size =
                static_cast<size_t>(std::max(1, (lw + 3) / 4)) * std::max(1, (lh + 3) / 4) * blockBytes;
            const size_t at = out.size();
            out.resize(at + size);
            ozmEncodeDxt(kind, pixels, chain->pitch[level], lw, lh, out.data() + at);
            continue;
        }
        for (int y = 0; y < lh; ++y) {
            const uint8_t* row = pixels + static_cast<size_t>(y) * chain->pitch[level];
            for (int x = 0; x < lw; ++x) {
                // The first three bytes of each pixel go out in memory order; the fourth is the
                // pixel's alpha for A8R8G8B8 and 0xFF for X8R8G8B8.
                out.insert(out.end(), row + x * 4, row + x * 4 + 3);
                out.push_back(o.coding == ozmDdsCoding::A8R8G8B8 ? row[x * 4 + 3] : 0xFF);
            }
        }
    }
    return true;
}
