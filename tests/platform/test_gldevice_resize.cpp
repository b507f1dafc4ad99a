// A device reset to another back-buffer size draws over the whole new back buffer: the window
// follows the size, and every corner of the picture is drawn, whatever the window system's
// drawable did when the window was resized. A window of another size than the back buffer (full
// screen on a display that kept its size, a window the window system resized) shows the back
// buffer scaled to fit, centred between black bars; so does a windowed back buffer asked to keep its
// size.
#include "testsupport/headlessdevice.h"
#include "testsupport/pictureoutput.h"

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

// Draws green with a red top-left quarter and presents; the window's picture is returned.
std::vector<uint8_t> PresentQuarters(HeadlessDeviceTest& t, gfx::Device* device, uint32_t& width,
                                     uint32_t& height)
{
    const auto w = static_cast<float>(device->TargetWidth()), h = static_cast<float>(device->TargetHeight());
    t.UseVertexColour();
    t.DrawScreenQuad(0, 0, w, h, 0xFF00FF00);
    t.DrawScreenQuad(0, 0, w / 2, h / 2, 0xFFFF0000, 0.25f);
    EXPECT_EQ(device->Present(), S_OK);
    std::vector<uint8_t> shown;
    EXPECT_EQ(device->ReadShownPixels(shown, width, height), S_OK);
    return shown;
}

Bgra ShownPixel(const std::vector<uint8_t>& shown, uint32_t width, int x, int y)
{
    const uint8_t* p = &shown[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4];
    return Bgra{p[0], p[1], p[2], p[3]};
}

TEST_F(ResizeTest, AFullScreenBackBufferKeepsItsSizeAndIsShownScaledBetweenBars)
{
    D3DPRESENT_PARAMETERS params = device_->GetPresentParameters();
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 32;
    params.Windowed = false;
    ASSERT_EQ(device_->Reset(params), S_OK);
    EXPECT_EQ(device_->TargetWidth(), 32u) << "the mode's size, not the window's";
    EXPECT_EQ(device_->TargetHeight(), 32u);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> shown = PresentQuarters(*this, device_, w, h);
    ASSERT_EQ(w, 64u);
    ASSERT_EQ(h, 48u);
    ASSERT_TRUE(WritePng(OutputPath("fullscreen_32x32_on_64x48.png", "device"), shown.data(), 64, 48));
    // 32 x 32 at one and a half times: 48 x 48 from x 8, bars 8 wide either side.
    const Bgra black{0, 0, 0, kAnyAlpha}, red = Rgb(255, 0, 0), green = Rgb(0, 255, 0);
    for (int y : {0, 47}) {
        EXPECT_TRUE(Near(ShownPixel(shown, w, 7, y), black)) << "left bar, row " << y;
        EXPECT_TRUE(Near(ShownPixel(shown, w, 56, y), black)) << "right bar, row " << y;
    }
    EXPECT_TRUE(Near(ShownPixel(shown, w, 8, 0), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 30, 21), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 34, 26), green));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 55, 47), green));
    EXPECT_TRUE(Near(Pixel(31, 31), green)) << "the back buffer keeps the frame over the present";
    EXPECT_TRUE(Near(Pixel(0, 0), red));
}

TEST_F(ResizeTest, AWindowResizedUnderTheDeviceShowsTheBackBufferScaledAndBackAsItIs)
{
    // The window system halves the window: the frame drawn before is still the back buffer.
    window_->SetClientSize(32, 24);
    uint32_t w = 0, h = 0;
    std::vector<uint8_t> shown = PresentQuarters(*this, device_, w, h);
    ASSERT_EQ(w, 32u);
    ASSERT_EQ(h, 24u);
    EXPECT_EQ(device_->TargetWidth(), static_cast<uint32_t>(kWidth));
    const Bgra red = Rgb(255, 0, 0), green = Rgb(0, 255, 0);
    EXPECT_TRUE(Near(ShownPixel(shown, w, 0, 0), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 14, 10), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 17, 13), green));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 31, 23), green));
    EXPECT_TRUE(Near(Pixel(kWidth - 1, kHeight - 1), green)) << "the whole back buffer is kept";
    EXPECT_TRUE(Near(Pixel(kWidth / 2 - 1, kHeight / 2 - 1), red));
    // The next frame too, drawn into the device's own back buffer.
    shown = PresentQuarters(*this, device_, w, h);
    EXPECT_TRUE(Near(ShownPixel(shown, w, 14, 10), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 17, 13), green));
    // Back to the back buffer's size: shown as it is.
    window_->SetClientSize(kWidth, kHeight);
    shown = PresentQuarters(*this, device_, w, h);
    ASSERT_EQ(w, static_cast<uint32_t>(kWidth));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 31, 23), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 32, 24), green));
    EXPECT_TRUE(Near(Pixel(31, 23), red)) << "the drawable is the back buffer again";
    shown = PresentQuarters(*this, device_, w, h);
    EXPECT_TRUE(Near(ShownPixel(shown, w, 31, 23), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 63, 47), green));
}

TEST_F(ResizeTest, AWindowedBackBufferAskedToKeepItsSizeIsShownScaledBetweenBars)
{
    D3DPRESENT_PARAMETERS params = device_->GetPresentParameters();
    params.BackBufferWidth = 48;
    params.BackBufferHeight = 24;
    params.Windowed = true;
    params.Flags |= D3DPRESENTFLAG_KEEPBACKBUFFERSIZE;
    ASSERT_EQ(device_->Reset(params), S_OK);
    int cw = 0, ch = 0;
    window_->GetClientSize(cw, ch);
    EXPECT_EQ(cw, kWidth) << "the window keeps its size";
    EXPECT_EQ(ch, kHeight);
    EXPECT_EQ(device_->TargetWidth(), 48u);
    EXPECT_EQ(device_->TargetHeight(), 24u);
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> shown = PresentQuarters(*this, device_, w, h);
    ASSERT_EQ(w, static_cast<uint32_t>(kWidth));
    ASSERT_EQ(h, static_cast<uint32_t>(kHeight));
    ASSERT_TRUE(WritePng(OutputPath("windowed_48x24_on_64x48.png", "device"), shown.data(), kWidth, kHeight));
    // 48 x 24 at four thirds: 64 x 32 from row 8, bars 8 rows high above and below.
    const Bgra black{0, 0, 0, kAnyAlpha}, red = Rgb(255, 0, 0), green = Rgb(0, 255, 0);
    for (int x : {0, 63}) {
        EXPECT_TRUE(Near(ShownPixel(shown, w, x, 7), black)) << "top bar, column " << x;
        EXPECT_TRUE(Near(ShownPixel(shown, w, x, 40), black)) << "bottom bar, column " << x;
    }
    EXPECT_TRUE(Near(ShownPixel(shown, w, 0, 8), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 30, 22), red));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 34, 26), green));
    EXPECT_TRUE(Near(ShownPixel(shown, w, 63, 39), green));
}

} // namespace
