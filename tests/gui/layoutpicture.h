// Layout bitmaps drawn in code for the layout and page tests.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/render/texture/ozmimage.h"

namespace zmtest {

// A black 32-bit picture.
std::unique_ptr<ozmImage> BlackLayout(int width, int height);
void PutLayoutPixel(ozmImage& image, int x, int y, uint32_t rgb);
// A one-pixel outline covering columns x0..x1 and rows y0..y1 (inclusive).
void Outline(ozmImage& image, int x0, int y0, int x1, int y1, uint32_t rgb);

} // namespace zmtest
