/*
 * Runs the pixel-test fixture. SetUp opens a headless kWidth-by-kHeight device and clears its
 * colour, depth and stencil. TearDown deletes the device before releasing its window. Tests can
 * draw with DrawScreenQuad after UseVertexColour and upload textures with MakeTexture. Pixel,
 * ReadAll and SavePng read results back through ReadPixels as B, G, R, A bytes, and Near compares
 * two such pixels.
 */
#include "devicefixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/gldevice.h"

using namespace gfx;

namespace zmtest {

::testing::AssertionResult Near(const Bgra& got, const Bgra& want, int tolerance) {
    // With the default tolerance of 2, 253 against 255 passes and 252 fails, and one channel out
    // of range fails the whole pixel.
    if (std::abs(got.b - want.b) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.r - want.r) <= tolerance && std::abs(got.a - want.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got BGRA (" << got.b << ", " << got.g << ", " << got.r << ", " << got.a
                                         << "), want (" << want.b << ", " << want.g << ", " << want.r << ", " << want.a
                                         << ") within " << tolerance;
}

D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    // ys is the cotangent of half the field of view, so fovY of pi/2 gives 1.
    const float ys = 1.0f / std::tan(fovY / 2);
    D3DMATRIX m;
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1;
    // Depth maps zn to 0 and zf to 1: with zn 1 and zf 10, view z 1 gives (10/9 - 10/9)/1 = 0, and
    // z 10 gives (100/9 - 10/9)/10 = 1.
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

void DeviceTest::SetUp() {
    ASSERT_TRUE(OpenHeadlessDevice("device test", kWidth, kHeight, window_, device_));
    // The colour is opaque black in ARGB, the depth clears to 1 and the stencil clears to 0.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0), S_OK);
}

void DeviceTest::TearDown() {
    delete device_;
    device_ = nullptr;
    window_.reset();
}

std::vector<uint8_t> DeviceTest::ReadAll() {
    // Four bytes per pixel: 64 by 48 gives 12288 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(device_->TargetWidth()) * device_->TargetHeight() * 4);
    RECT r{0, 0, static_cast<int32_t>(device_->TargetWidth()), static_cast<int32_t>(device_->TargetHeight())};
    // A pitch of width times 4 packs the rows with no padding.
    EXPECT_EQ(device_->ReadPixels(r, px.data(), static_cast<int32_t>(device_->TargetWidth() * 4)), S_OK);
    return px;
}

Bgra DeviceTest::Pixel(int x, int y) {
    uint8_t p[4] = {};
    RECT r{x, y, x + 1, y + 1};
    EXPECT_EQ(device_->ReadPixels(r, p, 4), S_OK) << "pixel " << x << ", " << y;
    // The bytes come in blue, green, red, alpha order.
    return Bgra{p[0], p[1], p[2], p[3]};
}

void DeviceTest::UseVertexColour() {
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, 0), S_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), S_OK);
    // Stage 0 passes the diffuse vertex colour straight through, so any bound texture is ignored.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), S_OK);
}

void DeviceTest::SavePng(const std::string& name) {
    std::vector<uint8_t> px = ReadAll();
    EXPECT_TRUE(WritePng(OutputPath(name + ".png"), px.data(), static_cast<int>(device_->TargetWidth()),
                         static_cast<int>(device_->TargetHeight())));
}

void DeviceTest::DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z) {
    // Clockwise on screen (y down): top-left, top-right, bottom-left, bottom-right as a strip.
    const ScreenVertex v[4] = {
        {x0, y0, z, 1, colour, 0, 0},
        {x1, y0, z, 1, colour, 1, 0},
        {x0, y1, z, 1, colour, 0, 1},
        {x1, y1, z, 1, colour, 1, 1},
    };
    ASSERT_EQ(device_->SetFVF(kScreenFVF), S_OK);
    // A strip of four vertices makes two triangles. The rhw of 1 leaves the positions in screen
    // pixels.
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), S_OK);
}

Texture* DeviceTest::MakeTexture(int width, int height, const std::vector<uint32_t>& argb, D3DFORMAT format) {
    Texture* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, 0, format,
                                     D3DPOOL_MANAGED, &t), S_OK);
    // After a failed create, the EXPECT has already recorded the error and there is nothing to
    // fill.
    if (t == nullptr) return nullptr;
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), S_OK);
    for (int y = 0; y < height; ++y) {
        // Rows are copied at the locked pitch, which can be wider than width times 4; argb must
        // hold width times height values.
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, &argb[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
    }
    EXPECT_EQ(t->UnlockRect(0), S_OK);
    return t;
}

}  // namespace zmtest
