// Painting the generated sets' textures on a Canvas in 0xAARRGGBB colours: flat fills, hard-edged
// shapes (the texture filter smooths them; the canvas's own shapes are smoothed for the pages)
// and a deterministic grain.
#pragma once

#include "tools/datagen/canvas.h"

#include <cstdint>

namespace datagen {

// 0xAARRGGBB from 0xRRGGBB, each channel times factor (clamped), alpha 255.
uint32_t Scaled(uint32_t rgb, float factor);

// Deterministic value in [0, 1) for a cell (x, y) and a seed.
float Grain(int x, int y, uint32_t seed);

// Fills the rectangle [x0, x1) x [y0, y1), clipped to the picture.
void FillRect(Canvas& p, int x0, int y0, int x1, int y1, uint32_t argb);
// An outline `width` pixels wide along the inside of the rectangle [x0, x1) x [y0, y1).
void FrameRect(Canvas& p, int x0, int y0, int x1, int y1, int width, uint32_t argb);
void FillGrain(Canvas& p, uint32_t rgb, float spread, uint32_t seed);
// Pixels whose centre lies inside the shape take the colour as it stands.
void FillHardDisc(Canvas& p, float cx, float cy, float radius, uint32_t argb);
void FillHardTriangle(Canvas& p, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t argb);
void FillHardStar(Canvas& p, float cx, float cy, float outer, float inner, uint32_t argb);
// Every pixel's colour channels times factor (alpha kept).
void Darken(Canvas& p, float factor);

} // namespace datagen
