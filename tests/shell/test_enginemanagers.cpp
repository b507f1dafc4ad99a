// The engine object with its managers on the headless device: a textured, lit mesh and a mesh
// drawn through an effect go through the engine's own render queue, and a device reset brings
// back the same picture (textures, mesh buffers, effect and lights made again). The managers
// live exactly as long as the engine.
#include "load/imagetestutil.h"

#include "engine/core/ozmcamera.h"
#include "engine/load/ozmloader.h"
#include "engine/load/ozmtgawriter.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/texture/ozmtexture.h"
#include "engine/shell/ozmapplication.h"
#include "engine/shell/ozmplatformsystem.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/pictureoutput.h"
#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace gfx;

namespace {

// ARGB words, the form the TGA textures are built from.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr float kLightLevel = 0.6f; // the white light's diffuse; a lit texel shows 0.6 of itself

// Samples the effect's own texture and scales it by the first light's colour, so the picture
// shows that the program, its texture binding and the light manager's light all took part.
const char* kEffect = R"(@technique Default
@vertex
in vec3 inPosition;
in vec3 inNormal;
in vec2 inTexCoord0;
uniform mat4 World[1];
uniform mat4 ViewProj;
out vec2 uv;
void main() { uv = inTexCoord0; gl_Position = ViewProj * World[0] * vec4(inPosition, 1.0); }
@fragment
in vec2 uv;
uniform sampler2D Tex;
uniform vec4 LightColour;
out vec4 outColor;
void main() { outColor = vec4(texture(Tex, uv).rgb * LightColour.rgb, 1.0); }
)";

// The effect's description: the shader file, the vertex layout, bindings for the world and
// view-projection matrices, the texture Tex loaded from green.tga, and LightColour tied to a
// light. The test expects that light to be the white directional one, since the effect square
// shows 0.6 green.
const char* kDescription = "lighttex.glsl\n"
                           "format position normal texture1\n"
                           "world World 1\n"
                           "viewproj ViewProj\n"
                           "texture Tex green.tga\n"
                           "spotlight_infinite LightColour\n";

// Plain ints, so Near can subtract channels without wrapping.
struct Rgb {
    int r = 0, g = 0, b = 0;
};

// Creates a full ozmApplication on the platform system for each test and shuts it down afterwards.
// Textures, shader files and descriptions go into a temporary folder that the engine uses as its
// texture folder.
class EngineManagers : public ::testing::Test {
protected:
    static constexpr int kWidth = 320; // display-mode index 0
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        // One platform object serves as both graphics and window system, and both must be set
        // before Create.
        app.engine.SetGraphicsSystem(&system);
        app.engine.SetWindowSystem(&system);
        ozmDisplaySettings settings;
        settings.showConfigDialog = 0;
        settings.mode = -2;
        settings.smallWindowMode = 0;
        // Every later draw needs the device that Create makes.
        ASSERT_TRUE(app.Create(settings));
        ASSERT_NE(Device(), nullptr);
        // Bare file names such as "redblue.tga" resolve against this folder.
        app.engine.SetTextureFolder(dir.Path().string().c_str(), false);
    }
    void TearDown() override { app.Shutdown(); }

    // Returns null when the engine holds no device, which DrawFrame checks before drawing.
    gfx::Device* Device() { return app.engine.Device() ? app.engine.Device()->Gfx() : nullptr; }

    void WriteTexture(const std::string& name, uint32_t left, uint32_t right)
    {
        // The left column takes left and the right column right, so u below 0.5 samples left and
        // above samples right.
        auto img = imgtest::MakeImage(2, 2, [=](int x, int) { return x ? right : left; });
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ozmWriteTga(*img, {32, false, false}, bytes));
        zmtest::WriteBytes(dir / name, bytes.data(), bytes.size());
    }

    // A 1.6 x 1.6 square facing the camera, centred at (x, 0, 0), texture u running left to right.
    static ozmMesh* Square(float x, ozmMaterial* material)
    {
        // Vertices run top-left, top-right, bottom-left, bottom-right; indices 0,1,2 and 2,1,3
        // cover the square with two triangles.
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(VF_POSITION | VF_NORMAL | VF_TEXTURE1, 4, nullptr, 0, 0);
        const float xs[4] = {-0.8f, 0.8f, -0.8f, 0.8f}, ys[4] = {0.8f, 0.8f, -0.8f, -0.8f};
        for (int i = 0; i < 4; ++i) {
            float* p = vb->At(vb->position, i);
            p[0] = x + xs[i], p[1] = ys[i], p[2] = 0.0f;
            float* n = vb->At(vb->normal, i);
            // The normal points along -z, toward the camera at z = -4, so the +z light hits the
            // square head-on.
            n[0] = 0.0f, n[1] = 0.0f, n[2] = -1.0f;
            float* t = vb->At(vb->texture[0], i);
            // v is 0 on the top edge and 1 on the bottom.
            t[0] = xs[i] < 0 ? 0.0f : 1.0f, t[1] = ys[i] > 0 ? 0.0f : 1.0f;
        }
        const uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
        auto* ib = new ozmIndexBuffer;
        ib->SetData(6, idx, 6);
        auto* mesh = new ozmMesh;
        mesh->SetVertexBuffer(vb);
        mesh->SetIndexBuffer(ib);
        mesh->SetMaterial(material, false);
        return mesh;
    }

    static ozmWinMaterial* TexturedMaterial(const char* texture)
    {
        auto* m = new ozmWinMaterial;
        // White diffuse and black ambient leave the light alone to scale the texture, so a texel
        // shows at 0.6 of its colour.
        m->SetDiffuse(1, 1, 1);
        m->SetAmbient(0, 0, 0);
        // EXPECT rather than ASSERT, so the function still returns the material when loading
        // fails.
        EXPECT_TRUE(m->SetDiffuseTexture(texture, true, 0));
        return m;
    }

    void AddWhiteLight()
    {
        ozmLightDesc d;
        d.type = OZM_LIGHT_DIRECTIONAL;
        // Shines along +z, straight against the squares' -z normals.
        d.direction = ozmVector3(0, 0, 1);
        for (int i = 0; i < 3; ++i)
            d.diffuse[i] = kLightLevel;
        ozmLight* light = app.engine.NewLight(d);
        ASSERT_NE(dynamic_cast<ozmDX9Light*>(light), nullptr) << "the engine makes device lights";
        app.engine.lights.AddLight(light, true);
    }

    // One frame as a scene draws it: camera, ambient, the meshes queued into the engine's
    // queue, one flush; the back buffer read back top row first.
    std::vector<uint8_t> DrawFrame(const std::vector<ozmMesh*>& meshes)
    {
        gfx::Device* d = Device();
        // 320 x 240 x 4 bytes, returned zero-filled when there is no device.
        std::vector<uint8_t> bgra(static_cast<size_t>(kWidth) * kHeight * 4);
        if (!d)
            return bgra;
        EXPECT_EQ(d->BeginScene(), S_OK);
        app.engine.Clear(0xFF000000, true);
        // Black ambient keeps the picture lit by the white light alone.
        app.engine.lights.SetAmbient(0xFF000000, true);
        app.engine.currentCamera = &camera;
        SetViewProjection(&camera.viewMatrix, &camera.projection);
        const ozmMatrix identity;
        // Meshes are only queued here, with an identity world; nothing reaches the device until
        // Flush.
        for (ozmMesh* mesh : meshes)
            EXPECT_TRUE(mesh->QueueAt(&identity, 0, true));
        EXPECT_TRUE(app.engine.renderer.Flush());
        const RECT r{0, 0, kWidth, kHeight};
        // The read happens before EndScene, with a row stride of 320 x 4 bytes.
        EXPECT_EQ(d->ReadPixels(r, bgra.data(), kWidth * 4), S_OK);
        EXPECT_EQ(d->EndScene(), S_OK);
        return bgra;
    }

    static Rgb At(const std::vector<uint8_t>& bgra, int x, int y)
    {
        const uint8_t* p = &bgra[(static_cast<size_t>(y) * kWidth + x) * 4];
        // Bytes lie in B, G, R, A order, so the channels are picked in reverse.
        return Rgb{p[2], p[1], p[0]};
    }

    static void SavePng(const std::string& name, const std::vector<uint8_t>& bgra)
    {
        EXPECT_TRUE(zmtest::WritePng(zmtest::OutputPath(name, "load"), bgra.data(), kWidth, kHeight, 1));
    }

    zmtest::TempDir dir;
    ozmPlatformSystem system;
    ozmApplication app;
    ozmCamera camera;
};

::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance = 6)
{
    // Each channel must be within tolerance, 6 by default, which absorbs rounding in lighting and
    // sampling.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want ("
                                         << want.r << ", " << want.g << ", " << want.b << ")";
}

TEST_F(EngineManagers, LitTexturedAndEffectMeshesLookTheSameAfterADeviceReset)
{
    // redblue textures the plain square. green.tga is the effect's own texture, so the effect
    // square shows green even though its material also names redblue.
    WriteTexture("redblue.tga", kRed, kBlue);
    WriteTexture("green.tga", kGreen, kGreen);
    zmtest::WriteText(dir / "lighttex.glsl", kEffect);
    zmtest::WriteText(dir / "lighttex.txt", kDescription);

    camera.viewMatrix.SetLookAt(ozmVector3(0, 0, -4), ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
    camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
    AddWhiteLight();

    ozmMesh* lit = Square(-1.0f, TexturedMaterial("redblue.tga"));
    ozmWinMaterial* effectMaterial = TexturedMaterial("redblue.tga");
    effectMaterial->SetEffectName((dir / "lighttex.txt").c_str());
    ozmMesh* tinted = Square(1.0f, effectMaterial);
    ASSERT_NE(tinted->effect, nullptr) << "the material's effect comes from the engine's effect list";
    EXPECT_EQ(app.engine.effects.Count(), 1);

    const std::vector<uint8_t> before = DrawFrame({lit, tinted});
    SavePng("engine_before_reset.png", before);

    // Probes at the texel centres of each square (the squares span x -1.8..-0.2 and 0.2..1.8
    // in world units; texels repeat, so the square's edges blend the two colours).
    auto column = [](float worldX) {
        // Half the visible width at the squares' depth: the camera is 4 units away and tan(0.5)
        // gives the half height for the 1.0 field of view, widened by 320/240. That comes to about
        // 2.913, so world x -1.4 maps to column 83 and 0.6 to column 192.
        const float halfWidth = 4.0f * std::tan(0.5f) * static_cast<float>(kWidth) / kHeight;
        return static_cast<int>((worldX / halfWidth * 0.5f + 0.5f) * kWidth);
    };
    const int y = kHeight / 2;
    // 0.6 x 255 rounded: 153.
    const int lev = static_cast<int>(kLightLevel * 255.0f + 0.5f);
    EXPECT_TRUE(Near(At(before, column(-1.4f), y), {lev, 0, 0})) << "lit red texels";
    EXPECT_TRUE(Near(At(before, column(-0.6f), y), {0, 0, lev})) << "lit blue texels";
    EXPECT_TRUE(Near(At(before, column(0.6f), y), {0, lev, 0})) << "the effect's own texture under the light";
    EXPECT_TRUE(Near(At(before, column(1.4f), y), {0, lev, 0}));
    // Pixel (2, 2) lies outside both squares.
    EXPECT_TRUE(Near(At(before, 2, 2), {0, 0, 0})) << "the cleared background";

    // The meshes and materials outlive the reset; the next frame matches only if textures,
    // buffers, effect and lights are made again.
    ASSERT_TRUE(app.ResetDisplay());
    ASSERT_NE(Device(), nullptr);
    const std::vector<uint8_t> after = DrawFrame({lit, tinted});
    SavePng("engine_after_reset.png", after);

    int differing = 0;
    // A byte counts as different only if it moves by more than 2.
    for (size_t i = 0; i < before.size(); ++i)
        differing += std::abs(before[i] - after[i]) > 2 ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the frame after the reset differs from the one before it";
    EXPECT_TRUE(Near(At(after, column(0.6f), y), {0, lev, 0})) << "the effect and its texture came back";

    // The test made these meshes, so it releases them itself.
    lit->Release(true);
    tinted->Release(true);
}

TEST_F(EngineManagers, LiveExactlyAsLongAsTheEngine)
{
    ozmEngine& e = app.engine;
    // Each global accessor must point into this engine, not a copy.
    EXPECT_EQ(ozmGetTextureManager(), &e.textures) << "materials load through the engine's manager";
    EXPECT_EQ(ozmGetMeshSettings().renderer, &e.renderer) << "meshes queue into the engine's queue";
    EXPECT_EQ(e.modelCache, e.loader.get()) << "entities load models through the engine's loader";
    EXPECT_NE(ozmEffect::services, nullptr);
    EXPECT_TRUE(e.textures.reportFailures) << "the application's start resets the loader";

    // Scene-graph lights and bulb textures come from the engine's own factories.
    ozmLightDesc d;
    d.type = OZM_LIGHT_POINT;
    // A point light from the engine must come back as ozmLightKind0; the unique_ptr deletes it
    // when the test ends.
    std::unique_ptr<ozmLight> light(gEngine->NewLight(d));
    EXPECT_NE(dynamic_cast<ozmLightKind0*>(light.get()), nullptr);
    WriteTexture("a.tga", kRed, kRed);
    WriteTexture("b.tga", kBlue, kBlue);
    ozmObject* a = gEngine->LoadTexture("a.tga");
    ASSERT_NE(a, nullptr);
    // Loading through gEngine registers the texture in this engine's manager under its file name.
    EXPECT_EQ(a, e.textures.FindByName("a.tga")) << "textures are shared through the manager";
    auto* b = static_cast<ozmTextureBase*>(gEngine->LoadTexture("b.tga"));
    ASSERT_NE(b, nullptr);

    // The application's texture restore renumbers the manager's textures in order.
    ASSERT_TRUE(app.RestoreTextures());
    // Ids follow load order: a first, b second.
    EXPECT_EQ(static_cast<ozmTextureBase*>(a)->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    // After the restore, b holds a device texture again.
    EXPECT_TRUE(b->HasDeviceTexture());
    a->Release(true);
    b->Release(true);
}

// Needs no fixture, so the application can be destroyed inside the test.
TEST(EngineManagersLifetime, NothingReachesAnEngineThatWent)
{
    // Declared first, so the platform system outlives the application.
    ozmPlatformSystem system;
    {
        ozmApplication app;
        EXPECT_EQ(ozmGetTextureManager(), &app.engine.textures);
        EXPECT_EQ(ozmGetResourceRegistry(), &app.engine.resources);
    }
    // Once the application is gone, each global accessor is cleared rather than left pointing at
    // the destroyed engine.
    EXPECT_EQ(ozmGetTextureManager(), nullptr);
    EXPECT_EQ(ozmGetMeshSettings().renderer, nullptr);
    EXPECT_EQ(ozmEffect::services, nullptr);
    EXPECT_EQ(ozmGetResourceRegistry(), nullptr);
}

} // namespace
