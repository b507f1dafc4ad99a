// A frame tree with a skinned, morphing, lit mesh drawn through the render queue on the
// headless device: a tube of two bones bends over 60 frames under a point light.
#include "render/meshtestitems.h"
#include "testsupport/enginedevice.h"

#include "engine/core/ozmcamera.h"
#include "engine/core/ozmframe.h"
#include "engine/core/ozmmorph.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace gfx;

namespace {

constexpr int kRings = 17;    // along x from -1.5 to 1.5
constexpr int kSegments = 12; // around the tube
constexpr float kRadius = 0.25f;
constexpr float kHalfLength = 1.5f;
constexpr float kBend = 1.2f; // radians at the last frame

float RingX(int ring)
{
    return -kHalfLength + 2.0f * kHalfLength * static_cast<float>(ring) / (kRings - 1);
}

// Bone B's share of a ring: 0 left of -0.25, 1 right of 0.25, linear between.
float WeightB(float x)
{
    return std::clamp((x + 0.25f) / 0.5f, 0.0f, 1.0f);
}

ozmMatrix BendAt(float angle)
{
    ozmMatrix m; // about z through the origin
    m(0, 0) = std::cos(angle);
    m(0, 1) = std::sin(angle);
    m(1, 0) = -std::sin(angle);
    m(1, 1) = std::cos(angle);
    return m;
}

class Scene : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        ozmGetMeshSettings().renderer = &renderer;
        camera.viewMatrix.SetLookAt(ozmVector3(0, 0, -5), ozmVector3(0, 0, 0), ozmVector3(0, 1, 0));
        camera.projection.SetPerspective(0.1f, 100.0f, 1.0f, static_cast<float>(kWidth) / kHeight);
        watcher.Engine().currentCamera = &camera;
        SetViewProjection(&camera.viewMatrix, &camera.projection);
        renderer.ambientColour = 0xFF000000;
    }
    void TearDown() override
    {
        ozmGetMeshSettings().renderer = nullptr;
        watcher.Engine().currentCamera = nullptr;
        zmtest::EngineDeviceTest::TearDown();
    }

    ozmWinMaterial* WhiteMaterial()
    {
        auto* m = new ozmWinMaterial;
        m->SetDiffuse(1, 1, 1);
        m->SetAmbient(0, 0, 0);
        return m;
    }

    void AddPointLight(const ozmVector3& at, float a0, float a1, float a2)
    {
        ozmLightDesc d;
        d.type = OZM_LIGHT_POINT;
        d.position = at;
        d.attenuation0 = a0;
        d.attenuation1 = a1;
        d.attenuation2 = a2;
        lights.AddLight(ozmNewDeviceLight(d), true);
    }

    void DrawFrame(ozmFrame* top)
    {
        Clear(0xFF000000);
        ASSERT_TRUE(top->Update(nullptr));
        ASSERT_TRUE(renderer.Flush());
    }

    zmtest::ReportWatcher watcher;
    ozmRendererDX9 renderer;
    ozmCamera camera;
    ozmLightManager lights;
};

struct Tube {
    ozmFrame* root = nullptr;
    ozmFrame* boneA = nullptr;
    ozmFrame* boneB = nullptr;
    ozmMesh* mesh = nullptr;
    ozmMorph* morph = nullptr;
};

// The tube, its bones under root, its skin and a morph that swells the middle ring toward
// the camera over the 60 frames.
Tube MakeTube(ozmMaterial* material)
{
    Tube t;
    t.root = NewFrameArray(1);
    t.root->SetName("root");
    t.boneA = NewFrameArray(1);
    t.boneA->SetName("BoneA");
    t.boneB = NewFrameArray(1);
    t.boneB->SetName("BoneB");
    t.root->AddChild(t.boneA);
    t.boneA->AddChild(t.boneB);

    auto* vb = new ozmVertexBufferDX9;
    const int count = kRings * kSegments;
    vb->SetData(VF_POSITION | VF_NORMAL, count, nullptr, 0, 0);
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const float a = 6.2831853f * static_cast<float>(s) / kSegments;
            const int v = r * kSegments + s;
            float* p = vb->At(vb->position, v);
            float* n = vb->At(vb->normal, v);
            p[0] = RingX(r), p[1] = kRadius * std::cos(a), p[2] = kRadius * std::sin(a);
            n[0] = 0, n[1] = std::cos(a), n[2] = std::sin(a);
        }
    std::vector<uint32_t> indices;
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            const uint32_t a = static_cast<uint32_t>(r * kSegments + s);
            const uint32_t b = static_cast<uint32_t>(r * kSegments + (s + 1) % kSegments);
            const uint32_t c = a + kSegments, d = b + kSegments;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    auto* ib = new ozmIndexBuffer;
    ib->SetData(static_cast<int>(indices.size()), indices.data(), static_cast<int>(indices.size()));

    t.mesh = new ozmMesh;
    t.mesh->SetVertexBuffer(vb);
    t.mesh->SetIndexBuffer(ib);
    t.mesh->SetMaterial(material, false);
    t.mesh->cullMode = OZM_CULL_NONE;
    t.root->AddMesh(t.mesh);
    // The group took over the creator's reference.

    ozmSkinWeights record;
    record.formatted = true;
    record.fixedCount = 2;
    for (int v = 0; v < count; ++v) {
        const float w = WeightB(RingX(v / kSegments));
        record.influenceCounts.push_back(2);
        record.boneIndices.insert(record.boneIndices.end(), {0, 1});
        record.weights.insert(record.weights.end(), {1.0f - w, w});
    }
    auto* skin = new ozmSkinning;
    skin->Build({"BoneA", "BoneB"}, record, nullptr, t.mesh);
    t.mesh->SetSkinning(skin, true);

    t.morph = new ozmMorph;
    std::vector<float> deltas(static_cast<size_t>(count) * 3, 0.0f);
    for (int s = 0; s < kSegments; ++s)
        deltas[static_cast<size_t>((kRings / 2) * kSegments + s) * 3 + 2] = -0.3f; // toward the camera
    t.morph->AddTarget(deltas.data(), nullptr, count);
    for (int f = 0; f < 60; ++f)
        t.morph->AddChannelWeight(static_cast<float>(f), 0, static_cast<float>(f) / 59.0f);
    t.root->SetMorph(t.morph);
    return t;
}

// Destination-stream positions of the mesh (what was drawn).
std::vector<float> DrawnPositions(ozmMesh* mesh)
{
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    int stride = 0;
    uint8_t* locked = vb->Lock(1, &stride);
    std::vector<float> out;
    for (int v = 0; locked && v < vb->vertexCount; ++v) {
        const float* p = reinterpret_cast<const float*>(vb->DevicePosition(locked, v));
        out.insert(out.end(), {p[0], p[1], p[2]});
    }
    if (locked)
        vb->Unlock(1);
    return out;
}

TEST_F(Scene, SkinnedMorphingTubeBendsOverSixtyFramesWithoutCompounding)
{
    AddPointLight(ozmVector3(0, 0, -3), 1, 0, 0);
    Tube t = MakeTube(WhiteMaterial());
    const int count = kRings * kSegments;

    std::vector<float> first;
    for (int f = 0; f < 60; ++f) {
        t.root->time = static_cast<float>(f);
        t.boneB->localMatrix = BendAt(kBend * static_cast<float>(f) / 59.0f);
        DrawFrame(t.root);
        if (f == 0) {
            SavePng("tube_frame00", "render");
            first = DrawnPositions(t.mesh);
        }
    }
    SavePng("tube_frame59", "render");
    ASSERT_EQ(first.size(), static_cast<size_t>(count) * 3);

    // After 60 frames the drawn vertices equal a fresh evaluation at that time.
    const std::vector<float> drawn = DrawnPositions(t.mesh);
    ozmVertexBufferDX9* vb = t.mesh->GetVertexBuffer();
    const ozmMatrix bend = BendAt(kBend);
    for (int v = 0; v < count; ++v) {
        const int ring = v / kSegments;
        const float w = WeightB(RingX(ring));
        const float* rest = vb->At(vb->position, v); // bind pose with this frame's morph
        ozmVector3 turned;
        bend.TransformCoord(turned, ozmVector3(rest[0], rest[1], rest[2]));
        const float ex = (1 - w) * rest[0] + w * turned.x;
        const float ey = (1 - w) * rest[1] + w * turned.y;
        const float ez = (1 - w) * rest[2] + w * turned.z;
        ASSERT_NEAR(drawn[static_cast<size_t>(v) * 3], ex, 1e-4f) << "vertex " << v;
        ASSERT_NEAR(drawn[static_cast<size_t>(v) * 3 + 1], ey, 1e-4f) << "vertex " << v;
        ASSERT_NEAR(drawn[static_cast<size_t>(v) * 3 + 2], ez, 1e-4f) << "vertex " << v;
    }
    // The morph reached the middle ring at full weight; the ends are untouched by it.
    const float* middle = vb->At(vb->position, (kRings / 2) * kSegments);
    EXPECT_NEAR(middle[2], -0.3f, 1e-5f);
    // Drawing the same pose again gives the same vertices.
    DrawFrame(t.root);
    EXPECT_EQ(DrawnPositions(t.mesh), drawn);

    // Pixels: straight, the right end sits on the middle row; bent, it has risen.
    const ozmVector3 tipStraight(kHalfLength, 0, 0);
    ozmVector3 tipBent;
    bend.TransformCoord(tipBent, tipStraight);
    auto toPixel = [&](const ozmVector3& p, int& x, int& y) {
        ozmMatrix vp;
        vp.SetProduct(camera.viewMatrix, camera.projection);
        ozmVector3 c;
        vp.TransformCoord(c, p);
        x = static_cast<int>((c.x * 0.5f + 0.5f) * kWidth);
        y = static_cast<int>((0.5f - c.y * 0.5f) * kHeight);
    };
    int sx = 0, sy = 0, bx = 0, by = 0;
    toPixel(ozmVector3(kHalfLength - 0.15f, 0, 0), sx, sy);
    toPixel(tipBent * ((kHalfLength - 0.15f) / kHalfLength), bx, by);
    EXPECT_LT(by, sy - 4) << "the bent end is higher on screen";
    const zmtest::Bgra bentEnd = Pixel(bx, by);
    const zmtest::Bgra oldEnd = Pixel(sx, sy);
    EXPECT_GT(bentEnd.r, 40) << "the tube is drawn where the bent end is";
    EXPECT_LT(oldEnd.r, 10) << "nothing is left where the straight end was";
    const zmtest::Bgra centre = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 100) << "the middle faces the light";
    EXPECT_EQ(centre.r, centre.b) << "white light on a white material";
    t.root->Release(true);
}

TEST_F(Scene, VertexProcessingDrawsTheSameBentLitTubeAsTheProcessorPath)
{
    // The same pose drawn twice: deformed on the processor, and blended per palette by the
    // software vertex processing into pretransformed, lit vertices (as for a device that
    // blends vertices but holds fewer matrices than the tube's palette).
    AddPointLight(ozmVector3(0, 0, -3), 1, 0, 0);
    auto drawBent = [&](bool softwareSkinning) {
        ozmGetMeshSettings().softwareSkinning = softwareSkinning;
        ozmGetMeshSettings().devicePaletteSize = 1;
        Tube t = MakeTube(WhiteMaterial());
        // A straight first frame, then the bent, fully morphed last one.
        DrawFrame(t.root);
        t.root->time = 59.0f;
        t.boneB->localMatrix = BendAt(kBend);
        DrawFrame(t.root);
        if (!softwareSkinning) {
            // Vertex processing reads the source stream: it has this frame's morph.
            ozmVertexBufferDX9* vb = t.mesh->GetVertexBuffer();
            uint8_t* source = vb->Lock(0, nullptr);
            EXPECT_NE(source, nullptr);
            if (source) {
                const float* p =
                    reinterpret_cast<const float*>(vb->DevicePosition(source, (kRings / 2) * kSegments));
                EXPECT_NEAR(p[2], -0.3f, 1e-5f);
                vb->Unlock(0);
            }
        }
        std::vector<zmtest::Bgra> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(Pixel(x, y));
        const bool twoStreams = t.mesh->GetVertexBuffer()->twoStreams;
        const uint32_t drawn = t.mesh->GetVertexBuffer()->deviceFormat;
        t.root->Release(true);
        ozmGetMeshSettings().softwareSkinning = ozmMeshSettings{}.softwareSkinning;
        ozmGetMeshSettings().devicePaletteSize = 0;
        EXPECT_TRUE(twoStreams);
        return std::pair{pixels, drawn};
    };
    const auto [processor, processorFormat] = drawBent(true);
    SavePng("tube_bent_processor", "render");
    const auto [processed, processedFormat] = drawBent(false);
    SavePng("tube_bent_vertex_processing", "render");
    EXPECT_EQ(processedFormat, static_cast<uint32_t>(VF_SCREENPOS | VF_COLOR))
        << "pretransformed, lit vertices";
    EXPECT_NE(processorFormat, processedFormat);

    // Pretransformed vertices may land up to half a pixel away from projected ones, so the
    // pictures are compared by where the lit pixels are and how bright they are.
    struct Summary {
        int lit = 0;
        double x = 0, y = 0, brightness = 0;
    };
    auto summarise = [](const std::vector<zmtest::Bgra>& pixels) {
        Summary s;
        for (size_t i = 0; i < pixels.size(); ++i)
            if (pixels[i].r > 40) {
                ++s.lit;
                s.x += static_cast<double>(i % kWidth);
                s.y += static_cast<double>(i / kWidth);
                s.brightness += pixels[i].r;
            }
        if (s.lit > 0)
            s.x /= s.lit, s.y /= s.lit, s.brightness /= s.lit;
        return s;
    };
    const Summary a = summarise(processor), b = summarise(processed);
    EXPECT_GT(a.lit, 80) << "the tube covers part of the screen";
    EXPECT_NEAR(b.lit, a.lit, a.lit / 5);
    EXPECT_NEAR(b.x, a.x, 1.0);
    EXPECT_NEAR(b.y, a.y, 1.0);
    EXPECT_NEAR(b.brightness, a.brightness, a.brightness / 10) << "lit alike";
}

TEST_F(Scene, DeviceBlendingDrawsTheSameBentLitTubeAsTheProcessorPath)
{
    // The same pose drawn twice: deformed on the processor, and blended by the device from the
    // bind pose with the palette's bones picked by index.
    AddPointLight(ozmVector3(0, 0, -3), 1, 0, 0);
    struct Drawn {
        std::vector<zmtest::Bgra> pixels;
        uint32_t format = 0;
        bool twoStreams = true;
        float rightEnd[3] = {};
    };
    auto drawBent = [&](bool onDevice) {
        ozmGetMeshSettings().softwareSkinning = !onDevice;
        ozmGetMeshSettings().devicePaletteSize = onDevice ? 256 : 0;
        Tube t = MakeTube(WhiteMaterial());
        DrawFrame(t.root);
        t.root->time = 59.0f;
        t.boneB->localMatrix = BendAt(kBend);
        DrawFrame(t.root);
        Drawn d;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                d.pixels.push_back(Pixel(x, y));
        ozmVertexBufferDX9* vb = t.mesh->GetVertexBuffer();
        d.format = vb->deviceFormat;
        d.twoStreams = vb->twoStreams;
        // What the device was given for the last vertex, at the bent end.
        int stride = 0;
        uint8_t* locked = vb->Lock(vb->twoStreams ? 1 : 0, &stride);
        EXPECT_NE(locked, nullptr);
        if (locked) {
            std::memcpy(d.rightEnd, vb->DevicePosition(locked, vb->vertexCount - 1), 12);
            vb->Unlock(vb->twoStreams ? 1 : 0);
        }
        t.root->Release(true);
        ozmGetMeshSettings().softwareSkinning = ozmMeshSettings{}.softwareSkinning;
        ozmGetMeshSettings().devicePaletteSize = 0;
        return d;
    };
    const Drawn processor = drawBent(false);
    SavePng("tube_bent_processor_skinned", "render");
    const Drawn device = drawBent(true);
    SavePng("tube_bent_device_blended", "render");

    EXPECT_EQ(device.format, static_cast<uint32_t>(VF_POSITION | VF_NORMAL | VF_WEIGHT2 | VF_WEIGHTINDEX))
        << "the bind pose with weights and index bytes";
    EXPECT_FALSE(device.twoStreams);
    const float restEnd[3] = {kHalfLength, kRadius * std::cos(6.2831853f * (kSegments - 1) / kSegments),
                              kRadius * std::sin(6.2831853f * (kSegments - 1) / kSegments)};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(device.rightEnd[c], restEnd[c], 1e-5f) << "the device got the unbent vertex";
    EXPECT_GT(std::fabs(processor.rightEnd[1] - restEnd[1]), 0.5f) << "the processor bent it";

    int lit = 0, differing = 0, largest = 0;
    for (size_t i = 0; i < processor.pixels.size(); ++i) {
        const zmtest::Bgra& a = processor.pixels[i];
        const zmtest::Bgra& b = device.pixels[i];
        lit += a.r > 40;
        const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        differing += diff > 8; // rounding moves a few edge pixels a little
        largest = std::max(largest, diff);
    }
    EXPECT_GT(lit, 80) << "the tube covers part of the screen";
    EXPECT_LE(differing, lit / 100) << "largest difference " << largest;
}

TEST_F(Scene, PointLightFallsOffWithDistance)
{
    // A square facing the camera, lit from straight in front at distance d. Lighting is per
    // vertex: every corner, at distance r = sqrt(18 + d^2) from the light, gets
    // diffuse x N.L / (a0 + a1 r + a2 r^2) with N.L = d / r, and so does the middle.
    auto quad = [&](ozmFrame* owner) {
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(VF_POSITION | VF_NORMAL, 4, nullptr, 0, 0);
        const float corners[4][2] = {{-3, -3}, {-3, 3}, {3, -3}, {3, 3}};
        for (int v = 0; v < 4; ++v) {
            float* p = vb->At(vb->position, v);
            float* n = vb->At(vb->normal, v);
            p[0] = corners[v][0], p[1] = corners[v][1], p[2] = 0;
            n[0] = 0, n[1] = 0, n[2] = -1;
        }
        owner->AddMesh(zmtest::NewMesh(vb, {0, 1, 2, 2, 1, 3}, WhiteMaterial()));
    };
    struct Case {
        float distance, a0, a1, a2;
    } cases[] = {{1.0f, 0, 1, 0}, {2.0f, 0, 1, 0}, {2.0f, 0, 0, 1}, {1.5f, 1, 0, 0}};
    for (const Case& c : cases) {
        lights.Clear();
        AddPointLight(ozmVector3(0, 0, -c.distance), c.a0, c.a1, c.a2);
        ozmFrame* top = NewFrameArray(1);
        quad(top);
        DrawFrame(top);
        const float r = std::sqrt(18.0f + c.distance * c.distance);
        const float expected = 255.0f * std::min(1.0f, (c.distance / r) / (c.a0 + c.a1 * r + c.a2 * r * r));
        const zmtest::Bgra got = Pixel(kWidth / 2, kHeight / 2);
        EXPECT_NEAR(got.g, expected, 3.0f)
            << "distance " << c.distance << " attenuation " << c.a0 << "," << c.a1 << "," << c.a2;
        if (c.a2 == 1)
            SavePng("point_light_quadratic", "render");
        top->Release(true);
    }
}

TEST_F(Scene, MeshWithoutMaterialIsReportedAndNotDrawn)
{
    ozmFrame* top = NewFrameArray(1);
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(VF_POSITION, 3, nullptr, 0, 0);
    auto* mesh = new ozmMesh;
    mesh->SetVertexBuffer(vb);
    EXPECT_FALSE(mesh->SetIndexBuffer(nullptr));
    top->AddMesh(mesh);
    DrawFrame(top);
    EXPECT_EQ(watcher.Count("A mesh is without material"), 1);
    EXPECT_EQ(mesh->renderBucket, 0);
    top->Release(true);
}

} // namespace
