/*
 * Paints textures on a Canvas using 0xAARRGGBB values, converting to and from the canvas colour
 * type with FromArgb and ToArgb. The shape fills test the centre of every pixel of the picture,
 * with no antialiasing. The grain is a pure hash of position and seed, so the same seed paints the
 * same picture on every run.
 */
#include "tools/datagen/scene3d/scenepaint.h"

#include <cmath>

namespace datagen {

// Sets alpha to FF before calling the Canvas-colour overload, so the result is opaque whatever the
// top byte of rgb holds.
uint32_t Scaled(uint32_t rgb, float factor)
{
    return ToArgb(Scaled(FromArgb(rgb | 0xFF000000u), factor));
}

// Mixes x, y and seed with odd multipliers and xor-shifts, in unsigned arithmetic that wraps. It
// keeps the low 24 bits and divides by 2^24, so the result is at most 1 - 2^-24.
float Grain(int x, int y, uint32_t seed)
{
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

void FillRect(Canvas& p, int x0, int y0, int x1, int y1, uint32_t argb)
{
    p.FillBox({x0, y0, x1 - x0, y1 - y0}, FromArgb(argb));
}

void FrameRect(Canvas& p, int x0, int y0, int x1, int y1, int width, uint32_t argb)
{
    p.Frame({x0, y0, x1 - x0, y1 - y0}, FromArgb(argb), width);
}

// Overwrites every pixel as opaque. Each pixel's brightness factor lies in [1 - spread/2, 1 +
// spread/2); for example, spread 0.2 gives 0.9 to 1.1.
void FillGrain(Canvas& p, uint32_t rgb, float spread, uint32_t seed)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x)
            p.PutArgb(x, y, Scaled(rgb, 1.0f + spread * (Grain(x, y, seed) - 0.5f)));
}

void FillHardDisc(Canvas& p, float cx, float cy, float radius, uint32_t argb)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy <= radius * radius)
                p.PutArgb(x, y, argb);
        }
}

void FillHardTriangle(Canvas& p, float x0, float y0, float x1, float y1, float x2, float y2, uint32_t argb)
{
    // The signed area tells which side of edge a-b the point lies on. Points on an edge give 0.
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float a = edge(x0, y0, x1, y1, px, py), b = edge(x1, y1, x2, y2, px, py),
                        c = edge(x2, y2, x0, y0, px, py);
            // Accepting all three signs alike in either direction makes both windings work; pixels
            // whose centre lies on an edge are filled too.
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0))
                p.PutArgb(x, y, argb);
        }
}

void FillHardStar(Canvas& p, float cx, float cy, float outer, float inner, uint32_t argb)
{
    constexpr float kPi = 3.14159265358979f;
    for (int i = 0; i < 5; ++i) {
        // The points are 72 degrees apart, the first at -90 degrees, which is straight up because
        // y grows downward. The inner corners sit 36 degrees either side of each point.
        const float a = -kPi / 2 + i * 2 * kPi / 5;
        const float l = a - kPi / 5, r = a + kPi / 5;
        FillHardTriangle(p, cx + outer * std::cos(a), cy + outer * std::sin(a), cx + inner * std::cos(l),
                         cy + inner * std::sin(l), cx + inner * std::cos(r), cy + inner * std::sin(r), argb);
        // Each point's tip triangle plus this wedge from the centre make ten triangles that fill
        // the whole star.
        FillHardTriangle(p, cx, cy, cx + inner * std::cos(l), cy + inner * std::sin(l),
                         cx + inner * std::cos(r), cy + inner * std::sin(r), argb);
    }
}

void Darken(Canvas& p, float factor)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const uint32_t px = p.Argb(x, y);
            // Scaled forces alpha to FF, so its colour bits are masked back in under the pixel's
            // original alpha.
            p.PutArgb(x, y, (px & 0xFF000000u) | (Scaled(px & 0xFFFFFF, factor) & 0xFFFFFF));
        }
}

} // namespace datagen
