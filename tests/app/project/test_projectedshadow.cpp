// Projected texture shadows on a real scene: a dark shape on the ground beside the caster that
// moves with it, one shadow after CreateShadow twice, the size and light rules, and the shadow
// volume and ground shadow a frame can carry.
#include "app/videoscenefixture.h"

#include "engine/core/ozmfile.h"
#include "engine/core/ozmframe.h"
#include "engine/render/draw/ozmindexbuffer.h"
#include "engine/render/draw/ozmvertexbufferdx9.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/render/mesh/ozmshadowtexture.h"
#include "engine/render/mesh/ozmshadowvolume.h"
#include "engine/render/queue/ozmrenderqueue.h"
#include "engine/shell/ozmengine.h"
#include "platform/gfx/gfxvertexformat.h"

#include <cmath>

using namespace zmtest;

namespace {

int Brightness(uint32_t rgb)
{
    return std::max({static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                     static_cast<int>(rgb & 0xFF)});
}

} // namespace

class ProjectedShadow : public VideoSceneTest {
protected:
    void SetUp() override
    {
        VideoSceneTest::SetUp();
        LocationSpec spec;
        spec.marks = {{"kv_a", {-200, 0, 0}, 150.0f}};
        spec.groundColour = 0xFFC0C0C0;
        WriteLocation("yard", spec);
        WriteActor("kv_a");
        ASSERT_TRUE(scene.Load("yard"));
        keepDefaultLight = true;
        defaultLight.type = OZM_LIGHT_DIRECTIONAL;
        defaultLight.direction = ozmVector3(1.0f, -1.0f, 0.0f);
        app.engine.lights.defaultLight = defaultLight;
    }
    // Mean brightness of the ground in a small square about a ground point.
    int GroundBrightness(const std::vector<uint8_t>& px, const ozmVector3& point)
    {
        int x = 0, y = 0;
        if (!Project(point, x, y))
            return -1;
        int sum = 0, n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight) {
                    sum += Brightness(Pixel(px, x + dx, y + dy));
                    ++n;
                }
        return n ? sum / n : -1;
    }
    VideoScene scene;
};

TEST_F(ProjectedShadow, ADarkShapeLiesOnTheGroundAndMovesWithTheCaster)
{
    ModelEntity* actor = scene.GetActor(0);
    ASSERT_NE(actor, nullptr);
    scene.SetAnimationTime(0.0f);
    const std::vector<uint8_t> before = RenderScene(scene, "shadow_none");
    ASSERT_TRUE(actor->CreateShadow(64, 0.0f, nullptr, nullptr));
    // The light falls at 45 degrees from the left: the box (60 wide, 40 deep, 230 high with its
    // head) throws a strip from its right side 230 long to the right.
    struct Case {
        float seconds;
        float markX;
    };
    for (const Case& c : {Case{0.0f, -200.0f}, Case{1.5f, -200.0f + 150.0f * 45.0f / 59.0f}}) {
        SCOPED_TRACE(c.seconds);
        scene.SetAnimationTime(c.seconds);
        const std::vector<uint8_t> px =
            RenderScene(scene, "shadow_at_" + std::to_string(static_cast<int>(c.seconds * 10)));
        const float boneX = static_cast<float>(actor->GetTopFrame()->firstChild->worldMatrix.m[12]);
        const ozmVector3 inShadow(boneX + 100.0f, 0.0f, 0.0f);
        const ozmVector3 open(c.markX - 200.0f, 0.0f, 0.0f);
        const int dark = GroundBrightness(px, inShadow);
        const int lit = GroundBrightness(px, open);
        ASSERT_GT(lit, 60) << "the ground shows";
        EXPECT_LT(dark, lit * 2 / 3) << "a shadow where the light is blocked";
        EXPECT_GT(dark, 0) << "darkened, not black";
        // Without the shadow that place was lit.
        if (c.seconds == 0.0f) {
            EXPECT_GT(GroundBrightness(before, inShadow), lit * 3 / 4);
        }
    }
}

TEST_F(ProjectedShadow, CreatingTheShadowTwiceLeavesOne)
{
    ModelEntity* actor = scene.GetActor(0);
    ASSERT_TRUE(actor->CreateShadow(64, 0.0f, nullptr, nullptr));
    auto* first = dynamic_cast<ozmShadowTexture*>(actor->projectedShadow);
    ASSERT_NE(first, nullptr);
    ozmRendererDX9& queue = app.engine.renderer;
    queue.FreeLists();
    // The first shadow queues its caster; replacing it takes those items out of the pass.
    ASSERT_TRUE(actor->Update());
    ASSERT_GT(queue.List(kBucketRenderToTexture).Count(), 0);
    ASSERT_TRUE(actor->CreateShadow(64, 0.0f, nullptr, nullptr));
    EXPECT_EQ(queue.List(kBucketRenderToTexture).Count(), 0);
    EXPECT_EQ(queue.List(kBucketModulate).Count(), 0);
    auto* second = dynamic_cast<ozmShadowTexture*>(actor->projectedShadow);
    ASSERT_NE(second, nullptr);
    // Two shadows alive at once share one gradient texture through the texture manager.
    ozmShadowTexture other;
    ASSERT_TRUE(other.Create(actor, 32, 0.0f, nullptr, nullptr));
    EXPECT_EQ(other.gradientMaterial->GetStageTexture(0), second->gradientMaterial->GetStageTexture(0));
    ASSERT_TRUE(actor->Update());
    EXPECT_EQ(queue.List(kBucketModulate).Count(), 1) << "one ground quad";
    EXPECT_GT(queue.List(kBucketRenderToTexture).Count(), 0);
    for (int i = 0; i < queue.List(kBucketRenderToTexture).Count(); ++i)
        EXPECT_EQ(queue.List(kBucketRenderToTexture)[i]->renderTarget, second);
    queue.FreeLists();
    actor->RemoveShadow();
    EXPECT_EQ(actor->projectedShadow, nullptr);
}

TEST_F(ProjectedShadow, SizesExtentsAndAStraightDownLight)
{
    ozmShadowTexture shadow;
    ModelEntity* actor = scene.GetActor(0);
    ASSERT_TRUE(shadow.Create(actor, 64, 0.0f, nullptr, nullptr));
    for (auto [asked, size] :
         {std::pair{0, 1}, std::pair{1, 1}, std::pair{3, 4}, std::pair{64, 64}, std::pair{100, 128}})
        EXPECT_EQ(shadow.SetTextureSize(asked), size) << asked;
    EXPECT_LT(shadow.SetTextureSize(1 << 20), 1 << 20) << "limited by the device";
    shadow.SetExtent(0.0f);
    EXPECT_FLOAT_EQ(shadow.extent, 230.0f) << "the box with its head, 0 to 230 high";
    shadow.SetExtent(-5.0f);
    EXPECT_FLOAT_EQ(shadow.extent, -5.0f);
    ozmLightDesc down;
    down.type = OZM_LIGHT_DIRECTIONAL;
    down.direction = ozmVector3(0, -1, 0);
    ASSERT_TRUE(shadow.Render(&down, 0.04f));
    // The view's forward column is the nudged light direction.
    const ozmMatrix& v = shadow.lightView;
    const float n = std::sqrt(1.0f + 0.0001f);
    EXPECT_NEAR(v.m[2], 0.0f, 1e-5f);
    EXPECT_NEAR(v.m[6], -1.0f / n, 1e-5f);
    EXPECT_NEAR(v.m[10], 0.01f / n, 1e-5f);
    EXPECT_NEAR(shadow.quadPlacement.m[13], 0.04f, 1e-5f) << "lifted above the ground";
    app.engine.renderer.FreeLists();
}

TEST_F(VideoSceneTest, AFrameRebuildsItsShadowVolumeAndPlacesItsGroundShadow)
{
    // A 2 x 2 square facing up, as two triangles sharing an edge.
    auto* vb = new ozmVertexBufferDX9;
    vb->SetData(gfx::VF_POSITION | gfx::VF_NORMAL, 4, nullptr, 0, 0);
    const float corners[4][3] = {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}};
    for (int i = 0; i < 4; ++i) {
        float* p = vb->At(vb->position, i);
        p[0] = corners[i][0], p[1] = corners[i][1], p[2] = corners[i][2];
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    auto* ib = new ozmIndexBuffer;
    ib->SetData(6, indices, 6);
    auto* square = new ozmMesh;
    square->SetVertexBuffer(vb);
    square->SetIndexBuffer(ib);

    ozmFrame* frame = NewFrameArray(1);
    auto* volume = new ozmShadowVolume;
    ASSERT_TRUE(volume->Create(square));
    EXPECT_EQ(volume->faceCount, 2);
    EXPECT_EQ(volume->faces[0].neighbours[2], 1) << "edge 2-0 is shared";
    frame->shadowVolume = volume;
    frame->flagWord |= OZM_FRAME_CASTS_SHADOW;
    app.engine.lights.defaultLight.type = OZM_LIGHT_DIRECTIONAL;
    app.engine.lights.defaultLight.direction = ozmVector3(0, -1, 0);
    ozmRendererDX9& queue = app.engine.renderer;
    queue.FreeLists();
    const ozmMatrix world;
    ASSERT_TRUE(frame->Update(&world));
    // Lit from above: the square's four outer edges make the silhouette, each end twice.
    EXPECT_EQ(volume->edges.size(), 4u);
    EXPECT_EQ(volume->vertexCount, 8);
    EXPECT_EQ(volume->indexCount, 24);
    EXPECT_EQ(queue.List(kBucketShadowVolume).Count(), 1);

    // Lit from below nothing faces the light: no volume is queued.
    queue.List(kBucketShadowVolume).items.count = 0;
    app.engine.lights.defaultLight.direction = ozmVector3(0, 1, 0);
    ASSERT_TRUE(frame->Update(&world));
    EXPECT_EQ(volume->indexCount, 0);
    EXPECT_EQ(queue.List(kBucketShadowVolume).Count(), 0);

    // Without a volume the ground shadow is laid at the ground height under the frame.
    delete frame->shadowVolume;
    frame->shadowVolume = nullptr;
    auto* ground = new ozmGroundShadow;
    square->AddRef(1);
    ozmGroundShadow::Ground record;
    record.height = 5.0f;
    ground->Create(frame, square, record);
    frame->groundShadow = ground;
    ozmMatrix lifted;
    lifted.MakeTranslation(ozmVector3(3, 40, 7));
    queue.FreeLists();
    ASSERT_TRUE(frame->Update(&lifted));
    EXPECT_FLOAT_EQ(ground->worldMatrix.m[12], 3.0f);
    EXPECT_FLOAT_EQ(ground->worldMatrix.m[13], 5.01f);
    EXPECT_FLOAT_EQ(ground->worldMatrix.m[14], 7.0f);
    frame->flagWord &= ~OZM_FRAME_CASTS_SHADOW;
    ground->worldMatrix.SetIdentity();
    ASSERT_TRUE(frame->Update(&lifted));
    EXPECT_FLOAT_EQ(ground->worldMatrix.m[13], 0.0f) << "not placed without the shadow flag";
    queue.FreeLists();
    frame->Release(true); // deletes both shadows
    square->Release(true);
}
