// A headless window and graphics device of a chosen size for the interface layer's pixel
// tests (made the textures' device while open), and read-back helpers that write what was drawn to
// build/test-output so a person can look at it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ozmenginecore.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/window/window.h"

namespace zmtest {

class GuiDevice {
public:
    // False (with a test failure) when the offscreen display is missing.
    bool Open(int width, int height);
    ~GuiDevice();

    gfx::Device* device() const { return device_; }
    void Clear(uint32_t argb);
    // Back buffer, top row first, BGRA.
    std::vector<uint8_t> Read();
    void Save(const std::string& name);
    // Largest of R, G, B at a pixel of a read-back.
    int Brightness(const std::vector<uint8_t>& bgra, int x, int y) const;
    // Number of pixels in the rectangle whose brightness is above threshold.
    int CountLit(const std::vector<uint8_t>& bgra, int x0, int y0, int x1, int y1, int threshold = 64) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    ozmEngineCore engine_;  // textures upload only with an engine
    std::unique_ptr<platform::Window> window_;
    gfx::Device* device_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace zmtest
