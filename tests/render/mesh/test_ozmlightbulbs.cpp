// Light bulbs on the headless device: point and spot lights with a bulb texture show a glowing
// square in the light's colour where the light is, turned towards the camera.
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmenginecore.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexture.h"
#include "load/imagetestutil.h"

#include <cmath>
#include <memory>
#include <string>

using namespace gfx;

namespace {

// An engine whose texture loading makes "bulb.tga": white, opaque in a disc, clear outside.
class BulbEngine : public ozmEngineCore {
public:
    // Counts every request, but builds only "bulb.tga"; any other name gets null, so no bulb. The
    // 16 x 16 image is white with alpha set in a disc of radius 7 around (7.5, 7.5). Pixel (7, 7)
    // has distance squared 0.5 and is opaque; corner (0, 0) has 112.5, which is not below 49, so
    // it is clear.
    ozmObject* LoadTexture(const char* name) override
    {
        ++loads;
        if (std::string(name) != "bulb.tga")
            return nullptr;
        auto* t = new ozmTexture;
        auto img = imgtest::MakeImage(16, 16, [](int x, int y) {
            const float dx = static_cast<float>(x) - 7.5f, dy = static_cast<float>(y) - 7.5f;
            return dx * dx + dy * dy < 49.0f ? 0xFFFFFFFFu : 0x00FFFFFFu;
        });
        img->hasAlpha = true;
        t->AssignImage(img.release(), 0, 0, -1);
        t->Recreate(0, true);
        return t;
    }
    int loads = 0;
};

// SetUp routes mesh drawing to this fixture's renderer and makes the camera current for the
// engine. Ambient is set to black, so only bulbs can brighten pixels. The camera starts 5 units
// back on -z, looking at the origin.
class Bulbs : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        scope = std::make_unique<zmtest::MaterialScope>(device_);
        ozmGetMeshSettings().renderer = &renderer;
        engine.currentCamera = &camera;
        renderer.ambientColour = 0xFF000000;
        LookFrom(ozmVector3(0, 0, -5));
    }
    void TearDown() override
    {
        // Lights are cleared while the renderer and material scope still exist, then the renderer
        // is unhooked before the scope and device go.
        lights.Clear();
        ozmGetMeshSettings().renderer = nullptr;
        scope.reset();
        zmtest::EngineDeviceTest::TearDown();
    }
    void LookFrom(const ozmVector3& eye)
    {
        camera.eye = eye;
        camera.viewMatrix.SetLookAt(eye, ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
        // Near plane 0.1, far plane 100, and field-of-view argument 1.0, with the aspect taken
        // from the target size. The view and projection are pushed to the device after every move.
        camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
        SetViewProjection(&camera.viewMatrix, &camera.projection);
    }
    // Every light gets diffuse (1, 0.5, 0.25), which reads back as about {255, 128, 64}. Each
    // light faces +z and is added enabled. The manager owns it from then on.
    ozmLight* Light(int32_t type, const ozmVector3& at, const char* bulb)
    {
        ozmLightDesc d;
        d.type = type;
        d.position = at;
        d.direction = ozmVector3(0, 0, 1);
        d.diffuse[0] = 1.0f, d.diffuse[1] = 0.5f, d.diffuse[2] = 0.25f;
        d.bulbTextureName = bulb;
        ozmLight* light = ozmNewDeviceLight(d);
        lights.AddLight(light, true);
        return light;
    }
    // Update lets the manager queue its bulbs, and Flush draws the queue, so a bulb only appears
    // after both calls.
    void DrawFrame()
    {
        Clear(0xFF000000);
        ASSERT_TRUE(lights.Update());
        ASSERT_TRUE(renderer.Flush());
    }
    // The pixel a world point lands on.
    void ToPixel(const ozmVector3& p, int& x, int& y) const
    {
        // Projects to normalised device coordinates, then maps x from -1..1 to 0..kWidth and flips
        // y so +1 lands on row 0. A point at the origin seen head-on maps to (kWidth / 2, kHeight
        // / 2).
        ozmVector3 c;
        ozmMatrix vp;
        vp.SetProduct(camera.viewMatrix, camera.projection);
        vp.TransformCoord(c, p);
        x = static_cast<int>((c.x * 0.5f + 0.5f) * kWidth);
        y = static_cast<int>((0.5f - c.y * 0.5f) * kHeight);
    }
    // Red above 40 counts as lit. Every test light has full red, except where a test sets it to 0.
    int LitPixels()
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += Pixel(x, y).r > 40 ? 1 : 0;
        return n;
    }

    BulbEngine engine; // first: it becomes the engine every part reaches
    std::unique_ptr<zmtest::MaterialScope> scope;
    ozmRendererDX9 renderer;
    ozmCamera camera;
    // Declared last, so it is destroyed first, before the camera, renderer, scope and engine it
    // uses.
    ozmLightManager lights;
};

TEST_F(Bulbs, APointLightsBulbGlowsInTheLightsColourWhereTheLightIs)
{
    const ozmVector3 at(1.0f, 0.5f, 0.0f);
    Light(OZM_LIGHT_POINT, at, "bulb.tga");
    ASSERT_EQ(lights.bulbCount, 1);

    DrawFrame();
    // bulbsShown starts off, so the first frame has a bulb counted but nothing drawn.
    EXPECT_EQ(LitPixels(), 0) << "bulbs are hidden until shown";

    lights.bulbsShown = true;
    DrawFrame();
    SavePng("bulb_point_light", "render");
    int x = 0, y = 0;
    ToPixel(at, x, y);
    EXPECT_TRUE(zmtest::Near(Pixel(x, y), zmtest::Rgb(255, 128, 64), 3)) << "the light's colour at the light";
    EXPECT_TRUE(zmtest::Near(Pixel(x + 8, y), zmtest::Rgb(0, 0, 0), 3)) << "a bulb of one unit across";
    EXPECT_TRUE(zmtest::Near(Pixel(kWidth / 2, kHeight / 2), zmtest::Rgb(0, 0, 0), 3));
    const int lit = LitPixels();
    // Between 12 and 60 lit pixels: enough for a disc, but fewer than a full square would give.
    EXPECT_GT(lit, 12);
    EXPECT_LT(lit, 60) << "the disc's clear corners are not drawn";

    // The light moves and changes colour: the bulb follows.
    lights.GetLight(0)->desc.position = ozmVector3(-1.0f, -0.5f, 0.0f);
    // With red at 0, the bulb reads {0, 128, 64} at its new place, and the old place turns black.
    lights.GetLight(0)->desc.diffuse[0] = 0.0f;
    DrawFrame();
    int mx = 0, my = 0;
    ToPixel(ozmVector3(-1.0f, -0.5f, 0.0f), mx, my);
    EXPECT_TRUE(zmtest::Near(Pixel(mx, my), zmtest::Rgb(0, 128, 64), 3));
    EXPECT_TRUE(zmtest::Near(Pixel(x, y), zmtest::Rgb(0, 0, 0), 3));
}

// From +x, a square fixed in the x-y plane would cover no pixels. A lit centre and more than 12
// lit pixels show the bulb turned towards the camera.
TEST_F(Bulbs, TheBulbFacesTheCameraFromTheSide)
{
    Light(OZM_LIGHT_SPOT, ozmVector3(0, 0, 0), "bulb.tga");
    lights.bulbsShown = true;
    // Seen along the x axis a square lying in the x-y plane would be edge on.
    LookFrom(ozmVector3(5, 0, 0));
    DrawFrame();
    SavePng("bulb_from_the_side", "render");
    EXPECT_TRUE(zmtest::Near(Pixel(kWidth / 2, kHeight / 2), zmtest::Rgb(255, 128, 64), 3));
    EXPECT_GT(LitPixels(), 12);
}

TEST_F(Bulbs, OnlyPointAndSpotLightsWithABulbTextureGetOne)
{
    struct Case {
        int32_t type;
        const char* texture;
        int bulbs;
    };
    // Directional types never get a bulb. For point lights, an empty name or a name the engine
    // cannot load ("missing.tga" returns null) gives none either.
    const Case cases[] = {
        {OZM_LIGHT_POINT, "bulb.tga", 1},
        {OZM_LIGHT_SPOT, "bulb.tga", 1},
        {OZM_LIGHT_DIRECTIONAL, "bulb.tga", 0},
        {OZM_LIGHT_DIRECTIONAL_UNSHADOWED, "bulb.tga", 0},
        {OZM_LIGHT_POINT, "", 0},
        {OZM_LIGHT_POINT, "missing.tga", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.texture);
        // Cleared each case, so bulbCount reflects only this case's light.
        lights.Clear();
        Light(c.type, ozmVector3(0, 0, 0), c.texture);
        EXPECT_EQ(lights.bulbCount, c.bulbs);
    }
}

// Removing a light takes its bulb off the screen and the count down at once. Clear leaves no bulbs
// and a null bulb list, so the next frame is black.
TEST_F(Bulbs, ABulbGoesWithItsLight)
{
    lights.bulbsShown = true;
    ozmLight* a = Light(OZM_LIGHT_POINT, ozmVector3(-1, 0, 0), "bulb.tga");
    Light(OZM_LIGHT_POINT, ozmVector3(1, 0, 0), "bulb.tga");
    ASSERT_EQ(lights.bulbCount, 2);
    DrawFrame();
    int ax = 0, ay = 0, bx = 0, by = 0;
    ToPixel(ozmVector3(-1, 0, 0), ax, ay);
    ToPixel(ozmVector3(1, 0, 0), bx, by);
    EXPECT_GT(Pixel(ax, ay).r, 200);
    EXPECT_GT(Pixel(bx, by).r, 200);

    ASSERT_TRUE(lights.RemoveLight(a, true));
    EXPECT_EQ(lights.bulbCount, 1);
    DrawFrame();
    EXPECT_LT(Pixel(ax, ay).r, 10) << "the removed light's bulb is gone";
    EXPECT_GT(Pixel(bx, by).r, 200);

    lights.Clear();
    EXPECT_EQ(lights.bulbCount, 0);
    EXPECT_EQ(lights.bulbs, nullptr);
    DrawFrame();
    EXPECT_EQ(LitPixels(), 0);
}

} // namespace
