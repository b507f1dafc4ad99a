// What every pixel test starts from: a window on the headless display and an OpenGL device
// drawing into it, with read-back, simple drawing and PNG output under the build folder
// (test-output/) so a person can look at what a test saw.
//
// HeadlessDevice owns the window and the device; the device goes before the window. Tests use
// it as a member (any size) or through HeadlessDeviceTest, a fixture of 64 x 48 pixels cleared
// to opaque black. Engine-level tests bind the device to the engine with
// testsupport/enginedevice.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfxdevice.h"
#include "platform/window/window.h"

namespace zmtest {

// One pixel in the device's byte order. A wanted alpha of kAnyAlpha is not compared.
struct Bgra {
    int b = 0, g = 0, r = 0, a = 0;
};
constexpr int kAnyAlpha = -1;

// The pixel a test expects, written as red, green, blue (alpha not compared unless given).
constexpr Bgra Rgb(int r, int g, int b, int a = kAnyAlpha)
{
    return Bgra{b, g, r, a};
}

// Whether every compared channel is within tolerance.
::testing::AssertionResult Near(const Bgra& got, const Bgra& want, int tolerance = 2);

// The vertex of the pre-transformed, coloured, textured quads the tests draw.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
constexpr gfx::DWORD kScreenFVF = gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr gfx::DWORD kLitFVF = gfx::D3DFVF_XYZ | gfx::D3DFVF_NORMAL | gfx::D3DFVF_TEX1;

gfx::D3DMATRIX PerspectiveFovLH(float fovY, float aspect, float zn, float zf);

class HeadlessDevice {
public:
    HeadlessDevice() = default;
    HeadlessDevice(const HeadlessDevice&) = delete;
    HeadlessDevice& operator=(const HeadlessDevice&) = delete;
    virtual ~HeadlessDevice();

    // Opens the window (width x height, named title) and the device on it.
    ::testing::AssertionResult Open(int width, int height, const char* title = "headless test");
    // Deletes the device (the window stays) and the window.
    void Close();

    gfx::Device* device() const { return device_; }
    // The presentation parameters the device was made with.
    const gfx::D3DPRESENT_PARAMETERS& presentation() const { return presentation_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Clears target, depth (to 1) and stencil.
    void Clear(uint32_t argb);
    // The current target, BGRA bytes, top row first.
    std::vector<uint8_t> ReadAll();
    Bgra Pixel(int x, int y);
    // Readings of a back-buffer read-back: the pixel as 0xRRGGBB, and the largest of R, G, B.
    uint32_t RgbAt(const std::vector<uint8_t>& frame, int x, int y) const;
    int Brightness(const std::vector<uint8_t>& frame, int x, int y) const;
    // Number of pixels in the rectangle whose brightness is above threshold.
    int CountLit(const std::vector<uint8_t>& frame, int x0, int y0, int x1, int y1, int threshold = 64) const;
    // Writes the current target to test-output[/folder]/name.png, small frames enlarged.
    void SavePng(const std::string& name, const std::string& folder = "");

    // Unlit drawing, stage 0 showing the vertex colour.
    void UseVertexColour();
    // A quad of screen pixels from (x0, y0) to (x1, y1) with one colour and uv 0..1.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f);
    // The same quad in white showing the texture, point-sampled, unlit, without depth.
    void DrawTexturedQuad(gfx::BaseTexture* texture, float x0, float y0, float x1, float y1);
    // A texture of the given size filled by rows of A8R8G8B8 pixels (top row first).
    gfx::Texture* MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                              gfx::D3DFORMAT format = gfx::D3DFMT_A8R8G8B8);

protected:
    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr; // owned; a test may delete it early and set it null

private:
    gfx::D3DPRESENT_PARAMETERS presentation_;
    int width_ = 0;
    int height_ = 0;
};

// A 64 x 48 device cleared to opaque black for each test.
class HeadlessDeviceTest : public ::testing::Test, public HeadlessDevice {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;
};

} // namespace zmtest
