/*
 * Open makes a window on the offscreen display and an OpenGL device with a back buffer of the
 * asked size; Close deletes the device before dropping the window, and Open calls Close first. The
 * read-back helpers copy BGRA bytes from the current target, and the frame readers index such a
 * read-back with the width given to Open. The draw helpers set fixed-function state and draw
 * pre-transformed quads.
 */
#include "testsupport/headlessdevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/gldevice.h"
#include "testsupport/pictureoutput.h"

using namespace gfx;

namespace zmtest {

::testing::AssertionResult Near(const Bgra& got, const Bgra& want, int tolerance)
{
    // Alpha counts as near when it is not wanted; a pixel of red 10, green 20, blue 30 passes
    // against Rgb(12, 20, 29) at tolerance 2.
    const bool alphaNear = want.a == kAnyAlpha || std::abs(got.a - want.a) <= tolerance;
    if (std::abs(got.b - want.b) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.r - want.r) <= tolerance && alphaNear)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // Prints red first, though Bgra stores blue first.
    failure << "got RGBA (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want ("
            << want.r << ", " << want.g << ", " << want.b;
    if (want.a != kAnyAlpha)
        failure << ", " << want.a;
    return failure << ") within " << tolerance;
}

D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf)
{
    // ys is the cotangent of half the vertical field of view, and m[2][3] = 1 moves view z into w.
    // With zn 1 and zf 101, m[2][2] is 1.01 and m[3][2] is -1.01, so z 1 maps to depth 0 and z 101
    // to 101 / 101 = 1.
    const float ys = 1.0f / std::tan(fovY / 2);
    D3DMATRIX m;
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

HeadlessDevice::~HeadlessDevice()
{
    Close();
}

::testing::AssertionResult HeadlessDevice::Open(int width, int height, const char* title)
{
    // Closing first means a second Open replaces the earlier device and window.
    Close();
    width_ = width;
    height_ = height;
    window_ = platform::Window::Create(title, width, height);
    if (!window_)
        return ::testing::AssertionFailure() << "the offscreen display must be available";
    presentation_ = D3DPRESENT_PARAMETERS{};
    presentation_.BackBufferWidth = static_cast<uint32_t>(width);
    presentation_.BackBufferHeight = static_cast<uint32_t>(height);
    const Result result = CreateGLDevice(window_->Handle(), presentation_, &device_);
    // A failing result and a null device both count as failure.
    if (result != S_OK || !device_)
        return ::testing::AssertionFailure()
               << "no OpenGL device on the headless display (result " << result << ")";
    return ::testing::AssertionSuccess();
}

void HeadlessDevice::Close()
{
    // The device is made on the window's handle, so it goes first.
    delete device_;
    device_ = nullptr;
    window_.reset();
}

void HeadlessDevice::Clear(uint32_t argb)
{
    // ASSERT_EQ returns from Clear only, so the calling test goes on after a failed clear.
    ASSERT_EQ(
        device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, argb, 1.0f, 0),
        S_OK);
}

std::vector<uint8_t> HeadlessDevice::ReadAll()
{
    // Sizes come from the device target, so ReadAll follows the target rather than the size given
    // to Open.
    const int w = static_cast<int>(device_->TargetWidth()), h = static_cast<int>(device_->TargetHeight());
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    RECT r{0, 0, w, h};
    EXPECT_EQ(device_->ReadPixels(r, px.data(), w * 4), S_OK);
    return px;
}

Bgra HeadlessDevice::Pixel(int x, int y)
{
    uint8_t p[4] = {};
    RECT r{x, y, x + 1, y + 1};
    EXPECT_EQ(device_->ReadPixels(r, p, 4), S_OK) << "pixel " << x << ", " << y;
    return Bgra{p[0], p[1], p[2], p[3]};
}

uint32_t HeadlessDevice::RgbAt(const std::vector<uint8_t>& frame, int x, int y) const
{
    // Reads the frame with the width given to Open; bytes 0x10, 0x20, 0x30 (blue, green, red) give
    // 0x302010.
    const uint8_t* p = &frame[(static_cast<size_t>(y) * width_ + x) * 4];
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
}

int HeadlessDevice::Brightness(const std::vector<uint8_t>& frame, int x, int y) const
{
    const uint8_t* p = frame.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return std::max({p[0], p[1], p[2]});
}

int HeadlessDevice::CountLit(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1,
                             int threshold) const
{
    int n = 0;
    // Clipped to the frame, with x1 and y1 excluded; x0 -5 and x1 10 cover columns 0 to 9. Only
    // pixels strictly above threshold count.
    for (int y = std::max(0, y0); y < std::min(y1, height_); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, width_); ++x)
            n += Brightness(frame, x, y) > threshold;
    return n;
}

void HeadlessDevice::SavePng(const std::string& name, const std::string& folder)
{
    const std::vector<uint8_t> px = ReadAll();
    EXPECT_TRUE(WritePng(OutputPath(name + ".png", folder), px.data(),
                         static_cast<int>(device_->TargetWidth()),
                         static_cast<int>(device_->TargetHeight())));
}

void HeadlessDevice::UseVertexColour()
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), S_OK);
}

void HeadlessDevice::DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z)
{
    // Clockwise on screen (y down): top-left, top-right, bottom-left, bottom-right as a strip.
    const ScreenVertex v[4] = {
        {x0, y0, z, 1, colour, 0, 0},
        {x1, y0, z, 1, colour, 1, 0},
        {x0, y1, z, 1, colour, 0, 1},
        {x1, y1, z, 1, colour, 1, 1},
    };
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
}

void HeadlessDevice::DrawTexturedQuad(BaseTexture* texture, float x0, float y0, float x1, float y1)
{
    ASSERT_EQ(device_->SetTexture(0, texture), S_OK);
    // These calls are unchecked, and depth test off, lighting off and point sampling stay set
    // after return; only the texture is unbound.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, 0);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    DrawScreenQuad(x0, y0, x1, y1, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
}

Texture* HeadlessDevice::MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                                     D3DFORMAT format)
{
    Texture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0,
                                     format, D3DPOOL_MANAGED, &t),
              S_OK);
    // A failed creation is already reported by EXPECT_EQ and gives null.
    if (t == nullptr)
        return nullptr;
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
    // Each row copies width * 4 bytes into rows lr.Pitch apart, since the pitch may be wider than
    // a row; argb must hold width * height values.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                    &argb[static_cast<size_t>(y) * width], static_cast<size_t>(width) * 4);
    EXPECT_EQ(t->UnlockRect(0), S_OK);
    return t;
}

void HeadlessDeviceTest::SetUp()
{
    // A fatal failure here keeps the test body from running.
    ASSERT_TRUE(Open(kWidth, kHeight, "device test"));
    Clear(0xFF000000);
}

void HeadlessDeviceTest::TearDown()
{
    Close();
}

} // namespace zmtest
