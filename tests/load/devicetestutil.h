// A window, the OpenGL device on the headless display and an engine core, set up as the
// textures' environment, for the texture and image device tests; with helpers to draw a
// textured quad, read pixels and save what the device shows as a PNG under the build folder.
#pragma once

#include "engine/core/ozmenginecore.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "platform/gfx/gldevice.h"
#include "platform/window/window.h"
#include "testsupport/headlessdevice.h"
#include "testsupport/pictureoutput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TextureDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        gfx::D3DPRESENT_PARAMETERS pp;
        ASSERT_TRUE(zmtest::OpenHeadlessDevice("texture test", kWidth, kHeight, window_, device_, &pp));
        ASSERT_EQ(device_->Clear(0, nullptr, gfx::D3DCLEAR_TARGET | gfx::D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), gfx::S_OK);
        saved_ = ozmGetTextureEnvironment();
        ozmGetTextureEnvironment().device = device_;
        ozmGetTextureEnvironment().displayFormat = pp.BackBufferFormat;
    }
    void TearDown() override
    {
        ozmGetTextureEnvironment() = saved_;
        delete device_;
        device_ = nullptr;
        window_.reset();
    }

    // BGRA bytes of the whole back buffer, top row first.
    std::vector<uint8_t> ReadAll()
    {
        std::vector<uint8_t> px(static_cast<size_t>(kWidth) * kHeight * 4);
        gfx::RECT r{0, 0, kWidth, kHeight};
        EXPECT_EQ(device_->ReadPixels(r, px.data(), kWidth * 4), gfx::S_OK);
        return px;
    }
    uint32_t Pixel(const std::vector<uint8_t>& px, int x, int y)
    {
        const uint8_t* p = &px[(static_cast<size_t>(y) * kWidth + x) * 4];
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    }
    void SavePng(const std::string& name)
    {
        const std::vector<uint8_t> px = ReadAll();
        zmtest::WritePng(zmtest::OutputPath(name), px.data(), kWidth, kHeight, 4);
    }

    // A quad of screen pixels showing the texture with uv 0..1 (v = 0 at the top).
    void DrawTexturedQuad(gfx::BaseTexture* texture, float x0, float y0, float x1, float y1)
    {
        struct Vertex {
            float x, y, z, rhw;
            uint32_t colour;
            float u, v;
        };
        const Vertex v[4] = {{x0, y0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                             {x1, y0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                             {x0, y1, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                             {x1, y1, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        ASSERT_EQ(device_->SetTexture(0, texture), gfx::S_OK);
        device_->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_SELECTARG1);
        device_->SetTextureStageState(0, gfx::D3DTSS_COLORARG1, gfx::D3DTA_TEXTURE);
        device_->SetSamplerState(0, gfx::D3DSAMP_MINFILTER, gfx::D3DTEXF_POINT);
        device_->SetSamplerState(0, gfx::D3DSAMP_MAGFILTER, gfx::D3DTEXF_POINT);
        device_->SetSamplerState(0, gfx::D3DSAMP_MIPFILTER, gfx::D3DTEXF_NONE);
        device_->SetRenderState(gfx::D3DRS_ZENABLE, 0);
        device_->SetRenderState(gfx::D3DRS_LIGHTING, 0);
        ASSERT_EQ(device_->SetFVF(gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE | gfx::D3DFVF_TEX1), gfx::S_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(gfx::D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex)), gfx::S_OK);
        device_->SetTexture(0, nullptr);
    }

    ozmEngineCore engine_;
    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr;
    ozmTextureEnvironment saved_;
};
