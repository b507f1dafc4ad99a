// A headless window and OpenGL device made current for the engine's draw functions, with
// pixel read-back and PNG output under the build folder (test-output/render/) so a person can
// look at what a test saw.
#pragma once

#include "platform/gfx/gfxdevice.h"
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zmtest {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};
::testing::AssertionResult Near(const Rgba& got, const Rgba& want, int tolerance);

class RenderDeviceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    Rgba Pixel(int x, int y);
    void SavePng(const std::string& name);
    void Clear(uint32_t argb);

    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr;
};

} // namespace zmtest
