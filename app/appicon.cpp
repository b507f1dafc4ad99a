/*
 * Builds the program's icon on the first call and returns a pointer to it; the pixels live in a
 * function-local static, so the pointer stays valid for the rest of the program.
 */
#include "app/appicon.h"

#include <array>

const uint32_t* AppIconPixels()
{
    // A round green shell with a darker rim and a lighter plate pattern.
    static const std::array<uint32_t, kAppIconSize* kAppIconSize> pixels = [] {
        std::array<uint32_t, kAppIconSize * kAppIconSize> p{};
        // For a size of 32 the centre is 15.5, so the pattern is symmetric around the middle of
        // the grid.
        const float c = (kAppIconSize - 1) / 2.0f;
        for (int y = 0; y < kAppIconSize; ++y)
            for (int x = 0; x < kAppIconSize; ++x) {
                const float dx = x - c, dy = y - c;
                const float d2 = dx * dx + dy * dy;
                uint32_t colour = 0;
                // Distances are compared squared. Pixel (0, 15) gives 240.25 + 0.25 = 240.5, which
                // is past 15.5² = 240.25, so it stays transparent. Pixel (1, 15) gives 210.5,
                // which lands on the rim.
                if (d2 <= 15.5f * 15.5f)
                    colour = 0xFF1E5A2Au;
                if (d2 <= 13.0f * 13.0f)
                    colour = ((x / 6 + y / 6) % 2) ? 0xFF3FA052u : 0xFF57C46Au;
                p[y * kAppIconSize + x] = colour;
            }
        return p;
    }();
    return pixels.data();
}
