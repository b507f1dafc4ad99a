// The image operations that go through the graphics device's render target.
#include "engine/render/texture/ozmimage.h"

#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gfxdevice.h"

#include <vector>

// Converts level 0 to A8R8G8B8 in a temporary buffer, then hands those rows to the device at (x,
// y). An empty image returns true even without a device.
bool ozmImage::DrawToSurface(gfx::Device* device, int32_t x, int32_t y) const
{
    if (levelCount <= 0 || width[0] == 0 || height[0] == 0)
        return true;
    if (!device)
        return false;
    const int32_t w = width[0];
    const int32_t h = height[0];
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    // Checked against the target's size here; the device then gets plain BGRA rows.
    if (!WritePixels(bgra.data(), w * 4, w, h, 32, ozmDescribeFormat(gfx::D3DFMT_A8R8G8B8), 0, 0))
        return false;
    // The target bounds are tested in 64 bits, so a 64-wide image at x = 600 needs a target at
    // least 664 wide.
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + w > device->TargetWidth() ||
        static_cast<int64_t>(y) + h > device->TargetHeight())
        return false;
    return device->WritePixels(x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h), bgra.data(),
                               w * 4) == gfx::S_OK;
}

bool ozmImage::ReadSurface(gfx::Device* device, const ozmRegion* region)
{
    if (!device)
        return false;
    ozmRegion r;
    if (region) {
        r = *region;
    } else {
        r.right = static_cast<int32_t>(device->TargetWidth()) - 1;
        r.bottom = static_cast<int32_t>(device->TargetHeight()) - 1;
    }
    // Region edges are inclusive, so the width is right - left + 1. Both sizes are cut to
    // multiples of 4 by pulling right and bottom in: left 0 and right 9 give width 10, which
    // becomes 8 with right 7.
    int32_t w = r.right - r.left + 1;
    int32_t h = r.bottom - r.top + 1;
    r.right -= w % 4;
    r.bottom -= h % 4;
    w -= w % 4;
    h -= h % 4;
    if (w <= 0 || h <= 0 || r.left < 0 || r.top < 0 ||
        static_cast<int64_t>(r.left) + w > device->TargetWidth() ||
        static_cast<int64_t>(r.top) + h > device->TargetHeight())
        return false;
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    gfx::RECT rect;
    rect.left = r.left;
    rect.top = r.top;
    // The device rectangle's right and bottom edges are exclusive.
    rect.right = r.left + w;
    rect.bottom = r.top + h;
    if (device->ReadPixels(rect, bgra.data(), w * 4) != gfx::S_OK)
        return false;
    // An existing image keeps its size, and the capture is scaled into it.
    if (!pixels && !Create(w, h, 32, 1.0f, false))
        return false;
    return ReadPixels(bgra.data(), w * 4, w, h, 32,
                      ozmDescribeFormat(ozmGetTextureEnvironment().displayFormat));
}
