// Painting the generated sets' textures: flat fills, shapes and a deterministic grain.
#pragma once

#include "tools/datagen/scene3d/treefiles.h"

#include <cstdint>

namespace datagen {

// 0xAARRGGBB from 0xRRGGBB, each channel times factor (clamped), alpha 255.
uint32_t Scaled(uint32_t rgb, float factor);

// Deterministic value in [0, 1) for a cell (x, y) and a seed.
float Grain(int x, int y, uint32_t seed);

void FillGrain(Picture& p, uint32_t rgb, float spread, uint32_t seed);
void FillDisc(Picture& p, float cx, float cy, float radius, uint32_t argb);
void FillTriangle(Picture& p, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t argb);
void FillStar(Picture& p, float cx, float cy, float outer, float inner, uint32_t argb);
// An outline one `width` pixels wide round the rectangle [x0, x1) x [y0, y1).
void FrameRect(Picture& p, int x0, int y0, int x1, int y1, int width, uint32_t argb);
// Every pixel's colour channels times factor (alpha kept).
void Darken(Picture& p, float factor);

}  // namespace datagen
