// Entities: placement rotations, models through the cache, the per-frame update, shadows and
// the orientation component.
#include "scenetestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

using zmtest::MakeFrame;
using zmtest::TestEngine;
using zmtest::TestMesh;

namespace {

constexpr float kPiF = 3.14159265358979f;

ozmVector3 Row(const ozmMatrix& m, int r)
{
    return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]};
}

// A model of one frame with a mesh spanning 2 x 5 x 3, handed out by a cache.
struct Cache : ozmModelCache {
    ozmFile* Load(const char* name, uint32_t) override
    {
        if (std::string(name) != "box")
            return nullptr;
        ozmFile* file = NewFileArray(1);
        file->SetName(name);
        ozmFrame* top = MakeFrame("top");
        top->AddMesh(mesh = new TestMesh({0, 0, 0, 2, 5, 3}));
        file->SetTopFrame(top);
        file->ComputeBoundingBox(true, nullptr, true);
        return file;
    }
    void Remove(ozmFile* file) override { removed.push_back(file); }
    TestMesh* mesh = nullptr;
    std::vector<ozmFile*> removed;
};

struct EntityFixture : ::testing::Test {
    EntityFixture() { engine.modelCache = &cache; }
    ~EntityFixture() override { engine.modelCache = nullptr; }
    TestEngine engine;
    Cache cache;
};

} // namespace

TEST(ozmMatrixPair, RotateYawPitchRollKeepsARightHandedBasis)
{
    ozmMatrixPair pair;
    pair.RotateYawPitchRoll(kPiF / 2, 0, 0, 0, true);
    EXPECT_TRUE(Row(pair.transform, 2).EqualsXYZ(1, 0, 0, 1e-6f));
    EXPECT_TRUE(Row(pair.transform, 0).EqualsXYZ(0, 0, -1, 1e-6f));
    EXPECT_TRUE(Row(pair.transform, 1).EqualsXYZ(0, 1, 0, 1e-6f));

    // Order decides which rotation acts first: pitch then yaw differs from yaw then pitch.
    ozmMatrixPair a;
    ozmMatrixPair b;
    a.RotateYawPitchRoll(kPiF / 2, kPiF / 2, 0, 0, true); // Ry x Rx
    b.RotateYawPitchRoll(kPiF / 2, kPiF / 2, 0, 2, true); // Rx x Ry
    EXPECT_FALSE(Row(a.transform, 2).Equals(Row(b.transform, 2), 1e-3f));

    // Local composes on the left, world on the right.
    ozmMatrixPair local;
    local.transform.MakeTranslation({5, 0, 0});
    ozmMatrixPair world = local;
    local.RotateYawPitchRoll(kPiF / 2, 0, 0, 0, true);
    world.RotateYawPitchRoll(kPiF / 2, 0, 0, 0, false);
    EXPECT_TRUE(Row(local.transform, 3).EqualsXYZ(5, 0, 0, 1e-5f)) << "turns in place";
    EXPECT_TRUE(Row(world.transform, 3).EqualsXYZ(0, 0, -5, 1e-5f)) << "swings about the world's y";
}

TEST_F(EntityFixture, AnEntityWithoutAModelDoesNothing)
{
    ozmEntity entity;
    EXPECT_TRUE(entity.Update());
    EXPECT_FALSE(entity.PlayClip(0, 0.0f));
    EXPECT_EQ(entity.GetTopFrame(), nullptr);
    EXPECT_EQ(entity.FindFrame("top"), nullptr);
    EXPECT_FALSE(entity.LoadModel("missing", 0));
    EXPECT_EQ(entity.model, nullptr);
}

TEST_F(EntityFixture, LoadedModelsAreMeasuredAndUpdatedAtThePlacement)
{
    ozmEntity entity;
    ASSERT_TRUE(entity.LoadModel("box", 0));
    EXPECT_FLOAT_EQ(entity.extent, 5.0f);
    EXPECT_TRUE(entity.setUp);
    EXPECT_EQ(entity.component.owner, &entity);

    entity.placement.transform.MakeTranslation({0, 0, 4});
    ASSERT_TRUE(entity.Update());
    EXPECT_FLOAT_EQ(entity.GetTopFrame()->worldMatrix.m[14], 4.0f);
    EXPECT_EQ(cache.mesh->queued, 1);
    EXPECT_FLOAT_EQ(entity.lastPlacements[0].transform.m[14], 4.0f);
    float p[3] = {1, 1, 1};
    entity.TransformPoint(p);
    EXPECT_FLOAT_EQ(p[2], 5.0f);

    cache.mesh->failQueue = true;
    EXPECT_FALSE(entity.Update());

    ozmFile* model = entity.model;
    entity.Unload();
    EXPECT_EQ(entity.model, nullptr);
    ASSERT_EQ(cache.removed.size(), 1u);
    EXPECT_EQ(cache.removed[0], model);
}

TEST_F(EntityFixture, PendingTransformsApplyOnce)
{
    ozmEntity entity;
    ASSERT_TRUE(entity.LoadModel("box", 0));
    entity.pendingPost = new ozmMatrixPair;
    entity.pendingPost->transform.MakeTranslation({1, 0, 0});
    entity.Update();
    entity.Update();
    EXPECT_FLOAT_EQ(entity.placement.transform.m[12], 1.0f);
}

TEST_F(EntityFixture, ClipsAndPausingReachTheTopFrame)
{
    ozmEntity entity;
    ASSERT_TRUE(entity.LoadModel("box", 0));
    ozmAnimParams clip;
    clip.rangeStart = 3.0f;
    entity.model->AddClips(&clip, 1);
    ASSERT_TRUE(entity.PlayClip(0, 0.0f));
    entity.GetTopFrame()->time = 9.0f;
    entity.RestartAnimation();
    EXPECT_EQ(entity.GetTopFrame()->time, 3.0f);
    entity.PauseAnimation();
    EXPECT_TRUE(entity.GetTopFrame()->play.flags & OZM_ANIM_PAUSED);
    entity.ResumeAnimation();
    EXPECT_FALSE(entity.GetTopFrame()->play.flags & OZM_ANIM_PAUSED);
}

TEST_F(EntityFixture, OnlyOneProjectedShadowLives)
{
    ozmEntity entity;
    ASSERT_TRUE(entity.LoadModel("box", 0));
    EXPECT_TRUE(entity.CreateShadow(256, 5.0f, nullptr, nullptr));
    EXPECT_TRUE(entity.CreateShadow(256, 5.0f, nullptr, nullptr));
    EXPECT_EQ(engine.shadowsAlive, 1);
    entity.Update();
    EXPECT_EQ(static_cast<zmtest::TestShadow*>(entity.projectedShadow)->renders, 1);
    entity.RemoveShadow();
    EXPECT_EQ(engine.shadowsAlive, 0);
    entity.CreateShadow(64, 1.0f, nullptr, nullptr);
    entity.Unload();
    EXPECT_EQ(engine.shadowsAlive, 0);
}

TEST_F(EntityFixture, OrientationStandsTheEntityUprightAndSurvivesAVerticalForward)
{
    ozmEntity entity;
    ASSERT_TRUE(entity.LoadModel("box", 0));
    // Heading along +x, tipped over.
    entity.placement.RotateYawPitchRoll(kPiF / 2, 0.3f, 0, 0, true);
    entity.Update();
    ozmMatrix upright = entity.component.orientation;
    EXPECT_TRUE(Row(upright, 1).EqualsXYZ(0, 1, 0, 1e-5f));
    EXPECT_NEAR(std::fabs(Row(upright, 2).y), 0.0f, 1e-5f);
    EXPECT_NEAR(Row(upright, 2).Length(), 1.0f, 1e-5f);

    // Forward straight up: no heading to keep, the last orientation stays.
    entity.placement.transform.SetIdentity();
    entity.placement.RotateYawPitchRoll(0, -kPiF / 2, 0, 0, true);
    entity.Update();
    EXPECT_TRUE(zmtest::MatrixNear(entity.component.orientation, upright));
    for (float v : entity.component.orientation.m)
        EXPECT_TRUE(std::isfinite(v));

    entity.component.copyFlag = 1;
    entity.placement.transform.MakeTranslation({7, 7, 7});
    entity.Update();
    EXPECT_TRUE(entity.component.orientation.IsIdentity());
}

TEST(ozmEntityComponent, SetOwnerTwiceKeepsTheLastOwnerAndAnEmptyList)
{
    ozmEntity a;
    ozmEntity b;
    ozmEntityComponent component;
    component.records.Append(new ozmComponentRecord);
    EXPECT_TRUE(component.SetOwner(&a));
    component.records.Append(new ozmComponentRecord);
    EXPECT_TRUE(component.SetOwner(&b));
    EXPECT_EQ(component.owner, &b);
    EXPECT_EQ(component.records.count, 0);
}
