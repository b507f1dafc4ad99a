// An engine object, a texture manager with the image readers, a headless device, the render
// queue meshes and widgets go to, an entered scene (its font prints queued texts and measures
// captions) and a folder of pictures for the widget tests, with a mouse that tests move and
// click frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/gui/ozmscene.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmpcengine.h"
#include "testsupport/enginedevice.h"
#include "testsupport/testsupport.h"

namespace zmtest {

class GuiPage : public ::testing::Test {
protected:
    void SetUp() override { Open(640, 480); }
    void TearDown() override;
    void Open(int width, int height);

    // A width x height picture of one ARGB colour with a one-pixel border of another, written
    // as a 32-bit BMP (a TGA when the name ends in .tga) under the page's folder; returns its
    // path.
    std::string Picture(const std::string& name, int width, int height, uint32_t fill, uint32_t border);

    // One frame of mouse input: position and the left button's state in this update.
    void Mouse(int x, int y, bool held, bool pressed = false, bool released = false);

    std::unique_ptr<EngineDevice> gd;
    std::unique_ptr<ozmPCEngine> engine;
    std::unique_ptr<ozmTextureManager> manager;
    ozmRendererDX9* queue = nullptr; // the engine's
    std::unique_ptr<ozmScene> scene;
    TempDir dir;
};

} // namespace zmtest
