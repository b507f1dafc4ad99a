// What the engine object gives its effects: the light manager's lights in order, its ambient
// colour, and the world position of the highest "Bone" frame above the mesh being drawn.
#include "engine/core/ozmframe.h"
#include "engine/render/mesh/ozmmesh.h"
#include "engine/shell/ozmpcengine.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineEffectServices, LightsInTheManagersOrderAndItsAmbient)
{
    // The engine's constructor is expected to plug itself in as ozmEffect::services; every lookup
    // below goes through that global, not through the engine object.
    ozmPCEngine engine;
    ASSERT_NE(ozmEffect::services, nullptr) << "the engine plugs its services in";
    ozmLightDesc point;
    point.type = OZM_LIGHT_POINT;
    point.diffuse[0] = 0.1f, point.diffuse[1] = 0.2f, point.diffuse[2] = 0.3f;
    point.position = ozmVector3(1, 2, 3);
    ozmLightDesc sun;
    sun.type = OZM_LIGHT_DIRECTIONAL;
    sun.direction = ozmVector3(0, -1, 0);
    // The order of the AddLight calls fixes the indices that GetLight answers: the point light is
    // 0 and the sun is 1.
    engine.lights.AddLight(engine.NewLight(point), true);
    engine.lights.AddLight(engine.NewLight(sun), true);

    ozmEffectServices::Light light;
    ASSERT_TRUE(ozmEffect::services->GetLight(0, light));
    EXPECT_EQ(light.type, OZM_LIGHT_POINT);
    EXPECT_FLOAT_EQ(light.diffuse[2], 0.3f);
    EXPECT_FLOAT_EQ(light.position.z, 3.0f);
    ASSERT_TRUE(ozmEffect::services->GetLight(1, light));
    EXPECT_EQ(light.type, OZM_LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light.direction.y, -1.0f);
    EXPECT_FALSE(ozmEffect::services->GetLight(2, light)) << "no third light";
    // An index outside 0 to count-1, including a negative one, gives false rather than a light.
    EXPECT_FALSE(ozmEffect::services->GetLight(-1, light));

    engine.lights.SetAmbient(0xFF102030, false);
    // AmbientColour hands back the packed 32-bit value exactly as SetAmbient took it.
    EXPECT_EQ(ozmEffect::services->AmbientColour(), 0xFF102030u);
}

TEST(EngineEffectServices, RootBoneIsTheHighestBoneAboveTheMesh)
{
    ozmPCEngine engine;
    // The chain is root, Bone01, Bone02, hand, and only the two Bone frames get a translation, so
    // the position returned shows which bone was chosen.
    ozmFrame* root = NewFrameArray(1);
    root->SetName("root");
    ozmFrame* hips = NewFrameArray(1);
    hips->SetName("Bone01");
    ozmFrame* arm = NewFrameArray(1);
    arm->SetName("Bone02");
    ozmFrame* hand = NewFrameArray(1);
    hand->SetName("hand");
    root->AddChild(hips);
    hips->AddChild(arm);
    arm->AddChild(hand);
    // Elements 12 to 14 carry the translation, so hips is at (4,5,6) and arm has x 9; getting
    // (4,5,6) from hand shows the highest bone wins over the nearest one.
    hips->worldMatrix.m[12] = 4.0f, hips->worldMatrix.m[13] = 5.0f, hips->worldMatrix.m[14] = 6.0f;
    arm->worldMatrix.m[12] = 9.0f;

    auto* mesh = new ozmMesh;
    ozmVector3 at;
    EXPECT_FALSE(ozmEffect::services->RootBonePosition(mesh, at)) << "a mesh without a frame has no bone";
    mesh->SetFrame(root);
    // The top frame is not named Bone and has nothing above it, so there is no bone to find.
    EXPECT_FALSE(ozmEffect::services->RootBonePosition(mesh, at)) << "no bone above the top frame";
    mesh->SetFrame(hand);
    ASSERT_TRUE(ozmEffect::services->RootBonePosition(mesh, at));
    EXPECT_FLOAT_EQ(at.x, 4.0f);
    EXPECT_FLOAT_EQ(at.y, 5.0f);
    EXPECT_FLOAT_EQ(at.z, 6.0f);
    // The mesh is unhooked from the frame tree before the mesh and the tree are each released.
    mesh->SetFrame(nullptr);
    mesh->Release(true);
    root->Release(true);
}

} // namespace
