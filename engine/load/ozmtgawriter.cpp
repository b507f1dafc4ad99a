/*
 * Encodes the first level of a 32-bit engine image into out as a TGA: the 18-byte header, then the
 * rows in the chosen order, each pixel written from its 32-bit word lowest byte first in 3 or 4
 * bytes. With rle each row is cut into run and literal packets of 1 to 128 pixels; otherwise its
 * pixels follow one another plainly.
 */
#include "engine/load/ozmtgawriter.h"

#include "engine/load/ozmbytes.h"

#include <cstring>

bool ozmWriteTga(const ozmImage& img, const ozmTgaWriteOptions& o, std::vector<uint8_t>& out)
{
    // A rejected image or option returns before out is cleared, so out keeps whatever it held.
    if (img.levelCount < 1 || !img.pixels || img.bitsPerPixel != 32 || img.raw)
        return false;
    if ((o.depth != 24 && o.depth != 32) || img.width[0] > 65535 || img.height[0] > 65535)
        return false;
    const int w = img.width[0];
    const int h = img.height[0];
    const size_t bytes = static_cast<size_t>(o.depth / 8);

    out.clear();
    out.push_back(0); // no ID field
    out.push_back(0); // no colour map
    out.push_back(o.rle ? 10 : 2);
    out.insert(out.end(), 5, 0);
    ozmPutU16(out, 0);
    ozmPutU16(out, 0);
    ozmPutU16(out, static_cast<uint32_t>(w));
    ozmPutU16(out, static_cast<uint32_t>(h));
    out.push_back(static_cast<uint8_t>(o.depth));
    out.push_back(static_cast<uint8_t>((o.topFirst ? 0x20 : 0) | (o.depth == 32 ? 8 : 0)));

    auto pixelAt = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, img.pixels + static_cast<size_t>(y) * img.pitch[0] + static_cast<size_t>(x) * 4, 4);
        // At depth 24 alpha is masked off here, so pixels that differ only in alpha still join one
        // run.
        return o.depth == 24 ? (v & 0x00FFFFFFu) : v;
    };
    auto putPixel = [&](uint32_t v) {
        for (size_t i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };

    for (int r = 0; r < h; ++r) {
        const int y = o.topFirst ? r : h - 1 - r;
        if (!o.rle) {
            for (int x = 0; x < w; ++x)
                putPixel(pixelAt(x, y));
            continue;
        }
        int x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 128 && pixelAt(x + run, y) == pixelAt(x, y))
                ++run;
            if (run >= 2) {
                out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
                putPixel(pixelAt(x, y));
                x += run;
                continue;
            }
            // A literal packet grows until the next two pixels are equal, leaving them to start a
            // run, and at the row's end the last pixel joins it. For A B C C: the run at A is 1,
            // lit stops at 2 because C equals C, so header 1 with A and B goes out, then header
            // 0x81 with C.
            int lit = 1;
            while (x + lit < w && lit < 128 &&
                   !(x + lit + 1 < w && pixelAt(x + lit, y) == pixelAt(x + lit + 1, y)))
                ++lit;
            out.push_back(static_cast<uint8_t>(lit - 1));
            for (int k = 0; k < lit; ++k)
                putPixel(pixelAt(x + k, y));
            x += lit;
        }
    }
    return true;
}
