#include "app/makerapp.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmtexturemanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/window/messagepump.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The program on the real window and device, under the headless display driver.
TEST(ProgramRun, OpensRunsAndClosesOnThePlatform)
{
    ozmPlatformSystem system;
    int frames = 0;
    int width = 0, height = 0;
    bool device = false;
    bool sharedWithDrawPathAndTextures = false;
    bool managersWired = false;
    // The engine's reports go to standard error: a normal start says nothing about the device.
    // (This folder holds no data tree, so the first screen's missing pictures are reported.)
    ::testing::internal::CaptureStderr();
    RunProgram(&system, &system, [&](MakerApp& app, int frame) {
        frames = frame + 1;
        if (frame == 0) {
            width = app.engine.backBufferWidth;
            height = app.engine.backBufferHeight;
            device = app.engine.Device() && app.engine.Device()->Gfx();
            gfx::Device* gfx = device ? app.engine.Device()->Gfx() : nullptr;
            sharedWithDrawPathAndTextures =
                gfx && ozmGetDevice() == gfx && ozmGetTextureEnvironment().device == gfx;
            managersWired = ozmGetTextureManager() == &app.engine.textures &&
                            ozmGetMeshSettings().renderer == &app.engine.renderer;
        }
        if (frame == 2)
            platform::InjectCloseRequest();
        ASSERT_LT(frame, 20) << "closing the window did not end the loop";
    });
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("device"), std::string::npos) << errors;
    EXPECT_TRUE(device) << "the program runs on the OpenGL device";
    EXPECT_TRUE(sharedWithDrawPathAndTextures) << "the draw path and the textures use the engine's device";
    EXPECT_TRUE(managersWired) << "the engine's loader, texture manager and render queue are the ones in use";
    EXPECT_EQ(ozmGetDevice(), nullptr) << "the released device is forgotten";
    EXPECT_EQ(ozmGetTextureEnvironment().device, nullptr);
    EXPECT_EQ(frames, 4);
    int desktopWidth = 0, desktopHeight = 0;
    ASSERT_TRUE(system.GetDesktopSize(desktopWidth, desktopHeight));
    // The large window: the biggest standard size within 0.9 of the desktop.
    int expectWidth = 0, expectHeight = 0;
    ozmDisplaySettings table;
    ASSERT_TRUE(ozmGetModeSize(table,
                               FindStandardModeIndex(static_cast<int>(desktopWidth * 0.89999998f),
                                                     static_cast<int>(desktopHeight * 0.89999998f)),
                               expectWidth, expectHeight));
    EXPECT_EQ(width, expectWidth);
    EXPECT_EQ(height, expectHeight);
}

} // namespace
