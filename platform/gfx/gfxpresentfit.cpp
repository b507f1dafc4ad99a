#include "platform/gfx/gfxpresentfit.h"

#include <cstdint>

namespace gfx {
namespace {

// Rounded to the nearest whole number; both positive.
int RoundedQuotient(int64_t numerator, int64_t denominator)
{
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

// Rounded towards minus infinity, so that a bar's pixels land outside the back buffer.
int FloorQuotient(int64_t numerator, int64_t denominator)
{
    const int64_t q = numerator / denominator;
    return static_cast<int>(q * denominator > numerator ? q - 1 : q);
}

// The back-buffer coordinate of an area pixel's centre along one side.
int BackCoordinate(int areaPixel, int shownStart, int shownSize, int backSize)
{
    return FloorQuotient((2 * static_cast<int64_t>(areaPixel - shownStart) + 1) * backSize,
                         2 * static_cast<int64_t>(shownSize));
}

} // namespace

ShownRect FitBackBuffer(int backWidth, int backHeight, int areaWidth, int areaHeight)
{
    if (backWidth <= 0 || backHeight <= 0 || areaWidth <= 0 || areaHeight <= 0)
        return ShownRect{0, 0, backWidth, backHeight};
    ShownRect shown;
    if (static_cast<int64_t>(areaWidth) * backHeight <= static_cast<int64_t>(areaHeight) * backWidth) {
        // The width sets the scale: bars above and below.
        shown.width = areaWidth;
        shown.height = RoundedQuotient(static_cast<int64_t>(backHeight) * areaWidth, backWidth);
    } else {
        shown.height = areaHeight;
        shown.width = RoundedQuotient(static_cast<int64_t>(backWidth) * areaHeight, backHeight);
    }
    shown.x = (areaWidth - shown.width) / 2;
    shown.y = (areaHeight - shown.height) / 2;
    return shown;
}

void ShownToBackBuffer(const ShownRect& shown, int backWidth, int backHeight, int x, int y, int& backX,
                       int& backY)
{
    if (shown.width <= 0 || shown.height <= 0) {
        backX = x;
        backY = y;
        return;
    }
    backX = BackCoordinate(x, shown.x, shown.width, backWidth);
    backY = BackCoordinate(y, shown.y, shown.height, backHeight);
}

} // namespace gfx
