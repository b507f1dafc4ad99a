/*
 * Opens a headless device of a given size, makes it the texture environment's device while open,
 * and clears, reads back and measures its pixels. Open must succeed before any other call uses
 * device_. The destructor clears the texture environment's device only if it is still this one,
 * then deletes the device.
 */
#include "guidevice.h"

#include <algorithm>
#include <cstring>

#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gldevice.h"
#include "platform/devicefixture.h"

using namespace gfx;

namespace zmtest {

bool GuiDevice::Open(int width, int height)
{
    width_ = width;
    height_ = height;
    const bool opened = OpenHeadlessDevice("gui test", width, height, window_, device_);
    EXPECT_TRUE(opened);
    if (!opened)
        return false;
    ozmGetTextureEnvironment().device = device_;
    return true;
}

GuiDevice::~GuiDevice()
{
    if (ozmGetTextureEnvironment().device == device_)
        ozmGetTextureEnvironment().device = nullptr;
    delete device_;
}

void GuiDevice::Clear(uint32_t argb)
{
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, argb, 1.0f, 0), S_OK);
}

std::vector<uint8_t> GuiDevice::Read()
{
    std::vector<uint8_t> px(static_cast<size_t>(width_) * height_ * 4);
    RECT r{0, 0, width_, height_};
    // The row pitch of width_*4 bytes matches the vector's size, so each pixel takes four bytes.
    EXPECT_EQ(device_->ReadPixels(r, px.data(), width_ * 4), S_OK);
    return px;
}

void GuiDevice::Save(const std::string& name)
{
    const std::vector<uint8_t> px = Read();
    EXPECT_TRUE(WritePng(OutputPath(name), px.data(), width_, height_));
}

int GuiDevice::Brightness(const std::vector<uint8_t>& bgra, int x, int y) const
{
    // Nothing checks bounds, so x and y must lie inside the read-back; at width 640, pixel (2,1)
    // starts at byte (1*640+2)*4 = 2568, and the fourth byte (alpha) is ignored.
    const uint8_t* p = bgra.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return std::max({p[0], p[1], p[2]});
}

int GuiDevice::CountLit(const std::vector<uint8_t>& bgra, int x0, int y0, int x1, int y1, int threshold) const
{
    int n = 0;
    // The rectangle is half-open, x0..x1-1 by y0..y1-1, and clipped to the surface, so a rectangle
    // partly off the surface counts only its visible part.
    for (int y = std::max(0, y0); y < std::min(y1, height_); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, width_); ++x)
            n += Brightness(bgra, x, y) > threshold;
    return n;
}

}  // namespace zmtest
