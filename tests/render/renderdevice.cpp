/*
 * Implements the headless render fixture. SetUp opens a window and OpenGL device, makes it the
 * engine's device, turns lighting off and clears to opaque black. TearDown undoes this in reverse.
 * Pixel and SavePng read the target back.
 */
#include "renderdevice.h"

#include "engine/render/draw/ozmlowlevel.h"
#include "platform/gfx/gldevice.h"
#include "testsupport/headlessdevice.h"
#include "testsupport/pictureoutput.h"

#include <cstdlib>

using namespace gfx;

namespace zmtest {

::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance)
{
    // Alpha is not compared.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got RGB (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ") within " << tolerance;
}

void RenderDeviceTest::SetUp()
{
    ASSERT_TRUE(OpenHeadlessDevice("render test", kWidth, kHeight, window_, device_));
    ozmSetDevice(device_);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    Clear(0xFF000000);
}

void RenderDeviceTest::TearDown()
{
    // The engine lets go of the device before the device is deleted.
    ozmSetDevice(nullptr);
    delete device_;
    device_ = nullptr;
    window_.reset();
}

void RenderDeviceTest::Clear(uint32_t argb)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, argb, 1.0f, 0), S_OK);
}

Rgba RenderDeviceTest::Pixel(int x, int y)
{
    uint8_t p[4] = {};
    RECT r{x, y, x + 1, y + 1};
    EXPECT_EQ(device_->ReadPixels(r, p, 4), S_OK);
    // Read-back bytes arrive as B, G, R, A and are reordered into Rgba.
    return Rgba{p[2], p[1], p[0], p[3]};
}

void RenderDeviceTest::SavePng(const std::string& name)
{
    const int w = static_cast<int>(device_->TargetWidth()), h = static_cast<int>(device_->TargetHeight());
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    RECT r{0, 0, w, h};
    ASSERT_EQ(device_->ReadPixels(r, bgra.data(), w * 4), S_OK);
    // Enlarged four times so single pixels can be seen.
    EXPECT_TRUE(WritePng(OutputPath(name + ".png", "render"), bgra.data(), w, h, 4));
}

} // namespace zmtest
