// A device reset to another back-buffer size draws over the whole new back buffer: the window
// follows the size, and every corner of the picture is drawn, whatever the window system's
// drawable did when the window was resized.
#include "testsupport/headlessdevice.h"

using namespace gfx;
using namespace zmtest;

namespace {

using ResizeTest = HeadlessDeviceTest;

TEST_F(ResizeTest, AfterASizeChangeEveryCornerOfTheBackBufferIsDrawn)
{
    const struct {
        int width, height;
    } sizes[] = {{160, 120}, {240, 90}, {40, 30}, {64, 48}};
    const Bgra green{0, 255, 0, 255}, yellow{0, 255, 255, 255};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        D3DPRESENT_PARAMETERS params = device_->GetPresentParameters();
        params.BackBufferWidth = static_cast<uint32_t>(size.width);
        params.BackBufferHeight = static_cast<uint32_t>(size.height);
        params.Windowed = true;
        ASSERT_EQ(device_->Reset(params), S_OK);
        ASSERT_EQ(device_->TargetWidth(), static_cast<uint32_t>(size.width));
        ASSERT_EQ(device_->TargetHeight(), static_cast<uint32_t>(size.height));
        int cw = 0, ch = 0;
        window_->GetClientSize(cw, ch);
        EXPECT_EQ(cw, size.width);
        EXPECT_EQ(ch, size.height);

        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0), S_OK);
        UseVertexColour();
        const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
        DrawScreenQuad(0, 0, w, h, 0xFF00FF00);
        // A mark in the bottom-right corner: the picture is neither cut nor moved.
        DrawScreenQuad(w - 8, h - 8, w, h, 0xFFFFFF00, 0.25f);
        EXPECT_TRUE(Near(Pixel(0, 0), green));
        EXPECT_TRUE(Near(Pixel(size.width - 1, 0), green));
        EXPECT_TRUE(Near(Pixel(0, size.height - 1), green));
        EXPECT_TRUE(Near(Pixel(size.width - 9, size.height - 9), green));
        EXPECT_TRUE(Near(Pixel(size.width - 1, size.height - 1), yellow));
        EXPECT_TRUE(Near(Pixel(size.width - 8, size.height - 8), yellow));
        SavePng("resized_" + std::to_string(size.width) + "x" + std::to_string(size.height));
        ASSERT_EQ(device_->Present(), S_OK);
    }
}

} // namespace
