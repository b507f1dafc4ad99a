// A window and an OpenGL device on the headless display for pixel tests, with helpers to draw
// simple geometry, read pixels and save the back buffer as a PNG under the build folder
// (test-output/) so a person can look at what the tests saw.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfxdevice.h"
#include "platform/window/window.h"
#include "testsupport/headlessdevice.h"
#include "testsupport/pictureoutput.h"

namespace zmtest {

struct Bgra {
    int b = 0, g = 0, r = 0, a = 0;
};

// Whether every channel is within tolerance.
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


class DeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    Bgra Pixel(int x, int y);
    std::vector<uint8_t> ReadAll();
    void SavePng(const std::string& name);
    // Unlit drawing, stage 0 showing the vertex colour.
    void UseVertexColour();

    // A quad of screen pixels from (x0, y0) to (x1, y1) with one colour and uv 0..1.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f);
    // A texture of the given size filled by rows of A8R8G8B8 pixels (top row first).
    gfx::Texture* MakeTexture(int width, int height, const std::vector<uint32_t>& argb,
                              gfx::D3DFORMAT format = gfx::D3DFMT_A8R8G8B8);

    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr;
};

}  // namespace zmtest
