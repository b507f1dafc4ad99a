// Effects on the headless device: a GLSL effect tints a mesh drawn through the queue and
// receives its world matrix; a missing or broken effect file leaves the mesh to the fixed
// pipeline and is reported once.
#include "render/drawtestitems.h"
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/render/draw/ozmeffectlist.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "testsupport/reportwatcher.h"
#include "testsupport/testsupport.h"

using namespace gfx;

namespace {

const char* const kTintEffect = zmtest::kTintEffectText;

// Besides naming tint.glsl, the description sets the vertex format that formatMask is checked
// against, a world-matrix array of one, the view-projection and a Tint constant of (0, 1, 0, 1),
// which is why the red square reads back as pure green.
const char* kTintDescription = "tint.glsl\n"
                               "format position color\n"
                               "world World 1\n"
                               "viewproj ViewProj\n"
                               "constant float4 Tint 0 1 0 1\n";

// A red square in the middle of the screen, in clip space (identity view and projection).
class Square : public ozmRenderItem {
public:
    // With onDevice false the vertices stay in the system copy only. With true a device buffer of
    // the same format is created and filled, so one test covers both draw paths.
    explicit Square(bool onDevice)
    {
        vb.checkOnDelete = 0;
        vb.SetData(VF_POSITION | VF_COLOR, 4, nullptr, 0, 0);
        // The square spans -0.25 to 0.25 in x and y at depth 0.5, each vertex coloured opaque red,
        // so it covers the centre pixel before any world matrix moves it.
        const float xs[4] = {-0.25f, 0.25f, -0.25f, 0.25f}, ys[4] = {0.25f, 0.25f, -0.25f, -0.25f};
        for (int i = 0; i < 4; ++i) {
            float* p = vb.At(vb.position, i);
            p[0] = xs[i], p[1] = ys[i], p[2] = 0.5f;
            *vb.At(vb.color, i) = 0xFFFF0000;
        }
        if (onDevice) {
            vb.deviceFormat = vb.format;
            vb.deviceVertexCount = 4;
            vb.useDeclaration = true;
            vb.CreateDevice();
            vb.Upload();
        }
        // The queue and effect reach the buffer and world matrix through these pointers, so a
        // Square must outlive the queue that draws it; each test that queues one declares it
        // before the queue.
        vertexBuffer = &vb;
        worldMatrix = &world;
    }
    bool Draw(int) override
    {
        // A mesh forgets the bound buffers before it draws.
        ozmForgetBufferCache();
        drawn = DrawVertexBuffer(&vb, nullptr, true);
        return drawn;
    }
    ozmVertexBufferDX9 vb;
    ozmMatrix world;
    bool drawn = false;
};

class Effects : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        const ozmMatrix identity;
        SetViewProjection(&identity, &identity);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_LIGHTING, 0); // the fallback draws in the material's colour alone
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        zmtest::WriteText(dir_ / name, text);
        return dir_ / name;
    }
    zmtest::TempDir dir_;
};

} // namespace

TEST_F(Effects, AnEffectTintsAMeshDrawnThroughTheQueue)
{
    zmtest::ReportWatcher watch;
    Write("tint.glsl", kTintEffect);
    // The effect file is found beside the description file.
    ozmEffectList list;
    ozmEffect* effect = list.LoadEffect(Write("tint.fxd", kTintDescription).c_str());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->formatMask, static_cast<uint32_t>(VF_POSITION | VF_COLOR));

    // The same effect is drawn once from the system copy and once from a device buffer, and the
    // saved images get different names.
    for (bool onDevice : {false, true}) {
        Clear(0xFF000000);
        Square square(onDevice);
        square.effect = effect;
        // Moving by 0.5 in clip x shifts the square from -0.25..0.25 to 0.25..0.75, which is why
        // column 48 is expected green and the centre column 32 black.
        square.world.MakeTranslation(ozmVector3(0.5f, 0.0f, 0.0f)); // a quarter screen to the right
        ozmRendererDX9 queue;
        queue.Queue(&square);
        ASSERT_TRUE(queue.Flush());
        SavePng(onDevice ? "effect_tint_device" : "effect_tint_user_pointer", "render");
        EXPECT_TRUE(square.drawn);
        EXPECT_TRUE(zmtest::Near(Pixel(48, 24), zmtest::Rgb(0, 255, 0), 2))
            << "tinted and moved by the world matrix";
        EXPECT_TRUE(zmtest::Near(Pixel(32, 24), zmtest::Rgb(0, 0, 0), 2))
            << "nothing left where the untransformed mesh was";
        // Both the device and the low-level state must hold no effect once the flush returns, so a
        // later plain draw is not tinted.
        EXPECT_EQ(device_->GetCurrentEffect(), nullptr) << "the effect ends with the draw";
        EXPECT_EQ(ozmLowLevel().currentEffect, nullptr);
    }
    EXPECT_TRUE(watch.Messages().empty());
}

TEST_F(Effects, MissingOrBrokenEffectsFallBackToTheFixedPipeline)
{
    zmtest::ReportWatcher watch;
    Write("broken.glsl",
          "@technique Default\n@vertex\nvoid main() { this is not code }\n@fragment\nvoid main() {}\n");
    // nowhere.glsl is never written, so this description points at a missing shader; broken.glsl
    // exists, but its vertex stage is not valid code.
    const std::string missing = Write("missing.fxd", "nowhere.glsl\nconstant float4 Tint 0 1 0 1\n");
    const std::string broken = Write("broken.fxd", "broken.glsl\nconstant float4 Tint 0 1 0 1\n");
    ozmEffectList list;
    EXPECT_EQ(list.LoadEffect(missing.c_str()), nullptr);
    EXPECT_EQ(list.LoadEffect(broken.c_str()), nullptr);
    // Loading the broken description a second time fails again, but per the count below it adds no
    // second report.
    EXPECT_EQ(list.LoadEffect(broken.c_str()), nullptr);
    EXPECT_EQ(list.LoadEffect((dir_ / "no description").c_str()), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(watch.Count("Effect not loaded"), 3) << "each failing file is reported once";

    // The mesh has no effect and draws its own colours.
    Square square(false);
    ozmRendererDX9 queue;
    queue.Queue(&square);
    ASSERT_TRUE(queue.Flush());
    SavePng("effect_fallback", "render");
    // With lighting off from SetUp and no effect, the fixed pipeline leaves the centre pixel the
    // square's own red.
    EXPECT_TRUE(zmtest::Near(Pixel(32, 24), zmtest::Rgb(255, 0, 0), 2));
}

TEST_F(Effects, AFailedDrawStillEndsTheEffect)
{
    Write("tint.glsl", kTintEffect);
    ozmEffectList list;
    ozmEffect* effect = list.LoadEffect(Write("tint.fxd", kTintDescription).c_str());
    ASSERT_NE(effect, nullptr);
    Square square(false);
    uint8_t* data = square.vb.data;
    square.vb.SetExternalData(nullptr, false); // no vertices to draw from
    // Setting the low-level effect directly, without a queue, leaves DrawVertexBuffer itself to
    // deal with the effect when the draw fails.
    ozmLowLevel().currentEffect = effect;
    EXPECT_FALSE(DrawVertexBuffer(&square.vb, nullptr, true));
    EXPECT_FALSE(effect->HasBegun());
    EXPECT_EQ(device_->GetCurrentEffect(), nullptr);
    ozmLowLevel().currentEffect = nullptr;
    square.vb.SetExternalData(data, false);
    square.vb.SetExternalData(nullptr, false);
    delete[] data;
}

TEST_F(Effects, WorldMatricesGoToTheNamedArray)
{
    Write("tint.glsl", kTintEffect);
    ozmEffectList list;
    ozmEffect* effect = list.LoadEffect(
        Write("w.fxd", "tint.glsl\nformat position\nworld World 2\nmodelviewproj WVP\n").c_str());
    ASSERT_NE(effect, nullptr);
    ozmMatrix m;
    m.MakeTranslation(ozmVector3(1, 2, 3));
    ozmLowLevel().currentEffect = effect;
    // World matrices set while the effect is current reach its World array; index 2 is set but has
    // no slot.
    SetWorldMatrix(1, &m);
    SetWorldMatrix(2, &m);
    SetWorldMatrix(0, &m);
    ozmLowLevel().currentEffect = nullptr;
    // The effect keeps a pointer to world 0, not a copy, so m must live until Apply reads it.
    EXPECT_EQ(effect->world0, &m);
    effect->Apply();
    bool world0 = false, world1 = false, world2 = false, wvp = false;
    for (const Effect::Param& p : effect->DeviceEffect()->Params()) {
        world0 |= p.name == "World[0]";
        // Element 13 of a translation matrix holds its y offset, 2 here; element 12 holds x, 1.
        world1 |= p.name == "World[1]" && p.values[13] == 2.0f;
        world2 |= p.name == "World[2]";
        wvp |= p.name == "WVP" && p.values[12] == 1.0f; // world 0 x identity view-projection
    }
    EXPECT_TRUE(world0);
    EXPECT_TRUE(world1);
    EXPECT_FALSE(world2) << "index 2 lies past a count of 2";
    EXPECT_TRUE(wvp);
}
