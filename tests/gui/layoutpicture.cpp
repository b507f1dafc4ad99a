/*
 * Draws layout bitmaps pixel by pixel with full alpha, so a test controls every colour a trace
 * sees. Nothing checks bounds, so coordinates must lie inside the image. Outline paints both end
 * rows and both end columns, so an outline one row or one column across becomes a single line.
 */
#include "layoutpicture.h"

#include <cstring>

namespace zmtest {

std::unique_ptr<ozmImage> BlackLayout(int width, int height)
{
    auto image = std::make_unique<ozmImage>();
    image->Create(width, height, 32, 1.0f, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutLayoutPixel(*image, x, y, 0);
    return image;
}

void PutLayoutPixel(ozmImage& image, int x, int y, uint32_t rgb)
{
    const uint32_t argb = 0xFF000000u | rgb;
    std::memcpy(image.pixels + static_cast<size_t>(y) * image.pitch[0] + static_cast<size_t>(x) * 4, &argb,
                4);
}

void Outline(ozmImage& image, int x0, int y0, int x1, int y1, uint32_t rgb)
{
    for (int x = x0; x <= x1; ++x) {
        PutLayoutPixel(image, x, y0, rgb);
        PutLayoutPixel(image, x, y1, rgb);
    }
    for (int y = y0; y <= y1; ++y) {
        PutLayoutPixel(image, x0, y, rgb);
        PutLayoutPixel(image, x1, y, rgb);
    }
}

} // namespace zmtest
