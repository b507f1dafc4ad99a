// Meshes: buckets and draw kinds, queueing rules, device buffers, appending, welding, boxes,
// skinned clones, and device lights, on the headless device.
#include "testsupport/enginedevice.h"

#include "engine/core/ozmboundingbox.h"
#include "engine/core/ozmcamera.h"
#include "engine/core/ozmframe.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmlowlevel.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/material/ozmmaterial.h"
#include "engine/render/mesh/ozmlight.h"
#include "engine/render/mesh/ozmlightmanager.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "platform/gfx/gfxdevice.h"
#include "platform/gfx/gfxrefusals.h"
#include "platform/gfx/gfxvertexformat.h"
#include "testsupport/reportwatcher.h"

#include <vector>

using namespace gfx;

namespace {

class Mesh : public zmtest::EngineDeviceTest {
protected:
    void SetUp() override
    {
        zmtest::EngineDeviceTest::SetUp();
        ozmGetMeshSettings().renderer = &renderer;
        watcher.Engine().currentCamera = &camera;
    }
    void TearDown() override
    {
        ozmGetMeshSettings().renderer = nullptr;
        zmtest::EngineDeviceTest::TearDown();
    }
    // A mesh of n vertices at (i, 0, 0) with indices 0, 1, 2, 0, 1, 2... (m of them).
    static ozmMesh* Strip(int n, int m, ozmMaterial* material)
    {
        auto* vb = new ozmVertexBufferDX9;
        vb->SetData(VF_POSITION | VF_NORMAL, n, nullptr, 0, 0);
        for (int v = 0; v < n; ++v)
            vb->At(vb->position, v)[0] = static_cast<float>(v);
        std::vector<uint32_t> idx;
        for (int i = 0; i < m; ++i)
            idx.push_back(static_cast<uint32_t>(i % 3));
        auto* ib = new ozmIndexBuffer;
        ib->SetData(m, idx.data(), m);
        auto* mesh = new ozmMesh;
        mesh->SetVertexBuffer(vb);
        mesh->SetIndexBuffer(ib);
        if (material)
            mesh->SetMaterial(material, false);
        return mesh;
    }
    // Counts every appearance of the mesh across lists 1 to 8. A mesh queued twice counts 2.
    int Queued(const ozmMeshBase* mesh)
    {
        int n = 0;
        for (int b = 1; b <= 8; ++b)
            for (int i = 0; i < renderer.List(b).Count(); ++i)
                n += renderer.List(b)[i] == mesh ? 1 : 0;
        return n;
    }

    zmtest::ReportWatcher watcher;
    ozmRendererDX9 renderer;
    ozmCamera camera;
};

// Full opacity goes to the opaque bucket and half opacity to the additive bucket. The wireframe
// frame flag keeps a half-opaque mesh opaque and draws it as wireframe, and the points flag draws
// points.
TEST_F(Mesh, BucketFromOpacityAlphaAndFrameFlags)
{
    struct Case {
        float opacity;
        uint32_t frameFlags;
        int bucket;
        int drawKind;
    } cases[] = {
        {1.0f, 0, kBucketOpaque, OZM_DRAW_SOLID},
        {0.5f, 0, kBucketAdditive, OZM_DRAW_SOLID},
        {0.5f, OZM_FRAME_WIREFRAME, kBucketOpaque, OZM_DRAW_WIREFRAME},
        {1.0f, OZM_FRAME_POINTS, kBucketOpaque, OZM_DRAW_POINTS},
    };
    for (const Case& c : cases) {
        // Each case has its own frame and material. FreeLists empties the queue before the frame
        // is released, so no list keeps a pointer to the freed mesh.
        ozmFrame* top = NewFrameArray(1);
        top->flagWord = c.frameFlags;
        auto* m = new ozmWinMaterial;
        m->SetOpacity(c.opacity);
        ozmMesh* mesh = Strip(3, 3, m);
        top->AddMesh(mesh);
        ASSERT_TRUE(mesh->Queue(0));
        EXPECT_EQ(mesh->renderBucket, c.bucket) << "opacity " << c.opacity << " flags " << c.frameFlags;
        EXPECT_EQ(mesh->drawKind, c.drawKind);
        EXPECT_EQ(Queued(mesh), 1);
        renderer.FreeLists();
        top->Release(true);
    }
}

// Flags 0x2 and 0x40000 make Queue succeed without queueing. Opacity 0 does the same. Queue plus
// QueueAt puts the mesh in twice, and queueing builds the device vertex buffer. Release then takes
// out both entries.
TEST_F(Mesh, QueueingRulesAndRemovalOfEveryOccurrence)
{
    auto* m = new ozmWinMaterial;
    ozmMesh* mesh = Strip(3, 3, m);
    EXPECT_TRUE(mesh->Queue(0x2));
    EXPECT_TRUE(mesh->Queue(0x40000));
    EXPECT_EQ(Queued(mesh), 0) << "hidden flags queue nothing";
    m->SetOpacity(0.0f);
    EXPECT_TRUE(mesh->Queue(0));
    EXPECT_EQ(Queued(mesh), 0) << "an invisible material keeps the mesh out";
    m->SetOpacity(1.0f);
    ozmMatrix at;
    ASSERT_TRUE(mesh->Queue(0));
    ASSERT_TRUE(mesh->QueueAt(&at, 0, true));
    EXPECT_EQ(Queued(mesh), 2);
    EXPECT_TRUE(mesh->GetVertexBuffer()->hasDeviceBuffer);
    mesh->Release(true);
    EXPECT_EQ(Queued(mesh), 0) << "a destroyed mesh leaves every list";
}

// Null buffers are refused, and the mesh keeps the buffer it had.
TEST_F(Mesh, NullBuffersAreRefused)
{
    ozmMesh* mesh = Strip(3, 3, new ozmWinMaterial);
    ozmVertexBufferDX9* vb = mesh->GetVertexBuffer();
    EXPECT_FALSE(mesh->SetVertexBuffer(nullptr));
    EXPECT_FALSE(mesh->SetIndexBuffer(nullptr));
    EXPECT_EQ(mesh->GetVertexBuffer(), vb);
    mesh->Release(true);
}

// Appending 4 vertices and 6 indices to 10 and 12 gives 14 and 18. The appended indices are offset
// by the old vertex count: index 12 was 0 and becomes 10. Vertex 13 is small's vertex 3, with x =
// 3.
TEST_F(Mesh, AppendOffsetsIndicesAndLeavesTheOtherBufferAlone)
{
    ozmMesh* big = Strip(10, 12, new ozmWinMaterial);
    ozmMesh* small = Strip(4, 6, new ozmWinMaterial);
    // small's buffer is shared with a third mesh, which must not see the append.
    auto* sharer = static_cast<ozmMesh*>(small->Clone(0, nullptr));
    ASSERT_TRUE(big->AppendMesh(small));
    EXPECT_EQ(big->GetVertexBuffer()->vertexCount, 14);
    ASSERT_EQ(big->GetIndexBuffer()->indexCount, 18);
    for (int i = 12; i < 18; ++i)
        EXPECT_EQ(big->GetIndexBuffer()->indices[i], static_cast<uint32_t>(10 + (i - 12) % 3));
    EXPECT_EQ(big->GetVertexBuffer()->At(big->GetVertexBuffer()->position, 13)[0], 3.0f);
    EXPECT_EQ(small->GetVertexBuffer()->vertexCount, 4);
    EXPECT_EQ(sharer->GetVertexBuffer(), small->GetVertexBuffer());

    // Into an empty mesh: the indices still start at the old vertex count (0) and the buffers
    // are its own.
    auto* empty = new ozmMesh;
    ASSERT_TRUE(empty->AppendMesh(small));
    EXPECT_NE(empty->GetVertexBuffer(), small->GetVertexBuffer());
    EXPECT_EQ(empty->GetIndexBuffer()->indexCount, 6);

    // A prebuilt strip is refused, and so is a mesh with no buffers; neither changes big.
    small->prebuiltStrip = true;
    EXPECT_FALSE(big->AppendMesh(small)) << "strips built for drawing as they are stay out";
    auto* none = new ozmMesh;
    EXPECT_FALSE(big->AppendMesh(none)) << "nothing to append";
    for (ozmMesh* m : {big, small, sharer, empty, none})
        m->Release(true);
}

// Six vertices hold two triangles with the shared corners written twice: (0, 1) at 2 and 3, and
// (1, 0) at 1 and 4. Welding keeps 4 vertices. Indices 3 and 4 map back to 2 and 1, and the unique
// (1, 1) moves from slot 5 to 3.
TEST_F(Mesh, WeldShrinksTheBufferAndRewritesIndices)
{
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(VF_POSITION | VF_NORMAL | VF_TEXTURE1, 6, nullptr, 0, 0);
    const float pos[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
    for (int v = 0; v < 6; ++v) {
        vb->At(vb->position, v)[0] = pos[v][0];
        vb->At(vb->position, v)[1] = pos[v][1];
        vb->At(vb->normal, v)[2] = 1.0f;
    }
    const uint32_t idx[6] = {0, 1, 2, 3, 4, 5};
    auto* ib = new ozmIndexBuffer;
    ib->SetData(6, idx, 6);
    auto* mesh = new ozmMesh;
    mesh->SetVertexBuffer(vb);
    mesh->SetIndexBuffer(ib);
    mesh->WeldVertices();
    EXPECT_EQ(vb->vertexCount, 4);
    EXPECT_EQ(std::vector<uint32_t>(ib->indices, ib->indices + 6), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(vb->At(vb->position, 3)[0], 1.0f);
    EXPECT_EQ(vb->At(vb->position, 3)[1], 1.0f);
    mesh->Release(true);
}

// A plain mesh's box comes straight from its vertices, with max x 2. Once skinned, every vertex is
// weighted 1 to bone "Bone", which is moved 5 up. The box then has min y 5, while the vertex bytes
// are compared before and after to show the box came from a transformed copy.
TEST_F(Mesh, BoundingBoxNeverWritesTheDrawnBuffer)
{
    ozmFrame* root = NewFrameArray(1);
    root->SetName("root");
    ozmFrame* bone = NewFrameArray(1);
    bone->SetName("Bone");
    root->AddChild(bone);
    ozmMesh* mesh = Strip(3, 3, new ozmWinMaterial);
    root->AddMesh(mesh);
    ozmBoundingBox plain;
    ASSERT_TRUE(mesh->ComputeBoundingBox(&plain)) << "an unskinned, one-stream mesh has a box";
    EXPECT_EQ(plain.maxX, 2.0f);

    ozmSkinWeights record;
    record.formatted = true;
    record.fixedCount = 1;
    record.influenceCounts = {1, 1, 1};
    record.boneIndices = {0, 0, 0};
    record.weights = {1, 1, 1};
    auto* skin = new ozmSkinning;
    ASSERT_TRUE(skin->Build({"Bone"}, record, nullptr, mesh));
    mesh->SetSkinning(skin, true);
    bone->skinMatrix.MakeTranslation(ozmVector3(0, 5, 0));
    const std::vector<uint8_t> before(mesh->GetVertexBuffer()->data,
                                      mesh->GetVertexBuffer()->data +
                                          3 * mesh->GetVertexBuffer()->layoutStride);
    ozmBoundingBox moved;
    ASSERT_TRUE(mesh->ComputeBoundingBox(&moved));
    EXPECT_EQ(moved.minY, 5.0f);
    EXPECT_EQ(std::vector<uint8_t>(mesh->GetVertexBuffer()->data,
                                   mesh->GetVertexBuffer()->data + 3 * mesh->GetVertexBuffer()->layoutStride),
              before);

    // A clone under another tree follows that tree's bones.
    ozmFrame* other = NewFrameArray(1);
    ozmFrame* otherBone = NewFrameArray(1);
    otherBone->SetName("Bone");
    other->AddChild(otherBone);
    // Cloning into another tree binds the skin to that tree's frame named "Bone", not the original
    // bone.
    auto* copy = static_cast<ozmMesh*>(mesh->Clone(0, other));
    other->AddMesh(copy);
    ASSERT_TRUE(copy->HasSkinning());
    EXPECT_TRUE(copy->UsesBone(otherBone));
    EXPECT_FALSE(copy->UsesBone(bone));
    root->Release(true);
    other->Release(true);
}

// Device lights take slots 0, 1 and 2 in add order. Removing b switches device light 1 off. The
// next light takes slot 1, while GetLight(1) gives c by list position. Type 4 gets no light at
// all.
TEST_F(Mesh, DeviceLightsTakeFreeSlotsAndReportRefusals)
{
    ozmLightManager lights;
    auto add = [&](int32_t type) {
        ozmLightDesc d;
        d.type = type;
        d.diffuse[0] = 0.5f;
        ozmLight* l = ozmNewDeviceLight(d);
        lights.AddLight(l, true);
        return l;
    };
    ozmLight* a = add(OZM_LIGHT_POINT);
    ozmLight* b = add(OZM_LIGHT_SPOT);
    ozmLight* c = add(OZM_LIGHT_DIRECTIONAL_UNSHADOWED);
    D3DLIGHT9 got;
    ASSERT_EQ(device_->GetLight(2, &got), S_OK);
    EXPECT_EQ(got.Type, D3DLIGHT_DIRECTIONAL) << "type 3 is a directional light";
    EXPECT_EQ(got.Diffuse.r, 0.5f);
    EXPECT_TRUE(lights.RemoveLight(b, true));
    bool on = true;
    device_->GetLightEnable(1, &on);
    EXPECT_FALSE(on) << "a destroyed light is switched off";
    ozmLight* d = add(OZM_LIGHT_POINT);
    EXPECT_EQ(d->index, 1);
    EXPECT_EQ(c->index, 2);
    EXPECT_EQ(lights.GetLight(1), c);
    ozmLightDesc bad;
    bad.type = 4;
    EXPECT_EQ(ozmNewDeviceLight(bad), nullptr);

    // Past the device's last light slot a light gets no slot and waits: it is not lit, and the
    // device is not asked for a slot it does not have. The first slot set free goes to it.
    for (int i = 0; i < 5; ++i)
        add(OZM_LIGHT_POINT);
    // a, c and d plus five more fill eight slots (0 to 7). The refusal count before the ninth
    // light shows that adding it makes no refused device call.
    const uint64_t refusalsBefore = gfx::RefusedCallCount();
    ozmLight* beyond = add(OZM_LIGHT_POINT);
    EXPECT_EQ(beyond->index, -1);
    EXPECT_FALSE(beyond->enabled);
    EXPECT_FALSE(beyond->Apply());
    EXPECT_EQ(gfx::RefusedCallCount(), refusalsBefore) << "no call for a ninth light";
    // Removing d frees slot 1, which goes to the waiting light. That light is enabled, and device
    // light 1 is switched on.
    EXPECT_TRUE(lights.RemoveLight(d, true));
    EXPECT_EQ(beyond->index, 1) << "the waiting light takes the freed slot";
    EXPECT_TRUE(beyond->enabled);
    on = false;
    device_->GetLightEnable(1, &on);
    EXPECT_TRUE(on);
    // An inactive description makes Apply fail even for a light holding a slot.
    a->desc.active = false;
    EXPECT_FALSE(a->Apply());
}

} // namespace
