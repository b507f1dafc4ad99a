// The screen overlays any code can queue into the render queue: 2D lines, 3D lines and texts.
// The queue draws them last in each flush and then empties the lists.
#pragma once

#include <cstdint>
#include <cstring>

struct ozmLine2D {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

struct ozmLine3D {
    float from[3] = {};
    float to[3] = {};
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

struct ozmText2D {
    static constexpr int kMaxText = 128;
    ozmText2D() = default;
    ozmText2D(int32_t px, int32_t py, const char* s, float cr, float cg, float cb, float ca, int32_t sz,
              int32_t lh, int32_t fl)
        : x(px), y(py), r(cr), g(cg), b(cb), a(ca), size(sz), lineHeight(lh), flags(fl)
    {
        if (s)
            std::strncpy(text, s, kMaxText);
        text[kMaxText] = '\0';
    }
    int32_t x = 0, y = 0;
    char text[132] = {};
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    int32_t size = 0;
    int32_t lineHeight = 0;
    int32_t flags = 0; // bit 1: slanted
};
