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
};
