// Software vertex processing of a vertex range: blended, projected, lit vertices written into
// the destination device buffer, read back and compared with values worked out by hand.
#include "testsupport/enginedevice.h"

#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"

#include <cstring>
#include <vector>

using namespace gfx;

namespace {

struct Out {
    float x = 0, y = 0, z = 0, rhw = 0;
    uint32_t diffuse = 0;
    float u = 0, v = 0;
};

struct In {
    float position[3];
    float weight0; // the second weight makes the sum 1
    uint8_t index0, index1;
    float normal[3];
    uint32_t colour;
    float u, v;
};

class VertexProcessing : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        vb.checkOnDelete = 0;
    }
    void TearDown() override
    {
        vb.ReleaseDevice();
        SetVertexBlend(0);
        SetIndexedVertexBlend(false);
        for (int i = 0; i < 4; ++i)
            SetWorldMatrix(i, nullptr);
        zmtest::EngineDeviceTest::TearDown();
    }

    // A skinned buffer made for software processing: the source keeps the skin, the
    // destination takes pretransformed positions, colours and texture coordinates.
    void Make(const std::vector<In>& vertices)
    {
        const int n = static_cast<int>(vertices.size());
        vb.SetData(VF_POSITION | VF_WEIGHT2 | VF_WEIGHTINDEX | VF_NORMAL | VF_COLOR | VF_TEXTURE1, n, nullptr,
                   0, 0);
        for (int i = 0; i < n; ++i) {
            const In& in = vertices[static_cast<size_t>(i)];
            std::memcpy(vb.At(vb.position, i), in.position, 12);
            *vb.At(vb.weights[0], i) = in.weight0;
            *vb.At(vb.weights[1], i) = 1.0f - in.weight0;
            vb.At(vb.weightIndex, i)[0] = in.index0;
            vb.At(vb.weightIndex, i)[1] = in.index1;
            std::memcpy(vb.At(vb.normal, i), in.normal, 12);
            *vb.At(vb.color, i) = in.colour;
            vb.At(vb.texture[0], i)[0] = in.u;
            vb.At(vb.texture[0], i)[1] = in.v;
        }
        vb.sourceFormat = vb.format;
        vb.deviceFormat = VF_SCREENPOS | VF_COLOR | VF_TEXTURE1;
        vb.deviceVertexCount = n;
        vb.twoStreams = true;
        ASSERT_TRUE(vb.CreateDevice());
        ASSERT_TRUE(vb.Upload());
    }

    Out Read(int v)
    {
        Out o;
        int stride = 0;
        uint8_t* locked = vb.Lock(1, &stride);
        EXPECT_NE(locked, nullptr);
        if (!locked)
            return o;
        std::memcpy(&o.x, vb.DeviceScreenPos(locked, v), 16);
        std::memcpy(&o.diffuse, vb.DeviceDiffuse(locked, v), 4);
        std::memcpy(&o.u, vb.DeviceTexture(locked, v, 0), 8);
        vb.Unlock(1);
        return o;
    }

    // Identity view and projection: clip space is world space and w is 1, so the 64 x 48
    // viewport puts x at (1 + x) * 32 and y at (1 - y) * 24.
    static void FlatCamera()
    {
        const ozmMatrix identity;
        SetViewProjection(&identity, &identity);
    }

    static ozmMatrix Translation(float x, float y, float z)
    {
        ozmMatrix m;
        m.MakeTranslation(ozmVector3(x, y, z));
        return m;
    }

    zmtest::ReportWatcher watcher;
    ozmVertexBufferDX9 vb;
};

TEST_F(VertexProcessing, BlendsTheWorldMatricesAndMapsToTheViewport)
{
    Make({
        {{0, 0, 0.5f}, 0.25f, 0, 0, {0, 0, -1}, 0xFF336699, 0.5f, 0.75f},
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, -1}, 0xFF336699, 0.125f, 0.25f},
        {{0.5f, 0.5f, 0.25f}, 0.0f, 0, 0, {0, 0, -1}, 0xFF336699, 1.0f, 0.0f},
    });
    FlatCamera();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    const ozmMatrix w0 = Translation(0.5f, 0, 0), w1 = Translation(0, 0.5f, 0);
    SetWorldMatrix(0, &w0);
    SetWorldMatrix(1, &w1);
    SetVertexBlend(2); // one stored weight, the second makes the sum 1
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 3));

    struct Want {
        float x, y, z;
        float u, v;
    };
    // Vertex 0: 0.25 of (0.5, 0) and 0.75 of (0, 0.5) = (0.125, 0.375).
    // Vertex 1: all of world 0 = (0.5, 0). Vertex 2: all of world 1 = (0.5, 1.0).
    const Want want[3] = {
        {36.0f, 15.0f, 0.5f, 0.5f, 0.75f},
        {48.0f, 24.0f, 0.5f, 0.125f, 0.25f},
        {48.0f, 0.0f, 0.25f, 1.0f, 0.0f},
    };
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        const Out o = Read(v);
        EXPECT_FLOAT_EQ(o.x, want[v].x);
        EXPECT_FLOAT_EQ(o.y, want[v].y);
        EXPECT_FLOAT_EQ(o.z, want[v].z);
        EXPECT_FLOAT_EQ(o.rhw, 1.0f);
        EXPECT_EQ(o.diffuse, 0xFF336699u) << "unlit vertices keep their colour";
        EXPECT_FLOAT_EQ(o.u, want[v].u);
        EXPECT_FLOAT_EQ(o.v, want[v].v);
    }
}

TEST_F(VertexProcessing, IndexedBlendingPicksMatricesByTheIndexBytes)
{
    Make({{{0, 0, 0.5f}, 0.5f, 3, 1, {0, 0, -1}, 0xFFFFFFFF, 0, 0}});
    FlatCamera();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    const ozmMatrix w1 = Translation(0, -0.5f, 0), w3 = Translation(1.0f, 0, 0);
    SetWorldMatrix(1, &w1);
    SetWorldMatrix(3, &w3);
    SetVertexBlend(2);
    SetIndexedVertexBlend(true);
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 1));
    // 0.5 of (1, 0) and 0.5 of (0, -0.5) = (0.5, -0.25).
    const Out o = Read(0);
    EXPECT_FLOAT_EQ(o.x, 48.0f);
    EXPECT_FLOAT_EQ(o.y, 30.0f);
}

TEST_F(VertexProcessing, PerspectiveGivesTheReciprocalOfW)
{
    Make({{{1.0f, 1.0f, 2.0f}, 0.0f, 0, 0, {0, 0, -1}, 0xFFFFFFFF, 0, 0}});
    // w = z: the point at z = 2 lands at half its x and y.
    ozmMatrix projection;
    projection(2, 3) = 1.0f;
    projection(3, 3) = 0.0f;
    const ozmMatrix identity;
    SetViewProjection(&identity, &projection);
    SetWorldMatrix(0, nullptr);
    SetVertexBlend(0);
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 1));
    const Out o = Read(0);
    EXPECT_FLOAT_EQ(o.x, 48.0f);
    EXPECT_FLOAT_EQ(o.y, 12.0f);
    EXPECT_FLOAT_EQ(o.z, 1.0f);
    EXPECT_FLOAT_EQ(o.rhw, 0.5f);
}

TEST_F(VertexProcessing, LightsTheVerticesWithTheDeviceLightsAndMaterial)
{
    // Facing the light, facing away, and facing it from beyond a point light's reach.
    Make({
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, -1}, 0xFFFFFFFF, 0, 0},
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, 1}, 0xFFFFFFFF, 0, 0},
    });
    FlatCamera();
    SetWorldMatrix(0, nullptr);
    SetVertexBlend(0);
    device_->SetRenderState(D3DRS_LIGHTING, 1);
    device_->SetRenderState(D3DRS_COLORVERTEX, 0);
    device_->SetRenderState(D3DRS_AMBIENT, 0);
    D3DMATERIAL9 material;
    material.Diffuse = {0.5f, 0.25f, 1.0f, 0.8f};
    material.Emissive = {0.1f, 0.2f, 0.3f, 0.0f};
    device_->SetMaterial(&material);
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 1};
    light.Direction = {0, 0, 2}; // into the screen; its length does not matter
    device_->SetLight(0, &light);
    device_->LightEnable(0, true);
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 2));
    // Emissive + diffuse x (N.L = 1): (0.6, 0.45, 1.3 clamped), alpha the diffuse alpha 0.8.
    EXPECT_EQ(Read(0).diffuse, 0xCC9973FFu);
    // Facing away: emissive only.
    EXPECT_EQ(Read(1).diffuse, 0xCC1A334Du);

    // A point light in front at distance 1 with attenuation 1 / (1 + d) halves the diffuse
    // term; out of its range it adds nothing.
    light.Type = D3DLIGHT_POINT;
    light.Position = {0, 0, -0.5f};
    light.Attenuation0 = 1.0f;
    light.Attenuation1 = 1.0f;
    light.Range = 10.0f;
    device_->SetLight(0, &light);
    material.Emissive = {0, 0, 0, 0};
    device_->SetMaterial(&material);
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 1));
    EXPECT_EQ(Read(0).diffuse, 0xCC402080u);
    light.Range = 0.5f;
    device_->SetLight(0, &light);
    ASSERT_TRUE(ProcessVertexRange(&vb, 0, 1));
    EXPECT_EQ(Read(0).diffuse, 0xCC000000u);
}

TEST_F(VertexProcessing, OnlyTheRangeIsWrittenAndBadRangesAreRefused)
{
    Make({
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, -1}, 0xFF000000, 0, 0},
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, -1}, 0xFF000000, 0, 0},
        {{0, 0, 0.5f}, 1.0f, 0, 0, {0, 0, -1}, 0xFF000000, 0, 0},
    });
    FlatCamera();
    device_->SetRenderState(D3DRS_LIGHTING, 0);
    const ozmMatrix w0 = Translation(-0.5f, 0, 0);
    SetWorldMatrix(0, &w0);
    SetVertexBlend(0);
    const Out before = Read(0);
    ASSERT_TRUE(ProcessVertexRange(&vb, 1, 2));
    EXPECT_EQ(Read(0).x, before.x) << "vertex 0 lies outside the range";
    EXPECT_FLOAT_EQ(Read(1).x, 16.0f);
    EXPECT_FLOAT_EQ(Read(2).x, 16.0f);

    for (auto [first, count] : {std::pair{2, 2}, std::pair{-1, 1}, std::pair{0, 4}, std::pair{0, -1}})
        EXPECT_FALSE(ProcessVertexRange(&vb, first, count)) << first << ", " << count;
    EXPECT_EQ(watcher.Count(""), 4) << "each refusal is reported";

    // A buffer without a source stream has nothing to process from.
    ozmVertexBufferDX9 single;
    single.checkOnDelete = 0;
    single.SetData(VF_POSITION, 3, nullptr, 0, 0);
    single.deviceFormat = single.sourceFormat = single.format;
    single.deviceVertexCount = 3;
    ASSERT_TRUE(single.CreateDevice());
    EXPECT_FALSE(ProcessVertexRange(&single, 0, 3));
    single.ReleaseDevice();
}

} // namespace
