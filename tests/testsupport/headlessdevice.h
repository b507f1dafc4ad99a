// What every pixel test starts from: a window on the headless display and an OpenGL device
// drawing into it. The caller owns both and deletes the device before the window goes.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/gfxdevice.h"
#include "platform/window/window.h"

namespace zmtest {

// Opens the window (width x height, named title) and the device on it. `used`, when given,
// receives the presentation parameters the device was made with.
::testing::AssertionResult OpenHeadlessDevice(const char* title, int width, int height,
                                              std::unique_ptr<platform::Window>& window, gfx::Device*& device,
                                              gfx::D3DPRESENT_PARAMETERS* used = nullptr);

}  // namespace zmtest
