/*
 * Turns a 32-bit engine image into the bytes of a BMP file in a caller's vector. Palette depths
 * first map every pixel's colour to an index, in order of first appearance. Each row is then
 * packed, or run-length coded, into a data block in file order. The headers, the palette and that
 * block are written last, because the headers need the block's size.
 */
#include "engine/load/ozmbmpwriter.h"

#include "engine/load/ozmbytes.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Reads the whole 32-bit pixel from level 0 with memcpy, which places no alignment demand on the
// pixel memory.
uint32_t PixelAt(const ozmImage& img, int x, int y)
{
    uint32_t v;
    std::memcpy(&v, img.pixels + static_cast<size_t>(y) * img.pitch[0] + static_cast<size_t>(x) * 4, 4);
    return v;
}

// Run-length codes one row of indices: runs of two or more as count/value pairs, the rest as
// absolute groups of at least three (shorter leftovers go out as runs of one).
void EncodeRleRow(const std::vector<uint8_t>& row, std::vector<uint8_t>& out)
{
    const size_t n = row.size();
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        // A run stops at 255 because its count is one byte.
        while (i + run < n && run < 255 && row[i + run] == row[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Gather literals until a run of two starts.
        size_t lit = 1;
        // A literal group ends just before two equal neighbours, so they can go out as a run: for
        // 1 2 3 3, the group is 1 2.
        while (i + lit < n && lit < 255 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1]))
            ++lit;
        // Absolute mode needs at least three bytes, because a zero count followed by 0, 1 or 2 is
        // read as end of row, end of picture or delta.
        if (lit < 3) {
            for (size_t k = 0; k < lit; ++k) {
                out.push_back(1);
                out.push_back(row[i + k]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<uint8_t>(lit));
            out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(i),
                       row.begin() + static_cast<std::ptrdiff_t>(i + lit));
            // Absolute groups are padded to an even byte count, matching the padding the reader
            // skips.
            if (lit & 1)
                out.push_back(0);
        }
        i += lit;
    }
}

} // namespace

bool ozmWriteBmp(const ozmImage& img, const ozmBmpWriteOptions& o, std::vector<uint8_t>& out)
{
    const int bits = o.bitCount;
    // Only uncompressed 32-bit images with at least one level are written; any other depth or
    // option mix returns false with out untouched.
    if (img.levelCount < 1 || !img.pixels || img.bitsPerPixel != 32 || img.raw)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // Run-length coding is written for 8-bit bottom-up files only.
    if (o.rle8 && (bits != 8 || o.topDown))
        return false;
    const int w = img.width[0];
    const int h = img.height[0];
    const bool paletted = bits <= 8;

    std::vector<uint32_t> palette;
    std::unordered_map<uint32_t, uint8_t> index;
    std::vector<uint8_t> indices;
    if (paletted) {
        indices.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Alpha is dropped before matching, so pixels that differ only in alpha share one
                // index.
                const uint32_t c = PixelAt(img, x, y) & 0x00FFFFFFu;
                auto it = index.find(c);
                if (it == index.end()) {
                    // A colour past the depth's limit fails the whole write: a 1-bit write of
                    // three colours fails at the third.
                    if (palette.size() >= (1u << bits))
                        return false;
                    it = index.emplace(c, static_cast<uint8_t>(palette.size())).first;
                    palette.push_back(c);
                }
                indices[static_cast<size_t>(y) * w + x] = it->second;
            }
        }
    }

    // Pixel rows, in file order.
    std::vector<uint8_t> data;
    // Rows are padded to four bytes: a width of 5 at 4 bits gives (20 + 31) / 32 × 4 = 4 bytes.
    const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    for (int r = 0; r < h; ++r) {
        // Bottom-up files store the image's last row first.
        const int y = o.topDown ? r : h - 1 - r;
        if (o.rle8) {
            std::vector<uint8_t> row(indices.begin() + static_cast<std::ptrdiff_t>(y) * w,
                                     indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
            EncodeRleRow(row, data);
            data.push_back(0);
            // The last row's marker is end of picture (0, 1) instead of end of row (0, 0).
            data.push_back(r == h - 1 ? 1 : 0); // end of row, or end of picture after the last
            continue;
        }
        // A zeroed row lets the 1- and 4-bit cases OR their indices in and leaves the padding
        // bytes zero.
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t c = PixelAt(img, x, y);
            switch (bits) {
            case 1:
                // Pixel 0 takes the byte's highest bit: x 3 sets bit 4 of byte 0.
                row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | indices[static_cast<size_t>(y) * w + x]
                                                                     << (7 - (x & 7)));
                break;
            case 4:
                // Even pixels take the high nibble, odd pixels the low one.
                row[x >> 1] = static_cast<uint8_t>(row[x >> 1] | indices[static_cast<size_t>(y) * w + x]
                                                                     << ((x & 1) ? 0 : 4));
                break;
            case 8:
                row[x] = indices[static_cast<size_t>(y) * w + x];
                break;
            case 24:
                // The pixel's low byte is stored first, the order in which the reader rebuilds it.
                row[x * 3] = static_cast<uint8_t>(c);
                row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
                row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
                break;
            default:
                // 32-bit rows keep the pixel, alpha included, as it stands.
                std::memcpy(&row[static_cast<size_t>(x) * 4], &c, 4);
                break;
            }
        }
        data.insert(data.end(), row.begin(), row.end());
    }

    // The palette always holds every entry the depth can index; entries past the colours found are
    // written as zero.
    const uint32_t paletteBytes = static_cast<uint32_t>(paletted ? (1u << bits) * 4 : 0);
    const uint32_t offset = 14 + 40 + paletteBytes;
    out.clear();
    out.reserve(offset + data.size());
    ozmPutU16(out, 0x4D42);
    ozmPutU32(out, static_cast<uint32_t>(offset + data.size()));
    ozmPutU32(out, 0);
    ozmPutU32(out, offset);
    ozmPutU32(out, 40);
    ozmPutU32(out, static_cast<uint32_t>(w));
    // A negative height marks rows stored top first.
    ozmPutU32(out, static_cast<uint32_t>(o.topDown ? -h : h));
    ozmPutU16(out, 1);
    ozmPutU16(out, static_cast<uint32_t>(bits));
    ozmPutU32(out, o.rle8 ? 1 : 0);
    ozmPutU32(out, static_cast<uint32_t>(data.size()));
    ozmPutU32(out, 2835); // 72 dots per inch
    ozmPutU32(out, 2835);
    // The colours-used field holds the full palette size, not the number of colours found.
    ozmPutU32(out, paletted ? 1u << bits : 0);
    ozmPutU32(out, 0);
    if (paletted) {
        for (uint32_t i = 0; i < (1u << bits); ++i)
            ozmPutU32(out, i < palette.size() ? palette[i] : 0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return true;
}
