// Material techniques on the headless device: each stage set-up draws a quad through the
// render queue with flat-coloured stage textures, and the read-back shows the combination.
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "load/imagetestutil.h"

#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/render/texture/ozmtexture.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"

#include <memory>

using namespace gfx;

namespace {

// A screen-filling quad in screen space, white, with three texture sets, drawn as a strip;
// queued like a mesh with the material's technique as its render type.
class TexturedQuad : public ozmRenderItem {
public:
    // Builds a full-target quad from (0, 0) to (width, height) at depth 0.5 with rhw 1 and white
    // vertex colour. Each of the three texture sets maps the quad to 0..1: the corner at x = width
    // gets u = 1, and x = 0 gets u = 0. Every stage therefore samples its 4 x 4 flat texture
    // across the whole screen. The render type is copied from the material's technique here, so
    // stage textures must be assigned before the quad is built.
    TexturedQuad(ozmMaterial* m, int width, int height)
    {
        vb.checkOnDelete = 0;
        vb.SetData(VF_SCREENPOS | VF_COLOR | VF_TEXTURE3, 4, nullptr, 0, 0);
        const float xs[4] = {0, static_cast<float>(width), 0, static_cast<float>(width)};
        const float ys[4] = {0, 0, static_cast<float>(height), static_cast<float>(height)};
        for (int i = 0; i < 4; ++i) {
            float* p = vb.At(vb.screenPos, i);
            p[0] = xs[i], p[1] = ys[i], p[2] = 0.5f, p[3] = 1.0f;
            *vb.At(vb.color, i) = 0xFFFFFFFF;
            for (int s = 0; s < 3; ++s) {
                float* uv = vb.At(vb.texture[s], i);
                uv[0] = xs[i] / static_cast<float>(width);
                uv[1] = ys[i] / static_cast<float>(height);
            }
        }
        material = m;
        // Read once: a technique change after construction does not reach this item.
        renderType = m->technique;
        vertexBuffer = &vb;
    }
    bool Draw(int) override { return DrawVertexBuffer(&vb, nullptr, true); }
    ozmVertexBufferDX9 vb;
};

class MaterialDevice : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        scope = std::make_unique<zmtest::MaterialScope>(device_);
    }
    void TearDown() override
    {
        scope.reset();
        zmtest::EngineDeviceTest::TearDown();
    }
    // A 4 x 4 texture of one colour (A8R8G8B8 word, opaque).
    ozmTexture* Flat(uint32_t rgb)
    {
        auto* t = new ozmTexture;
        auto img = imgtest::MakeImage(4, 4, [rgb](int, int) { return 0xFF000000u | rgb; });
        EXPECT_TRUE(t->AssignImage(img.release(), 0, 0, -1));
        EXPECT_TRUE(t->Recreate(0, true));
        EXPECT_NE(t->GetDeviceTexture(), nullptr);
        return t;
    }
    zmtest::ReportWatcher watcher;
    std::unique_ptr<zmtest::MaterialScope> scope;
    ozmRendererDX9 renderer;
};

// One colour split into 0..255 channels, for sums and products in the expected results.
struct Channels {
    int r, g, b;
};

// Takes the 0xRRGGBB bytes. For example, Of(0x604020) gives {96, 64, 32} and Of(0x302010) gives
// {48, 32, 16}.
Channels Of(uint32_t rgb)
{
    return {static_cast<int>(rgb >> 16 & 255), static_cast<int>(rgb >> 8 & 255), static_cast<int>(rgb & 255)};
}

TEST_F(MaterialDevice, EachTechniqueCombinesItsStagesOnTheDevice)
{
    // With these colours, technique 2 expects {144, 96, 48}. Technique 4 takes that sum and
    // modulates it with the detail {128, 255, 64}. Technique 10 has no textures, so the white
    // vertex colour shows through as {255, 255, 255}.
    const uint32_t diffuse = 0x604020, env = 0x302010, detail = 0x80FF40;
    const Channels d = Of(diffuse), e = Of(env), t = Of(detail);
    // Integer modulate, rounding down. For red: mod(144, 128) = 18432 / 255 = 72. The pixel check
    // allows 3 either way for the device's own rounding.
    auto mod = [](int a, int b) { return a * b / 255; };
    struct Case {
        const char* name;
        bool hasDiffuse, envObject, envName, hasDetail;
        bool multi;
        int technique;
        Channels expected;
    } cases[] = {
        {"technique00_diffuse", true, false, false, false, true, 0, d},
        {"technique01_environment", false, true, false, false, true, 1, e},
        {"technique02_diffuse_plus_env",
         true,
         true,
         false,
         false,
         true,
         2,
         {d.r + e.r, d.g + e.g, d.b + e.b}},
        // Stage 1 is disabled in set-up 3, so the device ends the cascade before the detail.
        {"technique03_cascade_ends", true, false, true, true, true, 3, d},
        {"technique04_env_then_detail",
         true,
         true,
         false,
         true,
         true,
         4,
         {mod(d.r + e.r, t.r), mod(d.g + e.g, t.g), mod(d.b + e.b, t.b)}},
        {"technique10_untextured", false, false, false, false, true, 10, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs with multitexture on; the flag is shared material state, so it is set
        // again for each case.
        ozmGetMaterialServices().multitexture = c.multi;
        auto* m = new ozmWinMaterial;
        if (c.hasDiffuse)
            m->AssignStageTexture(OZM_STAGE_DIFFUSE, Flat(diffuse));
        if (c.envObject)
            m->AssignStageTexture(OZM_STAGE_ENVIRONMENT, Flat(env));
        if (c.envName)
            m->SetEnvironmentTextureName("named-only.bmp");
        if (c.hasDetail)
            m->AssignStageTexture(OZM_STAGE_DETAIL, Flat(detail));
        // The technique follows from which stage textures or names were assigned. It is checked
        // before drawing, so a wrong choice stops the case before its colour is compared.
        ASSERT_EQ(m->technique, c.technique);
        TexturedQuad quad(m, kWidth, kHeight);
        // Cleared to opaque black, so a quad that draws nothing reads {0, 0, 0} and fails every
        // case except none.
        Clear(0xFF000000);
        ASSERT_TRUE(renderer.DrawNow(&quad));
        SavePng(std::string("material_") + c.name, "render");
        // The centre pixel is well inside the quad and away from its edges.
        const zmtest::Bgra got = Pixel(kWidth / 2, kHeight / 2);
        EXPECT_TRUE(zmtest::Near(got, zmtest::Rgb(c.expected.r, c.expected.g, c.expected.b), 3));
        // Releases the material each case; the stage textures assigned to it go with it.
        m->Release(true);
    }
}

// Technique 7 draws in passes. Pass 0 selects the diffuse texture alone on stage 0 and disables
// stage 1. Pass 1 binds the environment texture to stage 0 with an ADD colour op. Asking for pass
// 2 fails because only two passes exist, while technique 9 still accepts pass 2.
TEST_F(MaterialDevice, MultiPassFormsDrawTheirOwnStages)
{
    auto* m = new ozmWinMaterial;
    m->AssignStageTexture(OZM_STAGE_DIFFUSE, Flat(0x604020));
    m->AssignStageTexture(OZM_STAGE_ENVIRONMENT, Flat(0x302010));
    ASSERT_TRUE(m->ApplyTechnique(7, 0));
    DWORD op = 0;
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_SELECTARG1));
    device_->GetTextureStageState(1, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_DISABLE));
    ASSERT_NE(m->StageTexture(OZM_STAGE_DIFFUSE), nullptr);
    EXPECT_EQ(device_->GetTexture(0), m->StageTexture(OZM_STAGE_DIFFUSE));
    ASSERT_TRUE(m->ApplyTechnique(7, 1));
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_ADD));
    EXPECT_EQ(device_->GetTexture(0), m->StageTexture(OZM_STAGE_ENVIRONMENT));
    EXPECT_FALSE(m->ApplyTechnique(7, 2)) << "technique 7 has two passes";
    EXPECT_TRUE(m->ApplyTechnique(9, 2));
    m->Release(true);
}

// With plainModulate as the material is constructed, ApplyStage passes MODULATE through unchanged.
// After plainModulate is cleared, the same request reaches the device as MODULATE2X.
TEST_F(MaterialDevice, ModulateDoublesUnlessBothPlainSettingsAreOn)
{
    auto* m = new ozmWinMaterial;
    m->AssignStageTexture(OZM_STAGE_DIFFUSE, Flat(0x604020));
    DWORD op = 0;
    m->ApplyStage(0, D3DTOP_MODULATE, 0);
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE));
    m->plainModulate = false;
    m->ApplyStage(0, D3DTOP_MODULATE, 0);
    device_->GetTextureStageState(0, D3DTSS_COLOROP, &op);
    EXPECT_EQ(op, static_cast<DWORD>(D3DTOP_MODULATE2X));
    m->Release(true);
}

// ApplyColours first sends the colours as they stand, then advances them by their tracks. Track 0
// runs from 0 at time 0 to 1 at time 1, so at material time 0.5 it sets diffuse red to 0.5 for the
// next call. Green stays at the 0.5 from SetDiffuse, so the second call sends 0.5 for both.
TEST_F(MaterialDevice, ColoursAndTheirTracksReachTheDevice)
{
    auto* m = new ozmWinMaterial;
    m->SetDiffuse(0.25f, 0.5f, 0.75f);
    m->tracks[0].AddKey(0.0f, 0.0f);
    m->tracks[0].AddKey(1.0f, 1.0f);
    ozmGetMaterialServices().materialTime = 0.5f;
    ASSERT_TRUE(m->ApplyColours());
    D3DMATERIAL9 got;
    device_->GetMaterial(&got);
    EXPECT_EQ(got.Diffuse.r, 0.25f) << "the values as they stood are sent";
    EXPECT_EQ(m->diffuse[0], 0.5f) << "the track moved the value for the next time";
    ASSERT_TRUE(m->ApplyColours());
    device_->GetMaterial(&got);
    EXPECT_EQ(got.Diffuse.r, 0.5f);
    EXPECT_EQ(got.Diffuse.g, 0.5f);
    m->Release(true);
}

} // namespace
