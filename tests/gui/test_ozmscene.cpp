// The engine scene's camera slots, captures and frame policy, on the headless device.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/ozmfile.h"
#include "engine/gui/ozmscene.h"
#include "engine/gui/ozmscreenqueue.h"
#include "engine/gui/widgetlayer.h"
#include "engine/render/texture/ozmtexturebase.h"
#include "guipage.h"
#include "platform/gfx/gfxdevice.h"

namespace {

using Scene = zmtest::GuiPage;

// GetCamera looks a slot up through the order table, so out-of-range slots and order entries both
// give null instead of a camera.
TEST_F(Scene, CameraSlotsAndOrder)
{
    ozmScene s(2);
    ASSERT_EQ(s.GetCameraCount(), 2);
    EXPECT_EQ(s.GetCamera(-1), nullptr);
    EXPECT_EQ(s.GetCamera(2), nullptr);
    EXPECT_EQ(s.GetCamera(1), s.cameras[1].get());

    ozmCameraSettings settings;
    settings.eye = ozmVector3(1, 2, 3);
    ozmCamera* five = s.SetCamera(settings, 5);
    ASSERT_EQ(s.GetCameraCount(), 6) << "slots 2 to 5 are made";
    EXPECT_EQ(five, s.cameras[5].get());
    EXPECT_EQ(gEngine->currentCamera, five) << "a reset camera becomes the engine's current one";
    EXPECT_EQ(five->ringLength, 1);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(s.GetCamera(k), s.cameras[static_cast<size_t>(k)].get()) << k;
    // Among negative slots only -1 is accepted; -2 returns null and leaves the count at seven.
    EXPECT_NE(s.SetCamera(settings, -1), nullptr);
    EXPECT_EQ(s.GetCameraCount(), 7) << "slot -1 appends";
    EXPECT_EQ(s.SetCamera(settings, -2), nullptr);
    EXPECT_EQ(s.GetCameraCount(), 7);

    const int swapped[] = {1, 0};
    s.SetCameraOrder(swapped, 2);
    EXPECT_EQ(s.GetCamera(0), s.cameras[1].get());
    EXPECT_EQ(s.GetCamera(1), s.cameras[0].get());
    // Order entries that name no camera give none instead of reading past the cameras.
    const int bad[] = {9, -4};
    s.SetCameraOrder(bad, 2);
    EXPECT_EQ(s.GetCamera(0), nullptr);
    EXPECT_EQ(s.GetCamera(1), nullptr);
    const int longer[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The order has an entry at index 8, but only seven cameras exist, so the camera count limits
    // GetCamera as well as the order does.
    s.SetCameraOrder(longer, 10);
    EXPECT_EQ(s.GetCamera(8), nullptr) << "slot beyond the cameras";

    // The fixture's own scene leaves first so that s can be entered.
    scene->Leave();
    ASSERT_TRUE(s.Enter());
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(s.GetCamera(k), s.cameras[static_cast<size_t>(k)].get())
            << "entering restores the identity";
    s.Leave();
    EXPECT_EQ(gEngine->currentCamera, nullptr) << "leaving lets go of the scene's cameras";
    EXPECT_EQ(s.finished, 1);
}

TEST_F(Scene, FileCamerasFillSlotsUpToTheLimit)
{
    ozmScene s(1);
    auto* file = new ozmFile;
    for (int i = 0; i < 3; ++i) {
        ozmCameraSettings c;
        c.eye = ozmVector3(static_cast<float>(i), 0, 0);
        file->AddCameraSettings(c);
    }
    // Start slot 1, limit 3: file cameras 0 and 1 fill slots 1 and 2 (eye.x 0 and 1), the third is
    // not used, and slot 0 keeps the scene's own camera.
    EXPECT_EQ(s.AddFileCameras(file, 1, 3), 3);
    ASSERT_EQ(s.GetCameraCount(), 3);
    EXPECT_FLOAT_EQ(s.GetCamera(1)->settings.eye.x, 0.0f);
    EXPECT_FLOAT_EQ(s.GetCamera(2)->settings.eye.x, 1.0f);
    EXPECT_EQ(s.AddFileCameras(file, 1, 0), 0);
    ozmFile empty;
    EXPECT_EQ(s.AddFileCameras(&empty, 2, 5), 2);
    ozmCamera* target = s.AddFrameCamera(nullptr, nullptr, 4);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->settings.mode, OZM_CAMERA_FRAMES);
    // Cleanup: the file is released with Release(true) and the engine's current camera is let go.
    file->Release(true);
    s.ReleaseCurrentCamera();
}

TEST_F(Scene, CaptureRefusesBadIndicesAndReadsTheRectangle)
{
    ozmScene s;
    // Indices -1 and 24 are refused, as is viewport 5 while its rectangle is still empty.
    EXPECT_FALSE(s.CaptureViewport(-1));
    EXPECT_FALSE(s.CaptureViewport(24));
    EXPECT_FALSE(s.CaptureViewport(5)) << "a viewport without a rectangle";
    ozmViewport& v = engine->viewportSet.viewports[5];
    v.x = 100;
    v.y = 60;
    v.width = 64;
    v.height = 32;
    // The RECT holds the right and bottom edges: 100 + 64 = 164 and 60 + 32 = 92, exactly the
    // viewport.
    const gfx::RECT rect{100, 60, 164, 92};
    ASSERT_EQ(gd->device()->Clear(1, &rect, gfx::D3DCLEAR_TARGET, 0xFF30A050u, 1.0f, 0), gfx::S_OK);
    ASSERT_TRUE(s.CaptureViewport(5));
    EXPECT_EQ(s.snapshots[5].width[0], 64);
    EXPECT_EQ(s.snapshots[5].height[0], 32);
    const uint8_t* p = s.snapshots[5].pixels;
    // The snapshot keeps the device's BGRA byte order: blue 0x50, green 0xA0 and red 0x30 of the
    // ARGB clear 0xFF30A050.
    EXPECT_EQ(p[0], 0x50);
    EXPECT_EQ(p[1], 0xA0);
    EXPECT_EQ(p[2], 0x30);
}

// Records which viewports were updated and the frame time each one saw.
class Recorder : public ozmScene {
public:
    bool Update() override
    {
        // Reads the timer's delta at the moment each viewport is updated, so the test sees what
        // time each one was given.
        seen.emplace_back(currentViewport, gEngine->GetTimer().delta);
        return true;
    }
    // Counts presents so a test can tell whether a frame reached Present.
    bool Present() override
    {
        ++presents;
        return true;
    }
    std::vector<std::pair<int, float>> seen;
    int presents = 0;
};

TEST_F(Scene, FramePolicy)
{
    Recorder r;
    scene->Leave();
    ASSERT_TRUE(r.Enter());
    ozmViewport* v = engine->viewportSet.viewports;
    ozmTimer& timer = engine->GetTimer();
    // Every viewport that is given the frame time sees 0.05 seconds.
    timer.delta = 0.05f;

    // Not ready: nothing updated, nothing presented, and no failure.
    EXPECT_TRUE(r.Render());
    EXPECT_TRUE(r.seen.empty());
    EXPECT_EQ(r.presents, 0);

    r.ready = 1;
    v[0].advanceTime = 1;
    v[0].order = 5;
    // An empty viewport that advances time is skipped and leaves the time to the others.
    v[6] = ozmViewportSet::WholeTarget(0, 0);
    v[6].advanceTime = 1;
    v[6].order = 1;
    auto place = [&](int i, int order) {
        // Each placed viewport is a whole 100 by 100 target, moved 10 pixels right per index.
        v[i] = ozmViewportSet::WholeTarget(100, 100);
        v[i].x = 10 * i;
        v[i].order = order;
    };
    place(1, 3); // before any viewport that uses the time: keeps the frame time
    place(2, 12);
    v[2].width = 0; // enabled, but nothing to draw
    place(3, 13);
    v[3].enabled = 0;
    v[3].once = 1; // not drawn, and the request is dropped
    place(4, 14);
    v[4].once = 1; // drawn this frame only
    place(5, 15);
    v[5].advanceTime = 1;
    // In order: 6 (order 1, empty, skipped), 1 (3), 0 (5, first to advance time), 2 (12, zero
    // width, skipped), 3 (13, disabled), 4 (14, once, sees 0) and 5 (15, advances time, sees
    // 0.05).
    ASSERT_TRUE(r.Render());
    const std::vector<std::pair<int, float>> first = {{1, 0.05f}, {0, 0.05f}, {4, 0.0f}, {5, 0.05f}};
    EXPECT_EQ(r.seen, first)
        << "after the first viewport that advances time, only those that advance it see it";
    EXPECT_EQ(r.presents, 1);
    EXPECT_FLOAT_EQ(timer.delta, 0.05f) << "the frame time is restored";
    EXPECT_EQ(v[3].once, 0);
    EXPECT_EQ(v[4].once, 0);
    // A once viewport is drawn a single time, and then both its once and enabled flags are
    // cleared.
    EXPECT_EQ(v[4].enabled, 0);

    r.seen.clear();
    ASSERT_TRUE(r.Render());
    // Viewport 4 is now disabled and drops out; the rest get the same times as in the first frame.
    const std::vector<std::pair<int, float>> second = {{1, 0.05f}, {0, 0.05f}, {5, 0.05f}};
    EXPECT_EQ(r.seen, second);
    r.Leave();
}

TEST_F(Scene, QueuedTextIsCutAndPrintedRelativeToTheViewport)
{
    const std::string longText(200, 'x');
    // ozmText2D keeps at most the first 128 characters of its text.
    const ozmText2D t(0, 0, longText.c_str(), 1, 1, 1, 1, 12, 12, 0);
    EXPECT_EQ(std::string(t.text), longText.substr(0, 128));

    // A text queued while no scene is current is dropped at the flush.
    gd->Clear(0xFF000000u);
    scene->Leave();
    ozmViewport& v = engine->viewportSet.viewports[0];
    ozmQueueText(ozmText2D(20, 20, "Dropped", 1, 1, 1, 1, 18, 18, 0));
    ASSERT_EQ(gd->device()->BeginScene(), gfx::S_OK);
    ASSERT_TRUE(queue->Flush());
    ASSERT_EQ(gd->device()->EndScene(), gfx::S_OK);
    // The area the text would cover at (20, 20) stays dark.
    EXPECT_EQ(gd->CountLit(gd->ReadAll(), 0, 0, 200, 60, 100), 0);

    // The same text with a scene, printed while a viewport at (300, 200) is current.
    ASSERT_TRUE(scene->Enter());
    v.x = 300;
    v.y = 200;
    v.width = 200;
    v.height = 100;
    // With viewport 0 at (300, 200) current, text queued at (20, 20) lands near (320, 220) in
    // back-buffer pixels.
    engine->viewportSet.current = &v;
    ozmQueueText(ozmText2D(20, 20, "Printed", 1, 1, 1, 1, 18, 18, 0));
    ASSERT_EQ(gd->device()->BeginScene(), gfx::S_OK);
    ASSERT_TRUE(queue->Flush());
    ASSERT_EQ(gd->device()->EndScene(), gfx::S_OK);
    engine->viewportSet.current = nullptr;
    const std::vector<uint8_t> px = gd->ReadAll();
    EXPECT_EQ(gd->CountLit(px, 0, 0, 200, 60, 100), 0);
    EXPECT_GT(gd->CountLit(px, 320, 220, 320 + scene->font.TextWidth("Printed", 18), 250, 100), 30);
}

} // namespace

namespace {

// A stand-in for a 3D mesh: a flat square at depth 0.5 that writes depth like scene geometry.
struct DepthSquare : ozmRenderItem {
    // Draws a square from (100, 100) to (200, 200) as a two-triangle strip of screen-space
    // vertices at depth 0.5, untextured, coloured by the vertex diffuse with lighting off.
    bool Draw(int) override
    {
        struct V {
            float x, y, z, rhw;
            uint32_t colour;
        };
        const uint32_t c = 0xFF20C0C0u;
        const V v[4] = {
            {100, 100, 0.5f, 1, c}, {200, 100, 0.5f, 1, c}, {100, 200, 0.5f, 1, c}, {200, 200, 0.5f, 1, c}};
        gfx::Device* d = ozmGetTextureEnvironment().device;
        d->SetRenderState(gfx::D3DRS_LIGHTING, 0);
        d->SetTexture(0, nullptr);
        d->SetTextureStageState(0, gfx::D3DTSS_COLOROP, gfx::D3DTOP_SELECTARG2);
        d->SetTextureStageState(0, gfx::D3DTSS_COLORARG2, gfx::D3DTA_DIFFUSE);
        d->SetFVF(gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE);
        d->DrawPrimitiveUP(gfx::D3DPT_TRIANGLESTRIP, 2, v, sizeof(V));
        return true;
    }
};

// A screen whose square sorts before the background picture (a lower priority), so the
// background is drawn over it and must stay behind it all the same.
class SquareScene : public ozmScene {
public:
    SquareScene() { square.priority = 5; }
    bool Update() override
    {
        // Each update queues the square into the scene's render queue, then updates the widget.
        ozmScene::Queue()->Queue(&square);
        widget.Update(false);
        return true;
    }
    DepthSquare square;
    ImageWidget widget;
};

} // namespace

TEST_F(Scene, BackgroundBehindTheSceneWidgetsInFront)
{
    SquareScene s;
    scene->Leave();
    ASSERT_TRUE(s.Enter());
    // Solid 8 by 8 pictures: the background is 0x402010 and the widget 0xE0E0E0, placed at (150,
    // 150) with a size of 100 by 100.
    ASSERT_TRUE(s.SetBackground(Picture("back.bmp", 8, 8, 0xFF402010u, 0xFF402010u).c_str(), 0));
    ASSERT_TRUE(s.widget.Load(Picture("widget.bmp", 8, 8, 0xFFE0E0E0u, 0xFFE0E0E0u).c_str(), 150, 150, 100,
                              100, 0, false, false, false));
    s.ready = 1;
    ASSERT_TRUE(s.Render());
    gd->SavePng("scene_depth");
    const std::vector<uint8_t> px = gd->ReadAll();
    // Read-back pixels are BGRA; this packs one pixel as 0xRRGGBB.
    auto at = [&](int x, int y) {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
        return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    // Sample points: (20, 20) is background only, (120, 120) the square only, (170, 170) both
    // square and widget, and (230, 230) the widget only.
    EXPECT_EQ(at(20, 20), 0x402010u) << "background";
    EXPECT_EQ(at(120, 120), 0x20C0C0u) << "the scene's square is not covered by the background";
    EXPECT_EQ(at(170, 170), 0xE0E0E0u) << "the widget lies over the square";
    EXPECT_EQ(at(230, 230), 0xE0E0E0u);
    s.Leave();
}

TEST_F(Scene, WidgetLayerOutlinesItselfAndShowsTheInfoBox)
{
    // Layer 2 and gInfoBox are engine state shared with other tests, so the test restores them at
    // the end.
    ozmViewport& layer = *engine->viewportSet.Layer(2);
    layer.x = 100;
    layer.y = 80;
    layer.width = 440;
    layer.height = 300;
    layer.enabled = 1;
    gInfoBox.shown = 1;
    gInfoBox.x = 120;
    gInfoBox.y = 100;
    gInfoBox.width = 400;
    gInfoBox.labelSource = "Saving take";
    ASSERT_TRUE(gInfoBox.bar.Load(Picture("bar.bmp", 8, 8, 0xFF2040E0u, 0xFF2040E0u).c_str(), 120, 100, 320,
                                  20, 0, false, false, false));
    struct Case {
        int progress, total, barEnd;
    };
    // Bar end for a 320-pixel bar at x 120: 50 of 100 gives 160 pixels, 300 of 100 is held at the
    // full 320, and a total of 0 gives no bar.
    for (const Case c : {Case{50, 100, 120 + 160}, Case{300, 100, 120 + 320}, Case{5, 0, 120}}) {
        gInfoBox.progress = c.progress;
        gInfoBox.total = c.total;
        gd->Clear(0xFF000000u);
        ASSERT_TRUE(scene->RenderOverlays(false));
        const std::vector<uint8_t> px = gd->ReadAll();
        auto blue = [&](int x, int y) {
            const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
            // A pixel counts as bar blue when its blue byte is over 200 and its red under 60; the
            // bar picture is 0x2040E0.
            return p[0] > 200 && p[2] < 60;
        };
        const std::string what = std::to_string(c.progress) + "/" + std::to_string(c.total);
        EXPECT_EQ(gInfoBox.BarWidth(), c.barEnd - 120) << what;
        // The inside check needs more than two pixels of bar, so the empty bar skips it, but every
        // case checks that the bar stops at its end.
        if (c.barEnd > 122) {
            EXPECT_TRUE(blue(c.barEnd - 2, 110)) << what;
        }
        EXPECT_FALSE(blue(c.barEnd + 2, 110)) << what;
        // The layer's rectangle starts at (100, 80), so its outline lies on row 80 and column 100.
        EXPECT_NEAR(gd->Brightness(px, 300, 80), 0x80, 2) << "the layer's grey top edge";
        EXPECT_NEAR(gd->Brightness(px, 100, 200), 0x80, 2) << "the layer's grey left edge";
        // Row 99 is one row above the box's top at y 100.
        EXPECT_GT(gd->Brightness(px, 300, 99), 240) << "the box's white frame";
        EXPECT_GT(gd->CountLit(px, 120, 122, 220, 150, 200), 20) << "the label under the box";
        if (c.total == 0)
            gd->SavePng("widget_layer");
    }
    gInfoBox.bar.Release();
    gInfoBox.shown = 0;
    gInfoBox.total = 1;
    gInfoBox.progress = 0;
    gInfoBox.labelSource = nullptr;
    layer = ozmViewport();
}

TEST_F(Scene, AViewportTheDeviceRefusesEndsTheFrame)
{
    Recorder r;
    scene->Leave();
    ASSERT_TRUE(r.Enter());
    r.ready = 1;
    ozmViewport& bad = engine->viewportSet.viewports[3];
    bad = ozmViewportSet::WholeTarget(100, 100);
    // The viewport is 100 pixels wide and starts 50 pixels before the right edge, so half of it
    // lies outside the back buffer.
    bad.x = gd->width() - 50; // reaches past the back buffer's right edge
    EXPECT_FALSE(r.Render());
    EXPECT_NE(
        std::string(engine->GetErrorHandler().LastMessage()).find("Couldn't set current viewport to device"),
        std::string::npos);
    EXPECT_EQ(r.presents, 0);
    // The failed frame was ended: the next one can begin.
    bad.enabled = 0;
    EXPECT_TRUE(r.Render());
    EXPECT_EQ(r.presents, 1);
    r.Leave();
}

TEST_F(Scene, FrameRateText)
{
    ozmScene s;
    ozmTimer& timer = engine->GetTimer();
    // 29.97 shows as 29.9, so the rate is cut to one decimal place rather than rounded.
    timer.rate = 29.97f;
    timer.meanRate = 30.05f;
    s.DrawStats();
    EXPECT_STREQ(s.frameRateText, "") << "only while statsShown is set";
    s.statsShown = 1;
    s.DrawStats();
    EXPECT_STREQ(s.frameRateText, "Frames/sec:29.9(a=30.0)");
}

TEST_F(Scene, CursorPictureInFullScreenAndLayerCallbacks)
{
    Recorder r;
    scene->Leave();
    ASSERT_TRUE(r.Enter());
    r.ready = 1;
    // A solid 10 by 10 cursor picture, drawn with an offset of (20, 10) from the mouse at (200,
    // 150).
    ASSERT_TRUE(r.cursorImage.Load(Picture("cursor.bmp", 8, 8, 0xFFF04020u, 0xFFF04020u).c_str(), 0, 0, 10,
                                   10, 0, false, false, false));
    r.cursorImageShown = 1;
    r.cursorOffsetX = 20;
    r.cursorOffsetY = 10;
    Mouse(200, 150, false);
    // Layer 5 draws through its callback: a green line across its rectangle.
    ozmViewport& layer = *engine->viewportSet.Layer(5);
    // Layer 5 covers x 300 to 500 and y 400 to 420 and is not cleared, so only the callback's line
    // shows in it.
    layer = ozmViewportSet::WholeTarget(200, 20);
    layer.x = 300;
    layer.y = 400;
    layer.noClear = 1;
    engine->viewportSet.SetLayerCallback(5, [](ozmViewport& l) {
        // A green line across the layer, 10 pixels below its top edge, at y 410.
        ozmQueueLine2D({l.x, l.y + 10, l.x + l.width, l.y + 10, 0.0f, 1.0f, 0.0f, 1.0f});
    });

    ASSERT_TRUE(r.Render());
    std::vector<uint8_t> px = gd->ReadAll();
    auto at = [&](int x, int y) {
        const uint8_t* p = px.data() + (static_cast<size_t>(y) * gd->width() + x) * 4;
        return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    EXPECT_EQ(at(220, 160), 0u) << "no cursor picture in a window";
    EXPECT_EQ(at(400, 410), 0x00FF00u) << "the layer callback's line";
    EXPECT_EQ(at(250, 410), 0u);

    engine->fullScreen = true;
    ASSERT_TRUE(r.Render());
    gd->SavePng("scene_cursor");
    px = gd->ReadAll();
    // Centred at (200 + 20, 150 + 10) = (220, 160), the 10-pixel cursor spans about x 215 to 225
    // and y 155 to 165, so (216, 156) is inside it and the mouse point (200, 150) is not.
    EXPECT_EQ(at(220, 160), 0xF04020u) << "the cursor picture centred on the mouse plus the offset";
    EXPECT_EQ(at(216, 156), 0xF04020u);
    EXPECT_EQ(at(200, 150), 0u);
    engine->fullScreen = false;
    // Undoes the full-screen flag, the callback and the layer, which are engine state shared with
    // later tests.
    engine->viewportSet.SetLayerCallback(5, nullptr);
    layer = ozmViewport();
    r.Leave();
}
