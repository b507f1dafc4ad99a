/*
 * Checks ozmPCEngine as the process-wide engine and its start-up and device handling over fake
 * graphics and window systems. Init settles the adapter, device and mode from ozmDisplaySettings.
 * ResetDevice makes the device and sizes the back buffer and viewport 0, and Release frees them.
 * Helper methods join folders and pick full-screen modes. The engine registers itself in gEngine
 * and gRenderEngine while it lives, and tests call Init before ResetDevice, clearing the fake's
 * creates and deviceLog first so that earlier calls do not count.
 */
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmpcengine.h"

#include "testsupport/fakedisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        engine.SetGraphicsSystem(&gfxSystem);
        engine.SetWindowSystem(&windows);
        engine.configDialog = nullptr;
        // The fixture keeps the reports pointer so that tests can count messages the engine
        // raises.
        engine.SetErrorHandler(reports);
    }

    // Negative modes are windows and others are full-screen mode indexes, and the dialog is turned
    // off.
    ozmDisplaySettings WindowSettings(int mode)
    {
        ozmDisplaySettings s;
        s.showConfigDialog = false;
        s.mode = mode;
        return s;
    }

    zmtest::FakeGraphicsSystem gfxSystem;
    zmtest::FakeWindowSystem windows;
    zmtest::RecordingErrorHandler* reports = new zmtest::RecordingErrorHandler;
    ozmPCEngine engine;
};

TEST_F(EngineTest, IsTheProcessWideEngineWhileItLives)
{
    // The living engine fills both globals, and baseFolder starts as the working directory.
    EXPECT_EQ(gEngine, &engine);
    EXPECT_EQ(gRenderEngine, &engine);
    EXPECT_EQ(engine.baseFolder, std::filesystem::current_path().string());
}

TEST(EngineLifetime, HandsTheProcessBackToTheEngineContextItReplaced)
{
    // A plain ozmEngineCore registers as gEngine. The nested engine takes over and then hands it
    // back on destruction, leaving gRenderEngine null.
    ozmEngineCore foundation;
    ASSERT_EQ(gEngine, &foundation);
    {
        ozmPCEngine engine;
        EXPECT_EQ(gEngine, &engine);
    }
    EXPECT_EQ(gEngine, &foundation);
    EXPECT_EQ(gRenderEngine, nullptr);
}

TEST_F(EngineTest, StartWithoutGraphicsReportsAndFails)
{
    gfxSystem.available = false;
    ozmDisplaySettings s = WindowSettings(-4);
    EXPECT_FALSE(engine.Init(&s));
    // An unavailable graphics system fails Init and raises this message once.
    EXPECT_EQ(reports->Count("DirectX9 not installed"), 1);
}

TEST_F(EngineTest, StartSettlesAdapterDeviceAndMode)
{
    gfxSystem.AddAdapter({{640, 480}, {800, 600}});
    ozmDisplaySettings s = WindowSettings(7);
    // Adapter 3 does not exist, so the first adapter is used. Mode 7 is past the two-mode list, so
    // the last one, index 1, is taken.
    s.adapter = 3; // no such adapter: the first
    s.device = -1; // the default device: the last, without a report
    ASSERT_TRUE(engine.Init(&s));
    EXPECT_EQ(engine.currentAdapter, 0);
    EXPECT_EQ(engine.currentDevice, 0);
    EXPECT_TRUE(reports->messages.empty()) << "a normal start reports nothing: " << reports->messages.front();
    EXPECT_EQ(engine.currentMode, 1) << "a mode past the list takes the last one";

    // Init runs again on the same engine. Device 4 is missing, so the last device is used with a
    // report, while the window mode -3 is kept.
    s.device = 4; // asked for by index and not there: reported, the last device
    s.mode = -3;
    ASSERT_TRUE(engine.Init(&s));
    EXPECT_EQ(engine.currentDevice, 0);
    EXPECT_EQ(engine.currentMode, -3);
    EXPECT_EQ(reports->Count("Default device not supported, force to last valid"), 1);

    s.device = 0;
    reports->messages.clear();
    ASSERT_TRUE(engine.Init(&s));
    EXPECT_EQ(reports->Count("Default device"), 0);
}

TEST_F(EngineTest, StartRunsTheDialogWhenAskedAndACancelFailsIt)
{
    gfxSystem.AddAdapter({{640, 480}});
    int shown = 0;
    // The callback runs only when showConfigDialog is set, and returning false fails Init.
    engine.configDialog = [&](ozmPCEngine&) {
        ++shown;
        return false;
    };
    ozmDisplaySettings s = WindowSettings(-4);
    EXPECT_TRUE(engine.Init(&s));
    EXPECT_EQ(shown, 0);
    s.showConfigDialog = true;
    EXPECT_FALSE(engine.Init(&s));
    EXPECT_EQ(shown, 1);
}

TEST_F(EngineTest, WindowModesTakeTheirSizeFromTheSettings)
{
    gfxSystem.AddAdapter({{640, 480}, {800, 600}});
    struct Case {
        int mode;
        int smallIndex, mediumIndex, largeIndex;
        // Mode -7 takes the small-window index here, so index 0 gives 320x240. A large index of 18
        // has no size of its own and falls back to 640x480.
        int width, height;
    } cases[] = {
        {-4, 2, 3, 5, 1024, 768}, {-3, 2, 3, 5, 800, 600},  {-2, 2, 3, 5, 640, 480},
        {-7, 0, 3, 5, 320, 240},  {-4, 2, 3, 18, 640, 480}, // no size of its own: the fallback window
    };
    for (const Case& c : cases) {
        ozmDisplaySettings s = WindowSettings(c.mode);
        s.smallWindowMode = c.smallIndex;
        s.mediumWindowMode = c.mediumIndex;
        s.largeWindowMode = c.largeIndex;
        ASSERT_TRUE(engine.Init(&s));
        gfxSystem.creates.clear();
        ASSERT_TRUE(engine.ResetDevice()) << c.mode;
        ASSERT_EQ(gfxSystem.creates.size(), 1u);
        EXPECT_TRUE(gfxSystem.creates[0].windowed);
        EXPECT_EQ(engine.backBufferWidth, c.width) << c.mode;
        EXPECT_EQ(engine.backBufferHeight, c.height) << c.mode;
        const ozmViewport& v = engine.viewportSet.viewports[0];
        EXPECT_EQ(v.enabled, 1);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
    }
}

TEST_F(EngineTest, FullScreenModeMakesAFullScreenDevice)
{
    gfxSystem.AddAdapter({{640, 480}, {800, 600}});
    ozmDisplaySettings s = WindowSettings(1);
    ASSERT_TRUE(engine.Init(&s));
    ASSERT_TRUE(engine.ResetDevice());
    ASSERT_FALSE(gfxSystem.creates.empty());
    EXPECT_FALSE(gfxSystem.creates.back().windowed);
    // Mode 1 is 800x600, and the first full-screen create asks for 85 Hz.
    EXPECT_EQ(gfxSystem.creates.back().refreshRate, 85);
    EXPECT_EQ(engine.backBufferWidth, 800);
    EXPECT_TRUE(engine.IsFullScreen());
}

// Asked to keep a shape, the back buffer is the largest of that shape inside the mode or window:
// a window keeps its own size and the device keeps the back buffer's; a full-screen device is
// made at the mode's size, so the display takes that mode, and reset to the back buffer's.
TEST_F(EngineTest, ABackBufferKeepsTheSettingsShapeInsideAModeOrWindowOfAnother)
{
    // For example, a 4:3 shape in the 1280x800 mode keeps the height of 800 and gives a width of
    // 800*4/3, about 1067. A 16:9 shape in 1024x768 keeps 1024 and gives a height of 576.
    gfxSystem.AddAdapter({{1280, 800}, {1024, 768}});
    const struct {
        const char* what;
        int modeWidth, modeHeight;     // full screen in that mode; 0 x 0: the large window
        int clientWidth, clientHeight; // the window the window system gives (-1: the one asked for)
        int shapeWidth, shapeHeight;
        int madeWidth, madeHeight, backWidth, backHeight;
    } cases[] = {
        {"a wide mode", 1280, 800, -1, -1, 4, 3, 1280, 800, 1067, 800},
        {"a mode of the shape", 1024, 768, -1, -1, 4, 3, 1024, 768, 1024, 768},
        {"a mode taller than the shape", 1024, 768, -1, -1, 16, 9, 1024, 768, 1024, 576},
        {"no shape asked for", 1280, 800, -1, -1, 0, 0, 1280, 800, 1280, 800},
        {"a window of the shape", 0, 0, -1, -1, 4, 3, 1024, 768, 1024, 768},
        {"a wider window", 0, 0, 1100, 768, 4, 3, 1100, 768, 1024, 768},
        {"a window the window system made wide", 0, 0, 1280, 720, 4, 3, 1280, 720, 960, 720},
        {"a window without a shape asked for", 0, 0, 1280, 720, 0, 0, 1280, 720, 1280, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfxSystem.clientWidth = c.clientWidth;
        gfxSystem.clientHeight = c.clientHeight;
        ozmDisplaySettings s = WindowSettings(-4);
        s.shapeWidth = c.shapeWidth;
        s.shapeHeight = c.shapeHeight;
        const bool fullScreen = c.modeWidth > 0;
        // The first Init supplies the device's mode list so the mode index of the wanted size can
        // be found. Init then runs again with that index.
        if (fullScreen) {
            ASSERT_TRUE(engine.Init(&s));
            const std::vector<ozmDisplayMode>& modes = engine.CurrentDevice()->modes;
            const auto mode = std::find_if(modes.begin(), modes.end(), [&](const ozmDisplayMode& m) {
                return m.width == c.modeWidth && m.height == c.modeHeight;
            });
            ASSERT_NE(mode, modes.end());
            s.mode = static_cast<int>(mode - modes.begin());
        }
        ASSERT_TRUE(engine.Init(&s));
        gfxSystem.creates.clear();
        gfxSystem.deviceLog.resetParams.clear();
        ASSERT_TRUE(engine.ResetDevice());
        ASSERT_EQ(gfxSystem.creates.size(), 1u);
        const auto& made = gfxSystem.creates[0];
        const bool reshaped = c.backWidth != c.madeWidth || c.backHeight != c.madeHeight;
        EXPECT_EQ(made.windowed, !fullScreen);
        // A window's device is made with the back buffer's size, a full-screen one with the mode's.
        EXPECT_EQ(made.width, fullScreen ? c.madeWidth : c.backWidth);
        EXPECT_EQ(made.height, fullScreen ? c.madeHeight : c.backHeight);
        // The keep-back-buffer-size flag is set exactly when the back buffer differs from the size
        // the device was made at.
        EXPECT_EQ((made.flags & gfx::D3DPRESENTFLAG_KEEPBACKBUFFERSIZE) != 0, reshaped);
        // A reshaped full-screen device gets one full-screen Reset to the back buffer's size.
        // Every other case gets none.
        if (fullScreen && reshaped) {
            ASSERT_EQ(gfxSystem.deviceLog.resetParams.size(), 1u) << "reset to the back buffer's size";
            EXPECT_EQ(gfxSystem.deviceLog.resetParams[0].BackBufferWidth, static_cast<uint32_t>(c.backWidth));
            EXPECT_EQ(gfxSystem.deviceLog.resetParams[0].BackBufferHeight,
                      static_cast<uint32_t>(c.backHeight));
            EXPECT_FALSE(gfxSystem.deviceLog.resetParams[0].Windowed);
        } else {
            EXPECT_TRUE(gfxSystem.deviceLog.resetParams.empty());
        }
        EXPECT_EQ(engine.backBufferWidth, c.backWidth);
        EXPECT_EQ(engine.backBufferHeight, c.backHeight);
        const ozmViewport& v = engine.viewportSet.viewports[0];
        EXPECT_EQ(v.width, c.backWidth) << "viewport 0 covers the back buffer";
        EXPECT_EQ(v.height, c.backHeight);
    }
}

class CountingMesh : public ozmRestorableMesh {
public:
    int made = 0;
    // Counts how often the engine asks the mesh for its device buffers.
    bool CreateDeviceBuffers() override
    {
        ++made;
        return true;
    }
};

TEST_F(EngineTest, ResourcesAreRemadeOnlyAfterASuccessfulReset)
{
    gfxSystem.AddAdapter({{640, 480}});
    CountingMesh mesh;
    engine.resources.AddMesh(&mesh);
    ozmDisplaySettings s = WindowSettings(-2);
    ASSERT_TRUE(engine.Init(&s));
    ASSERT_TRUE(engine.ResetDevice());
    EXPECT_EQ(mesh.made, 1);
    // The failed create leaves no device, and the mesh is not remade.
    gfxSystem.createResults = {gfx::E_FAIL};
    EXPECT_FALSE(engine.ResetDevice());
    EXPECT_EQ(mesh.made, 1);
    EXPECT_FALSE(engine.HasDevice());
    // Removed before the local mesh goes out of scope, since the engine's resource list was given
    // its address.
    engine.resources.RemoveMesh(&mesh);
}

class QueuedItem : public ozmRenderItem {
public:
    bool Draw(int) override { return true; }
};

TEST_F(EngineTest, ADisplayChangeEmptiesTheQueueAndKeepsItsCamera)
{
    gfxSystem.AddAdapter({{640, 480}});
    ozmDisplaySettings s = WindowSettings(-2);
    ASSERT_TRUE(engine.Init(&s));
    ASSERT_TRUE(engine.ResetDevice());
    const ozmVector3 eye(1, 2, 3);
    engine.renderer.SetCamera(&eye);
    QueuedItem item;
    engine.renderer.Queue(&item);
    ASSERT_EQ(engine.renderer.List(item.renderBucket).Count(), 1);
    // A reset empties the queued bucket but keeps the camera set before it.
    ASSERT_TRUE(engine.ResetDevice());
    EXPECT_EQ(engine.renderer.List(item.renderBucket).Count(), 0)
        << "nothing queued for the old device is drawn";
    EXPECT_TRUE(engine.renderer.hasCamera);
    EXPECT_EQ(engine.renderer.cameraPosition.z, 3.0f);
}

TEST_F(EngineTest, ReleaseFreesRecordsAndDevice)
{
    gfxSystem.AddAdapter({{640, 480}});
    ozmDisplaySettings s = WindowSettings(-2);
    ASSERT_TRUE(engine.Init(&s));
    ASSERT_TRUE(engine.ResetDevice());
    EXPECT_TRUE(engine.Release());
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_EQ(engine.AdapterCount(), 0);
    EXPECT_EQ(gfxSystem.deviceLog.destroyed, 1);
    // A second Release still succeeds. Equal open and close counts mean every opening of the
    // graphics system was matched by a close.
    EXPECT_TRUE(engine.Release()) << "a second release is harmless";
    EXPECT_EQ(gfxSystem.opens, gfxSystem.closes);
}

TEST_F(EngineTest, FoldersJoinOntoTheBaseFolder)
{
    engine.baseFolder = "D:/game";
    // true joins onto baseFolder with "/", false keeps the path as given, and nullptr gives an
    // empty folder.
    engine.SetModelFolder("art/ozm", true);
    EXPECT_EQ(engine.modelFolder, "D:/game/art/ozm");
    engine.SetModelFolder("art/ozm", false);
    EXPECT_EQ(engine.modelFolder, "art/ozm");
    engine.SetModelFolder(nullptr, true);
    EXPECT_EQ(engine.modelFolder, "");
    engine.SetTextureFolder("art/textures", true);
    std::string path;
    // A texture path is the texture folder joined with the name, a null name gives an empty path,
    // and GetBasePath leaves a path starting with "/" unchanged.
    engine.GetTexturePath(path, "a.bmp");
    EXPECT_EQ(path, "D:/game/art/textures/a.bmp");
    engine.GetTexturePath(path, nullptr);
    EXPECT_EQ(path, "");
    engine.GetBasePath(path, "/abs/x");
    EXPECT_EQ(path, "/abs/x");
}

TEST_F(EngineTest, FullScreenChoicePrefersIndexAndDepth)
{
    ozmDeviceInfo device;
    auto mode = [](int w, int h, int bits, bool desktop) {
        ozmDisplayMode m;
        m.width = w;
        m.height = h;
        m.bitsPerPixel = bits;
        m.desktopFormat = desktop;
        return m;
    };
    device.modes = {mode(640, 480, 32, true), mode(800, 600, 32, true), mode(800, 600, 16, false)};
    engine.settings.preferredModeIndex = 3;
    engine.settings.preferredColourBits = 16;
    int index = -1;
    // Index 3 (800x600) at 16 bits matches mode 2.
    EXPECT_TRUE(engine.ChooseFullScreenMode(device, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(engine.currentMode, 2);

    engine.settings.preferredColourBits = 24;
    // No 800x600 mode has 24 bits, so the call fails and index holds the last 800x600 candidate.
    EXPECT_FALSE(engine.ChooseFullScreenMode(device, index));
    EXPECT_EQ(index, 2) << "the last candidate";

    engine.settings.preferredModeIndex = 5;
    // No mode has index 5 (1024x768), so the call fails with index 0.
    EXPECT_FALSE(engine.ChooseFullScreenMode(device, index));
    EXPECT_EQ(index, 0) << "no candidate";

    engine.settings.matchPreferredMode = 0;
    // With matching off, the first desktop-format mode is chosen.
    EXPECT_TRUE(engine.ChooseFullScreenMode(device, index));
    EXPECT_EQ(index, 0) << "the first mode of the desktop format";
}

} // namespace

namespace {

TEST(EngineFolders, TexturesSeeTheEnginesFolders)
{
    ozmPCEngine engine;
    engine.SetTextureFolder("art/textures", true);
    // The texture environment reads the folders set on the engine.
    EXPECT_EQ(ozmGetTextureEnvironment().textureFolder, engine.baseFolder + "/art/textures");
    EXPECT_EQ(ozmGetTextureEnvironment().baseFolder, engine.baseFolder);
}

} // namespace

namespace {

// Cameras size their projections from the engine's viewport rectangles; the engine object
// answers from the viewport set it draws.
TEST(EngineViewports, CamerasSeeTheDisplaysViewportRectangles)
{
    ozmPCEngine engine;
    ozmViewport v;
    v.x = 10;
    v.y = 20;
    v.width = 320;
    v.height = 240;
    // Viewport 5 is set directly in the engine's viewport set and read back through the gEngine
    // base pointer.
    ASSERT_TRUE(engine.viewportSet.SetViewport(5, v, false));
    ozmEngineCore* core = gEngine;
    ASSERT_EQ(core, static_cast<ozmEngineCore*>(&engine));
    const ozmViewportRect r = core->GetViewportRect(5);
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 320);
    EXPECT_EQ(r.height, 240);
    // Indexes 24 and -1 give a rectangle of zero width.
    EXPECT_EQ(core->GetViewportRect(24).width, 0);
    EXPECT_EQ(core->GetViewportRect(-1).width, 0);
}

} // namespace
