// Float colour: red, green, blue and alpha, each from 0 to 1.
#pragma once

#include <cstdint>

struct ozmColor {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    ozmColor() = default;
    ozmColor(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}

    // Reads a packed 0xAARRGGBB value.
    ozmColor& FromARGB(uint32_t packed);

    // alpha << 24 | red << 16 | green << 8 | blue, each channel trunc(value x 255) after
    // clamping to [0, 1], so an out-of-range channel cannot spill into its neighbour.
    uint32_t ToARGB() const;
    // (alpha byte >> 7) << 15 | (red byte >> 3) << 10 | (green byte >> 3) << 5 | (blue byte >> 3).
    uint16_t ToARGB1555() const;

    bool operator==(const ozmColor&) const = default;
};
